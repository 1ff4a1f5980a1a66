#include "presetstorekit.h"
#include "standinrawmidiservice.h"
#include "sysexencoder.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <memory>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");

QByteArray firmwareQuery()
{
    return QByteArray(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length);
}

// A preset image of 64 presets as the encoder frames it: F0, 7-bit data, F7.
QByteArray presetImage()
{
    QRandomGenerator random(64);
    QByteArray bytes(1, char(0xf0));
    while (bytes.size() < 14306) {
        bytes.append(char(random.bounded(0x80)));
    }
    return bytes.append(char(0xf7));
}

// On the stand-in's clock of its open times.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A failure is found at the next port poll, 500 ms at most; the test looks every 50 ms.
constexpr qint64 foundWithinMs = 800;

} // namespace

Q_DECLARE_METATYPE(RawMidiDirection)

// The device link over the Vantelo's raw MIDI device, as on a Linux desktop where other MIDI
// ports come and go, and where the Vantelo can be unplugged and back within one port poll.
class TestRawDeviceLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void otherPortsComingAndGoingKeepTheDevicesPorts();
    void deviceBackWithinOnePollIsConnectedAgain_data();
    void deviceBackWithinOnePollIsConnectedAgain();
    void portThatKeepsFailingIsReopenedAfterGrowingWaits_data();
    void portThatKeepsFailingIsReopenedAfterGrowingWaits();
    void portListChangeDuringAWaitLeavesTheWait();
    void portWorkingAgainFailsAfreshAtItsNextFailure();
    void closingThePortsEndsTheWaitForAReopen();
    void sendIsNotCountedFromAPortOpenedAnew();
    void leastPaceIsJudgedOverTheLooksCompared_data();
    void leastPaceIsJudgedOverTheLooksCompared();

private:
    // Starts the link with the main window's connections, waits for the first poll's report and
    // the firmware query, and takes the firmware as matched.
    void startConnected();
    void send(QByteArray bytes);
    // Makes every write (Output) or every read (Input) of the device fail, its name still listed.
    void failEvery(RawMidiDirection direction);
    // Sends the firmware query and waits for the port of that direction to be opened the count-th
    // time; false when it was not within the timeout.
    bool sendUntilOpened(RawMidiDirection direction, int count, int timeoutMs);
    // Makes every write fail until the output, opened again at once after its first failure, fails
    // again and waits to be opened again; *opened is the opens before. False when not in time.
    bool failOutputIntoItsWait(int *opened);
    QStringList failureLines(RawMidiDirection direction, const LogCapture &log) const;

    std::unique_ptr<StandInRawMidiService> midi;
    std::unique_ptr<SysexManager> link;
    std::unique_ptr<QSignalSpy> connections;
};

void TestRawDeviceLink::init()
{
    TestBundle::reset();
    midi = std::make_unique<StandInRawMidiService>();
    MidiService::install(midi.get());
}

void TestRawDeviceLink::cleanup()
{
    connections.reset();
    link.reset();
    MidiService::install(nullptr);
    midi.reset();
}

void TestRawDeviceLink::startConnected()
{
    link = std::make_unique<SysexManager>(nullptr);
    connect(link.get(), SIGNAL(signalStartTimer(int)), link.get(), SLOT(slotStartTimer(int)));
    connect(link.get(), SIGNAL(signalStopTimer()), link.get(), SLOT(slotStopTimer()));
    // As the main window does: a connection shown starts the firmware query.
    connect(link.get(), &SysexManager::signalConnected, link.get(), [this](bool connected) {
        if (connected) {
            link->slotSendFwQuery();
        }
    });
    connections = std::make_unique<QSignalSpy>(link.get(), SIGNAL(signalConnected(bool)));
    QTRY_COMPARE(connections->count(), 1);
    QCOMPARE(connections->last().first().toBool(), true);
    QTRY_COMPARE(midi->device.received(), firmwareQuery());
    // As after a matching reply: nothing more is asked.
    link->firmwareOk = true;
    link->slotStopTimer();
}

void TestRawDeviceLink::send(QByteArray bytes)
{
    link->slotSendSettingsOrPresetImage(bytes.data(), bytes.size());
}

void TestRawDeviceLink::failEvery(RawMidiDirection direction)
{
    if (direction == RawMidiDirection::Output) {
        midi->device.failAfter(0, -EIO);
    } else {
        midi->device.failReads(-EIO);
    }
}

bool TestRawDeviceLink::sendUntilOpened(RawMidiDirection direction, int count, int timeoutMs)
{
    send(firmwareQuery());
    return QTest::qWaitFor([&] { return midi->device.openTimes(direction).size() == count; }, timeoutMs);
}

bool TestRawDeviceLink::failOutputIntoItsWait(int *opened)
{
    *opened = midi->device.openTimes(RawMidiDirection::Output).size();
    failEvery(RawMidiDirection::Output);
    if (!sendUntilOpened(RawMidiDirection::Output, *opened + 1, 3000)) {
        return false;
    }
    send(firmwareQuery());
    return QTest::qWaitFor([this] { return !link->midiManager->isOutputOpen(devicePort); });
}

QStringList TestRawDeviceLink::failureLines(RawMidiDirection direction, const LogCapture &log) const
{
    const char *name = direction == RawMidiDirection::Output ? "Output" : "Input";
    return log.startingWith(QStringLiteral("____%1 \"%2\" failed").arg(name, devicePort));
}

// A soft synth started, a second USB device plugged in: the port lists change while the preset
// image still drains at the device's pace. The device's ports stay open, and the image arrives
// whole.
void TestRawDeviceLink::otherPortsComingAndGoingKeepTheDevicesPorts()
{
    // 31,250 baud takes 3,125 bytes a second; at 5,000 the image needs about three seconds.
    midi->device.setOutputBuffer(4096, 5000);
    startConnected();
    QCOMPARE(midi->device.streamsOpened(), 2);
    LogCapture log;
    const QByteArray image = presetImage();
    send(image);
    // Held while the lists change, however slowly the polls come: the image is still draining.
    midi->device.setOutputBuffer(4096, 0);

    midi->setPortNames({QStringLiteral("Other Port 1"), devicePort});
    QTRY_COMPARE(connections->count(), 2);
    midi->setPortNames({devicePort, QStringLiteral("Midi Through Port-0")});
    QTRY_COMPARE(connections->count(), 3);
    QVERIFY(midi->device.received().size() < firmwareQuery().size() + image.size());
    midi->device.setOutputBuffer(4096, 5000);

    QCOMPARE(connections->last().first().toBool(), true);
    QVERIFY(link->connected);
    QCOMPARE(midi->device.streamsOpened(), 2);
    // Each change shown as a connection asks for the firmware again, after the image.
    QTRY_COMPARE_WITH_TIMEOUT(
        midi->device.received(), firmwareQuery() + image + firmwareQuery() + firmwareQuery(), 10000);
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
}

void TestRawDeviceLink::deviceBackWithinOnePollIsConnectedAgain_data()
{
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("idle, firmware matched") << false;
    QTest::newRow("in the middle of a send") << true;
}

// A USB reset or a quick replug leaves the open ports dead while the names stay listed. The
// link finds them failed at the next poll: it shows the device gone and back, opens its ports
// again and asks for the firmware again, as after any reconnection.
void TestRawDeviceLink::deviceBackWithinOnePollIsConnectedAgain()
{
    QFETCH(bool, whileSending);
    startConnected();
    midi->device.setOutputBuffer(4096, 5000);
    if (whileSending) {
        send(presetImage());
        QTRY_VERIFY(midi->device.received().size() > firmwareQuery().size());
    }

    midi->device.replug();
    QTRY_COMPARE(connections->count(), 3);
    QCOMPARE(connections->at(1).first().toBool(), false);
    QCOMPARE(connections->at(2).first().toBool(), true);
    QVERIFY(link->connected);
    QVERIFY(!link->firmwareOk);
    QCOMPARE(midi->device.openStreamCount(), 2);
    QCOMPARE(midi->device.streamsOpened(), 4);
    QTRY_COMPARE(midi->device.received().count(firmwareQuery()), 2);
    QVERIFY(link->queryTimer->isActive());
}

void TestRawDeviceLink::portThatKeepsFailingIsReopenedAfterGrowingWaits_data()
{
    QTest::addColumn<RawMidiDirection>("direction");
    QTest::newRow("every write fails") << RawMidiDirection::Output;
    QTest::newRow("every read fails") << RawMidiDirection::Input;
}

// A port that fails again at once after each reopen, its device listed all the while: it is
// opened again at once, then after 1 s, 2 s and 4 s. The window goes on showing the device
// connected, and the log says it once.
void TestRawDeviceLink::portThatKeepsFailingIsReopenedAfterGrowingWaits()
{
    QFETCH(RawMidiDirection, direction);
    startConnected();
    LogCapture log;
    const int opened = midi->device.openTimes(direction).size();
    const qint64 failingSince = nowMs();
    failEvery(direction);

    const int reopens = 4;
    for (int reopen = 1; reopen <= reopens; ++reopen) {
        QVERIFY(sendUntilOpened(direction, opened + reopen, MidiManager::reopenWaitMs(reopen) + 3000));
    }
    QList<qint64> tries = midi->device.openTimes(direction).mid(opened - 1);
    tries[0] = failingSince;
    for (int reopen = 1; reopen <= reopens; ++reopen) {
        const qint64 waited = tries.at(reopen) - tries.at(reopen - 1);
        const int wait = MidiManager::reopenWaitMs(reopen);
        QVERIFY2(waited >= wait && waited < wait + foundWithinMs,
            qPrintable(QStringLiteral("reopen %1 after %2 ms").arg(reopen).arg(waited)));
    }

    QCOMPARE(connections->count(), 1);
    QVERIFY(link->connected);
    QCOMPARE(failureLines(direction, log).size(), 1);
}

// Another port comes while the failed port waits to be opened again: the link shows the change
// as a connection, not the device gone and back, and leaves the reopen to its wait.
void TestRawDeviceLink::portListChangeDuringAWaitLeavesTheWait()
{
    startConnected();
    int opened = 0;
    QVERIFY(failOutputIntoItsWait(&opened));
    const qint64 closed = nowMs();

    midi->setPortNames({QStringLiteral("Other Port 1"), devicePort});
    QTRY_COMPARE(connections->count(), 2);
    QCOMPARE(connections->last().first().toBool(), true);
    QTRY_COMPARE(midi->device.openTimes(RawMidiDirection::Output).size(), opened + 2);
    const qint64 waited = midi->device.openTimes(RawMidiDirection::Output).last() - closed;
    // The test saw the port closed up to one look after the wait began.
    QVERIFY2(waited >= MidiManager::reopenWaitMs(2) - 100, qPrintable(QString::number(waited)));
    QCOMPARE(connections->count(), 2);
}

// A port that stays open for as long as the longest wait works again: when it fails next, it is
// opened again at once, and the log says so again.
void TestRawDeviceLink::portWorkingAgainFailsAfreshAtItsNextFailure()
{
    startConnected();
    LogCapture log;
    const int opened = midi->device.openTimes(RawMidiDirection::Output).size();
    failEvery(RawMidiDirection::Output);
    QVERIFY(sendUntilOpened(RawMidiDirection::Output, opened + 1, 3000));
    QVERIFY(sendUntilOpened(RawMidiDirection::Output, opened + 2, MidiManager::reopenWaitMs(2) + 3000));
    midi->device.failAfter(-1, 0);
    send(firmwareQuery());
    QTRY_COMPARE(midi->device.received(), firmwareQuery() + firmwareQuery());

    QVERIFY(!connections->wait(MidiManager::reopenWaitMs(10) + 500));
    failEvery(RawMidiDirection::Output);
    const qint64 failingSince = nowMs();
    QVERIFY(sendUntilOpened(RawMidiDirection::Output, opened + 3, 3000));
    QVERIFY(midi->device.openTimes(RawMidiDirection::Output).last() - failingSince < foundWithinMs);
    QCOMPARE(failureLines(RawMidiDirection::Output, log).size(), 2);
    QCOMPARE(connections->count(), 1);
}

// The editor closes its ports on the way out while a failed one waits: it stays closed.
void TestRawDeviceLink::closingThePortsEndsTheWaitForAReopen()
{
    startConnected();
    int opened = 0;
    QVERIFY(failOutputIntoItsWait(&opened));

    link->slotClosePorts();
    QVERIFY(
        !QTest::qWaitFor([this] { return midi->device.openStreamCount() > 0; }, MidiManager::reopenWaitMs(2) + 500));
    QCOMPARE(midi->device.openTimes(RawMidiDirection::Output).size(), opened + 1);
}

// The port is opened anew while the device's buffer holds part of a send, and the new port then
// carries more bytes than the send had: none of them are the send's.
void TestRawDeviceLink::sendIsNotCountedFromAPortOpenedAnew()
{
    midi->device.setOutputBuffer(4096, 20000);
    startConnected();
    midi->device.setDeliveryLimit(midi->device.received().size());
    link->beginSend();
    send(presetImage());
    QVERIFY(link->sendGoingOut());

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^____ERROR: Closing .* they are dropped\\.$")));
    QVERIFY(link->midiManager->openOutputDevice(devicePort));
    midi->device.setDeliveryLimit(-1);
    // Not the send's: the bytes of what goes out after it.
    QByteArray later = presetImage() + presetImage();
    link->midiManager->outputSysEx(devicePort, reinterpret_cast<unsigned char *>(later.data()), later.size());
    QTRY_COMPARE(link->midiManager->trackOutput(link->midiManager->outputOpening(devicePort)).delivery->delivered,
        2 * presetImage().size());

    QVERIFY(!link->sendGoingOut());
    QVERIFY(link->sendProgress().broken);
    QVERIFY(link->sendProgress().arrived < link->sendProgress().total);
}

void TestRawDeviceLink::leastPaceIsJudgedOverTheLooksCompared_data()
{
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<bool>("stalled");
    QTest::newRow("a little above a tenth of MIDI's pace") << 320 << false;
    QTest::newRow("below it") << 250 << true;
}

// The device's buffer sends a send on a little above the least pace: however the looks fall in
// the two seconds judged, it gets the whole send. A little below that pace, the send is stopped.
void TestRawDeviceLink::leastPaceIsJudgedOverTheLooksCompared()
{
    QFETCH(int, bytesPerSecond);
    QFETCH(bool, stalled);
    midi->device.setOutputBuffer(4096, bytesPerSecond);
    startConnected();
    link->beginSend();
    send(presetImage().left(1200));

    QTRY_VERIFY_WITH_TIMEOUT(!link->sendGoingOut(), 10000);
    QCOMPARE(link->sendProgress().broken, stalled);
    QCOMPARE(link->sendProgress().arrived == link->sendProgress().total, !stalled);
}

QTEST_MAIN(TestRawDeviceLink)
#include "tst_rawdevicelink.moc"
