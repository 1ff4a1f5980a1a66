/*
 * Runs SysexManager, the device link, against a VirtualMidiSystem installed as the MIDI service
 * and a SimulatedVantelo that plays the device. It covers the port polling that reports the
 * connection, the firmware query and the check of its reply, the 3500 ms re-query timer, the
 * firmware update that restarts the device, and the sending of settings and preset images. init()
 * gives each test a fresh MIDI system, device and encoder info block. startLink() makes the
 * connections the main window would, so a reported connection leads to a firmware query.
 * Timing-dependent outcomes are awaited with signal spies and QTRY macros, and tests read the
 * link's flags directly.
 */
#include "devicemanager.h"
#include "simulatedvantelo.h"
#include "sysexencoder.h"
#include "sysexmanager.h"
#include "testbundle.h"
#include "virtualmidisystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// The port name the simulated device appears under. otherPort is an unrelated port used to change
// the port lists without the device.
const QString devicePort = QStringLiteral("Vantelo Port 1");
const QString otherPort = QStringLiteral("Other Synth");
// The firmware file shipped with the application; installFirmwareFile() copies it into the test
// bundle.
const QString shippedFirmware = QDir::cleanPath(QStringLiteral(VANTELO_TEST_FIXTURES "/../../resources/vantelo.syx"));

VanteloFirmware firmwareNamed(const QString& name)
{
    // Two names pick special firmware: "erased" gives the all-zero status and "unreleased" an
    // unknown build. Any other name is taken as a version string.
    if (name == QLatin1String("erased")) {
        return VanteloFirmware::erased();
    }
    if (name == QLatin1String("unreleased")) {
        return VanteloFirmware::unreleased();
    }
    return VanteloFirmware::named(name.toLatin1());
}

QByteArray randomBytes(int count)
{
    // Seeded by the count, so each size gives the same bytes on every run.
    QRandomGenerator generator(quint32(count) + 7);
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        b = char(generator.bounded(256));
    }
    return bytes;
}

} // namespace

// What the main window does with the device link's connection report: show it and, when the
// device is there, start the firmware query.
class WindowStandIn : public QObject {
    Q_OBJECT

public:
    explicit WindowStandIn(SysexManager* link)
        : link(link)
    {
    }

public Q_SLOTS:
    void slotShowConnection(bool connection)
    {
        if (connection) {
            link->slotSendFwQuery();
        }
    }

private:
    // Not owned; cleanup() destroys the window before the link it points to.
    SysexManager* const link;
};

class TestSysexManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deviceAtStartConnectsOnTheFirstPoll();
    void firmwareReplies_data();
    void firmwareReplies();
    void outOfDateDeviceIsAskedAgainEvery3500ms();
    void cancelStopsAskingUntilTheDeviceReconnects();
    void updateRunsThroughDisconnectAndReconnect();
    void updateFinishesWhenTheDeviceIsBackWithinOnePoll();
    void unusableFirmwareFileSendsNothing_data();
    void unusableFirmwareFileSendsNothing();
    void updateWhoseDeviceWentUnseenIsCalledOff();
    void restartWaitCountsFromWhenTheFileWouldHaveArrived();
    void linksExistOnceAfterRepeatedOutputChanges();
    void repliesAfterAMatchAreNotExamined();
    void onlySysexFromTheDevicePortIsChecked();
    void inputListChangesFollowTheDeviceInput();
    void imagesReachTheDeviceWhole_data();
    void imagesReachTheDeviceWhole();
    void sendingWithoutTheDeviceIsOnlyLogged();

private:
    void startLink();
    bool installFirmwareFile();
    // Connects a device with firmware "26" and returns once the link has asked for the panel.
    bool connectOutOfDateDevice();

    // cleanup() destroys these in the reverse order of their making. The window points at the
    // link, and the link and device open ports on the MIDI system.
    std::unique_ptr<VirtualMidiSystem> midi;
    std::unique_ptr<SimulatedVantelo> device;
    std::unique_ptr<SysexManager> link;
    std::unique_ptr<WindowStandIn> window;
};

void TestSysexManager::init()
{
    // Installed as the service before startLink() makes the link, which finds its ports through
    // it.
    midi = std::make_unique<VirtualMidiSystem>();
    MidiService::install(midi.get());
    device = std::make_unique<SimulatedVantelo>(midi.get());
    // The encoder's info block outlives each message; clearing it keeps one test's preset count
    // out of the next.
    std::memset(standalone_info, 0, sizeof standalone_info);
    TestBundle::reset();
}

void TestSysexManager::cleanup()
{
    window.reset();
    link.reset();
    device.reset();
    // The service pointer is cleared before the MIDI system it points to is destroyed.
    MidiService::install(nullptr);
    midi.reset();
}

// The connections the main window makes; the link does not make them itself.
void TestSysexManager::startLink()
{
    // With the device plugged in, connected is already true when startLink() returns.
    // signalConnected arrives later through the event loop, so it still reaches the window
    // connected just after, and a spy made after startLink() also sees it.
    link = std::make_unique<SysexManager>(nullptr);
    window = std::make_unique<WindowStandIn>(link.get());
    // Without these connections, signalStartTimer and signalStopTimer would reach no slot and
    // queryTimer would never change.
    connect(link.get(), SIGNAL(signalStartTimer(int)), link.get(), SLOT(slotStartTimer(int)));
    connect(link.get(), SIGNAL(signalStopTimer()), link.get(), SLOT(slotStopTimer()));
    connect(link.get(), SIGNAL(signalConnected(bool)), window.get(), SLOT(slotShowConnection(bool)));
}

bool TestSysexManager::installFirmwareFile()
{
    // QFile::copy does not overwrite an existing file, so the copy succeeds only when the bundle
    // has no firmware file yet.
    return QFile::copy(shippedFirmware, TestBundle::firmwarePath());
}

bool TestSysexManager::connectOutOfDateDevice()
{
    // Firmware 26 differs from the expected 28, so the reply opens the update panel. Waiting for
    // that panel means the query, the reply and its check have all run.
    device->firmware = firmwareNamed(QStringLiteral("26"));
    device->plugIn();
    startLink();
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    return panels.wait(2000);
}

void TestSysexManager::deviceAtStartConnectsOnTheFirstPoll()
{
    device->plugIn();
    startLink();
    QVERIFY(link->connected);
    QCOMPARE(link->objectName(), QStringLiteral("SysexManager"));
    // One input and one output port on the device, opened by the first poll.
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 1);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 1);
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));

    QVERIFY(connections.wait(1000));
    QCOMPARE(connections.first().first().toBool(), true);
    QTRY_VERIFY(link->firmwareOk);
    QCOMPARE(versions.count(), 1);
    QCOMPARE(versions.first().first().toString(), QStringLiteral("28"));
    QCOMPARE(panels.count(), 0);
    // A matching reply leaves the re-query timer stopped.
    QVERIFY(!link->queryTimer->isActive());
    // Exactly one message went out: the stored query, byte for byte.
    QCOMPARE(midi->sentMessages(devicePort),
        QList<QByteArray>({ QByteArray(reinterpret_cast<const char*>(fw_query_syx), fw_query_syx_length) }));
    QCOMPARE(device->queriesReceived, 1);
    QCOMPARE(device->rejected, QStringList());
    // Still one output port: sending the query opened no other.
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 1);
}

void TestSysexManager::firmwareReplies_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("truncatedDataBytes");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("logLine");
    // Logged when the reply is too short to reach the byte window the link compares.
    const QString emptyWindowLine
        = QStringLiteral("ERROR: an unidentified sysex message was received instead of the firmware query");
    QTest::newRow("expected 28") << "28" << 0 << "28"
                                 << "match"
                                 << "firmware match";
    for (const VanteloFirmware& firmware : VanteloFirmware::earlier()) {
        const QString version = QString::fromLatin1(firmware.version);
        // Each earlier release reports its own version, opens the panel and keeps the timer
        // running, with no particular log line.
        QTest::newRow(qPrintable("earlier " + version)) << version << 0 << version << "out of date" << QString();
    }
    // A build the link does not know is shown as "Unknown". The log line pairs the reply's window
    // with the window expected for 28.
    QTest::newRow("unknown build") << "unreleased" << 0 << "Unknown"
                                   << "out of date"
                                   << "\"inquiry response: 29 41 76 17 34 8 71 71 0 0 50 57   check response: 28 41 "
                                      "76 60 64 104 71 71 0 0 50 56 \"";
    QTest::newRow("all-zero status") << "erased" << 0 << "Unknown"
                                     << "unreadable" << QString();
    // Counting F0 as byte 0, 67 data bytes end before the window's first byte, 68, so the window
    // is empty and the reply unreadable. 72 data bytes reach byte 72 and give the five numbers 68
    // to 72. 78 end inside the twelve-byte window. A partial window is out of date, not
    // unreadable.
    QTest::newRow("67 data bytes") << "28" << 67 << "Unknown"
                                   << "unreadable" << emptyWindowLine;
    QTest::newRow("20 data bytes") << "28" << 20 << "Unknown"
                                   << "unreadable" << emptyWindowLine;
    QTest::newRow("72 data bytes: five numbers") << "28" << 72 << "Unknown"
                                                 << "out of date" << QString();
    QTest::newRow("78 data bytes: ends inside the window") << "28" << 78 << "Unknown"
                                                           << "out of date" << QString();
}

void TestSysexManager::firmwareReplies()
{
    QFETCH(QString, firmware);
    QFETCH(int, truncatedDataBytes);
    QFETCH(QString, version);
    QFETCH(QString, outcome);
    QFETCH(QString, logLine);
    device->firmware = firmwareNamed(firmware);
    // Truncated replies are cut to the given number of data bytes; otherwise the device sends its
    // whole status.
    device->reply = truncatedDataBytes ? SimulatedVantelo::Reply::Truncated : SimulatedVantelo::Reply::Status;
    device->truncatedDataBytes = truncatedDataBytes;
    device->plugIn();
    startLink();
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    QSignalSpy timerStarts(link.get(), SIGNAL(signalStartTimer(int)));
    if (!logLine.isEmpty()) {
        // The row's log line must appear, or the test fails.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(logLine));
    }

    // One version report per reply, whatever the outcome.
    QTRY_COMPARE_WITH_TIMEOUT(versions.count(), 1, 2000);
    QCOMPARE(versions.first().first().toString(), version);
    QCOMPARE(link->firmwareOk, outcome == QLatin1String("match"));
    QCOMPARE(panels.count(), outcome == QLatin1String("out of date") ? 1 : 0);
    QCOMPARE(link->queryTimer->isActive(), outcome != QLatin1String("match"));
    // The query starts the timer once; an unreadable reply starts it again.
    QCOMPARE(timerStarts.count(), outcome == QLatin1String("unreadable") ? 2 : 1);
    QCOMPARE(timerStarts.last().first().toInt(), 3500);
    QCOMPARE(link->queryTimer->interval(), 3500);
}

void TestSysexManager::outOfDateDeviceIsAskedAgainEvery3500ms()
{
    device->firmware = firmwareNamed(QStringLiteral("26"));
    device->plugIn();
    startLink();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> panelTimes;
    // Each panel opening records its time since the link started. The panel repeats only because
    // the timer queries again.
    connect(link.get(), &SysexManager::signalOpenFwDialog, [&] { panelTimes.append(clock.elapsed()); });

    QTRY_COMPARE_WITH_TIMEOUT(panelTimes.size(), 2, 6000);
    const qint64 interval = panelTimes.at(1) - panelTimes.at(0);
    // 3500 ms, with room on either side for timer slack and event delivery.
    QVERIFY2(interval >= 3300 && interval < 4000, qPrintable(QString::number(interval)));
    // Two panels and two queries: one at connection, one from the timer.
    QCOMPARE(device->queriesReceived, 2);
}

void TestSysexManager::cancelStopsAskingUntilTheDeviceReconnects()
{
    QVERIFY(connectOutOfDateDevice());
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));

    // The query goes out before the cancel, so its reply still arrives and is checked. The version
    // is reported, but the cancelled link opens no panel.
    link->slotSendFwQuery();
    link->slotCancelFwUpdate();
    QVERIFY(link->updateCancelled);
    QVERIFY(!link->queryTimer->isActive());
    QTRY_COMPARE(versions.count(), 1);
    QCOMPARE(versions.last().first().toString(), QStringLiteral("26"));
    QCOMPARE(panels.count(), 0);

    // A disconnection clears updateCancelled, so the device is offered the update again when it
    // returns.
    device->unplug();
    QTRY_COMPARE(connections.count(), 1);
    QCOMPARE(connections.last().first().toBool(), false);
    QVERIFY(!link->updateCancelled);
    device->plugIn();
    QTRY_COMPARE_WITH_TIMEOUT(panels.count(), 1, 2000);
    QVERIFY(link->queryTimer->isActive());
}

void TestSysexManager::updateRunsThroughDisconnectAndReconnect()
{
    QVERIFY(installFirmwareFile());
    QVERIFY(connectOutOfDateDevice());
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    QSignalSpy started(link.get(), SIGNAL(signalFwUpdateStarted()));
    QSignalSpy finished(link.get(), SIGNAL(signalFwUpdateFinished()));

    // The user accepts; the window sets the flag and calls the update 2000 ms later.
    link->updateRequested = true;
    // With the file present, the update stops the timer and sends the file as the last message.
    // The simulated device loads it and leaves the port lists to restart.
    link->slotUpdateFw();
    QCOMPARE(started.count(), 1);
    QVERIFY(link->fwUpdated);
    QVERIFY(!link->queryTimer->isActive());
    QCOMPARE(device->firmwareLoads, 1);
    QCOMPARE(midi->sentMessages(devicePort).last(), TestBundle::readFile(TestBundle::firmwarePath()));
    QVERIFY(!device->pluggedIn());

    // The poll reports the disconnection. fwUpdated survives it, so the match after reconnection
    // counts as the update's end, while updateRequested is cleared.
    QTRY_COMPARE(connections.count(), 1);
    QCOMPARE(connections.last().first().toBool(), false);
    QVERIFY(link->fwUpdated);
    QVERIFY(!link->updateRequested);

    // The device comes back with firmware 28, and its reply finishes the update instead of opening
    // a panel.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 4000);
    QCOMPARE(connections.last().first().toBool(), true);
    QCOMPARE(versions.last().first().toString(), QStringLiteral("28"));
    QVERIFY(link->firmwareOk);
    QCOMPARE(panels.count(), 0);
    QCOMPARE(device->rejected, QStringList());

    // The completion panel's ok: the device is still connected, asked again as at a connection,
    // and its matching reply is not a second update's end.
    const int queries = device->queriesReceived;
    link->slotResetVariables();
    QVERIFY(link->connected);
    QVERIFY(!link->fwUpdated);
    QTRY_VERIFY(link->firmwareOk);
    QCOMPARE(device->queriesReceived, queries + 1);
    // fwUpdated was cleared before this reply arrived, so it does not finish a second update.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 1);
}

// The device restarts with its new firmware faster than the port poll looks: the names never
// leave the lists, but the ports the link holds are dead. The link opens them again as after
// any reconnection, asks for the firmware and reports the update finished.
void TestSysexManager::updateFinishesWhenTheDeviceIsBackWithinOnePoll()
{
    QVERIFY(installFirmwareFile());
    QVERIFY(connectOutOfDateDevice());
    // The device returns at once, before the next port poll.
    device->reconnectDelayMs = 0;
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    QSignalSpy finished(link.get(), SIGNAL(signalFwUpdateFinished()));
    const int queries = device->queriesReceived;

    link->updateRequested = true;
    link->slotUpdateFw();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 4000);
    // The link still reports a disconnection and then a reconnection, as it would after a slower
    // restart.
    QCOMPARE(connections.count(), 2);
    QCOMPARE(connections.at(0).first().toBool(), false);
    QCOMPARE(connections.at(1).first().toBool(), true);
    QCOMPARE(device->queriesReceived, queries + 1);
    QVERIFY(link->firmwareOk);
    // The dead ports were replaced, not added to: one of each is open.
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 1);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 1);
    QCOMPARE(device->rejected, QStringList());
}

void TestSysexManager::unusableFirmwareFileSendsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("logText");
    // "missing" writes nothing, so the bundle has no firmware file. "empty" writes a zero-byte
    // file. "directory" makes a directory at the file's path, which cannot be read as a file.
    QTest::newRow("missing") << "missing"
                             << "firmware sysex file doesn't exist";
    QTest::newRow("empty") << "empty"
                           << "firmware sysex file can't be read or is empty";
    QTest::newRow("cannot be opened") << "directory"
                                      << "firmware sysex file can't be read or is empty";
}

void TestSysexManager::unusableFirmwareFileSendsNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, logText);
    if (file == QLatin1String("empty")) {
        TestBundle::writeFile(TestBundle::firmwarePath(), QByteArray());
    } else if (file == QLatin1String("directory")) {
        QVERIFY(QDir().mkpath(TestBundle::firmwarePath()));
    }
    QVERIFY(connectOutOfDateDevice());
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    QSignalSpy started(link.get(), SIGNAL(signalFwUpdateStarted()));
    QSignalSpy timerStops(link.get(), SIGNAL(signalStopTimer()));
    QSignalSpy unreadable(link.get(), SIGNAL(signalFwFileUnreadable(QString)));
    link->updateRequested = true;
    const int sent = midi->sentMessages(devicePort).size();

    // The log text ends with the firmware path in quotes, the way qDebug prints a QString.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("%1 \"%2\"").arg(logText, link->firmwarePath)));
    link->slotUpdateFw();
    // The update is announced as started even though no byte is sent.
    QCOMPARE(started.count(), 1);
    QCOMPARE(unreadable.count(), 1);
    QCOMPARE(unreadable.first().first().toString(), link->firmwarePath);
    QVERIFY(!link->fwUpdated);
    QCOMPARE(midi->sentMessages(devicePort).size(), sent);
    QCOMPARE(device->firmwareLoads, 0);
    // As after a cancelled offer: the device is no longer asked and opens no panel.
    QVERIFY(!link->updateRequested);
    QVERIFY(link->updateCancelled);
    QCOMPARE(timerStops.count(), 1);
    QVERIFY(!link->queryTimer->isActive());
    // The reply link is still there; the reply opens no panel.
    link->slotSendFwQuery();
    QTRY_COMPARE(versions.count(), 1);
    QCOMPARE(panels.count(), 0);
}

// The device left the port lists while the update waited, and no port poll has seen it yet: the
// update is called off, said so, and the device back with its old firmware is offered it again.
void TestSysexManager::updateWhoseDeviceWentUnseenIsCalledOff()
{
    QVERIFY(installFirmwareFile());
    QVERIFY(connectOutOfDateDevice());
    QSignalSpy calledOff(link.get(), SIGNAL(signalFwDeviceWentBeforeUpdate(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));
    link->updateRequested = true;
    // Unplugged before any poll has run, so the link still counts the device as connected when the
    // update starts.
    device->unplug();
    const int sent = midi->sentMessages(devicePort).size();

    link->slotUpdateFw();
    QCOMPARE(calledOff.count(), 1);
    // The signal names the port the device was expected on.
    QCOMPARE(calledOff.first().first().toString(), devicePort);
    QVERIFY(!link->fwUpdated);
    QVERIFY(!link->updateRequested);
    QCOMPARE(midi->sentMessages(devicePort).size(), sent);

    // The next poll notices that the device is gone.
    QTRY_VERIFY(!link->connected);
    device->plugIn();
    // Back with its old firmware, the device is offered the update again; no file was loaded.
    QVERIFY(panels.wait(3000));
    QCOMPARE(device->firmwareLoads, 0);
    QCOMPARE(calledOff.count(), 1);
}

// A port that cannot tell when its device has had the firmware file: the restart is waited for
// from when the file's bytes would have arrived at MIDI's pace, not from their hand-over.
void TestSysexManager::restartWaitCountsFromWhenTheFileWouldHaveArrived()
{
    // Two seconds of bytes at MIDI's pace; the device takes no such file and does not restart.
    QByteArray file(6250, '\x10');
    // At MIDI's 31,250 baud a byte takes ten bits, so 3,125 bytes pass each second and 6,250 bytes
    // take two seconds. F0 and F7 make the file one sysex message.
    file[0] = char(0xF0);
    file[file.size() - 1] = char(0xF7);
    TestBundle::writeFile(TestBundle::firmwarePath(), file);
    QVERIFY(connectOutOfDateDevice());
    // A short allowance keeps the wait after the file's arrival small, so the notice comes soon
    // after the two seconds.
    link->restartAllowanceMs = 300;
    QSignalSpy notBack(link.get(), SIGNAL(signalFwDeviceNotBack(QString)));
    link->updateRequested = true;
    QElapsedTimer sinceHandOver;
    sinceHandOver.start();

    link->slotUpdateFw();
    QCOMPARE(midi->sentMessages(devicePort).last(), file);
    QVERIFY(notBack.wait(6000));
    // A coarse timer may fire up to a twentieth of its interval early: the file's own two seconds
    // are the bound, far above a wait counted from the hand-over.
    QVERIFY2(sinceHandOver.elapsed() >= 2000, qPrintable(QString::number(sinceHandOver.elapsed())));
}

void TestSysexManager::linksExistOnceAfterRepeatedOutputChanges()
{
    device->firmware = firmwareNamed(QStringLiteral("26"));
    // The device is not plugged in, so only the unrelated port changes the output list.
    startLink();
    QVERIFY(!link->connected);
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    // Each adding and each removing of the other port brings a connection report: three rounds
    // give six.
    for (int round = 0; round < 3; ++round) {
        midi->addPort(VirtualMidiSystem::Output, otherPort);
        QVERIFY(connections.wait(1000));
        midi->removePort(VirtualMidiSystem::Output, otherPort);
        QVERIFY(connections.wait(1000));
    }
    QCOMPARE(connections.count(), 6);
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy panels(link.get(), SIGNAL(signalOpenFwDialog()));

    device->plugIn();
    // The first panel comes from the connection's query and the second from the timer 3500 ms
    // later. Any duplicate connection left by the port changes would raise the query and version
    // counts checked below.
    QTRY_COMPARE_WITH_TIMEOUT(panels.count(), 1, 2000);
    QVERIFY(panels.wait(5000));
    // Pending deliveries and events are drained, so a late extra reply would still be counted.
    midi->flushDeliveries();
    QCoreApplication::processEvents();
    QCOMPARE(device->queriesReceived, 2);
    QCOMPARE(versions.count(), 2);
    QCOMPARE(panels.count(), 2);
}

void TestSysexManager::repliesAfterAMatchAreNotExamined()
{
    device->plugIn();
    startLink();
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));
    QSignalSpy finished(link.get(), SIGNAL(signalFwUpdateFinished()));
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    // With fwUpdated set, a matching reply ends an update, so signalFwUpdateFinished counts the
    // replies that were examined.
    link->fwUpdated = true;
    // Both replies are queued for the GUI thread before the first is checked.
    link->slotSendFwQuery();
    link->slotSendFwQuery();
    midi->flushDeliveries();
    QTRY_VERIFY(link->firmwareOk);
    QTRY_COMPARE(connections.count(), 1);
    // A third reply, delivered by hand after the match.
    midi->deliver(devicePort, device->statusReply());
    midi->flushDeliveries();
    QCoreApplication::processEvents();
    // Three queries: the window's at connection and the two above. Even so, only one reply was
    // examined.
    QCOMPARE(device->queriesReceived, 3);
    QCOMPARE(versions.count(), 1);
    QCOMPARE(finished.count(), 1);

    // A new connection examines replies again.
    device->unplug();
    QTRY_COMPARE(connections.count(), 2);
    device->plugIn();
    // fwUpdated is still set, so the reply after reconnection finishes an update again.
    QTRY_COMPARE_WITH_TIMEOUT(versions.count(), 2, 2000);
    QCOMPARE(finished.count(), 2);
}

void TestSysexManager::onlySysexFromTheDevicePortIsChecked()
{
    // The device answers nothing on its own; every reply here is delivered by hand.
    device->reply = SimulatedVantelo::Reply::Silent;
    device->plugIn();
    midi->plugIn(otherPort);
    startLink();
    // The other port's input is opened too, so its sysex does reach the link.
    QVERIFY(link->midiManager->openInputDevice(otherPort));
    QSignalSpy versions(link.get(), SIGNAL(signalFwVersion(QString)));

    QVERIFY(midi->deliver(otherPort, device->statusReply()));
    // A three-byte channel message from the device port, not sysex.
    QVERIFY(midi->deliver(devicePort, QByteArray::fromHex("903c64")));
    QVERIFY(midi->deliver(devicePort, device->statusReply()));
    QTRY_COMPARE(versions.count(), 1);
    // Draining deliveries and events shows that no second report arrives.
    midi->flushDeliveries();
    QCoreApplication::processEvents();
    QCOMPARE(versions.count(), 1);
}

void TestSysexManager::inputListChangesFollowTheDeviceInput()
{
    device->plugIn();
    startLink();
    QSignalSpy connections(link.get(), SIGNAL(signalConnected(bool)));
    QVERIFY(connections.wait(1000));
    QTRY_VERIFY(link->firmwareOk);

    // Removing the input port from the list closes the link's input on it. Adding it back opens it
    // again without a new connection report.
    midi->removePort(VirtualMidiSystem::Input, devicePort);
    QTRY_COMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 0);
    midi->addPort(VirtualMidiSystem::Input, devicePort);
    QTRY_COMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 1);
    QVERIFY(link->connected);
    QVERIFY(link->firmwareOk);
    QCOMPARE(connections.count(), 1);

    // Closing the ports leaves the connected flag as it was.
    link->slotClosePorts();
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 0);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 0);
    QVERIFY(link->connected);
}

void TestSysexManager::imagesReachTheDeviceWhole_data()
{
    QTest::addColumn<int>("presetCount");
    QTest::newRow("no presets") << 0;
    QTest::newRow("two presets") << 2;
    QTest::newRow("a full setlist") << 64;
}

void TestSysexManager::imagesReachTheDeviceWhole()
{
    QFETCH(int, presetCount);
    device->plugIn();
    startLink();
    DeviceManager deviceManager(nullptr);
    // The encoder's messages go from DeviceManager straight to the link, which sends them to the
    // device.
    connect(&deviceManager, SIGNAL(sigSysex(char*, int)), link.get(), SLOT(slotSendSettingsOrPresetImage(char*, int)));
    QByteArray settings = randomBytes(15);
    // 191 bytes per preset record.
    QByteArray records = randomBytes(191 * presetCount);

    deviceManager.slot_sendSettings(reinterpret_cast<unsigned char*>(settings.data()));
    deviceManager.slot_sendPresets(reinterpret_cast<unsigned char*>(records.data()), presetCount);
    // A second settings message after the image shows the count the image left in the info block.
    deviceManager.slot_sendSettings(reinterpret_cast<unsigned char*>(settings.data()));

    QCOMPARE(device->rejected, QStringList());
    QCOMPARE(device->settingsImage, settings);
    QCOMPARE(device->presetRecords.size(), presetCount);
    QCOMPARE(device->presetRecords.join(), records);
    const QByteArray count(1, char(presetCount));
    // One info block per message, in send order. The first settings message carries count 0, the
    // image its record count, and the later settings message that same count, as the encoder tests
    // describe.
    QCOMPARE(device->infoBlocks,
        QList<QByteArray>({ QByteArray::fromHex("00020000000000"), QByteArray::fromHex("0000000000") + count + '\0',
            QByteArray::fromHex("0002000000") + count + '\0' }));
}

void TestSysexManager::sendingWithoutTheDeviceIsOnlyLogged()
{
    startLink();
    QVERIFY(!link->connected);
    QSignalSpy timerStops(link.get(), SIGNAL(signalStopTimer()));
    // With no device, the query only stops the timer.
    link->slotSendFwQuery();
    QCOMPARE(timerStops.count(), 1);

    QByteArray settings = randomBytes(15);
    DeviceManager deviceManager(nullptr);
    connect(&deviceManager, SIGNAL(sigSysex(char*, int)), link.get(), SLOT(slotSendSettingsOrPresetImage(char*, int)));
    // Both lines must be logged. The second names the device port and the 67-byte settings message
    // that could not be sent.
    QTest::ignoreMessage(QtDebugMsg, "send presets.");
    QTest::ignoreMessage(QtDebugMsg,
        "____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- not found in output array lookup. "
        "size: 67");
    deviceManager.slot_sendSettings(reinterpret_cast<unsigned char*>(settings.data()));
}

QTEST_MAIN(TestSysexManager)
#include "tst_sysexmanager.moc"
