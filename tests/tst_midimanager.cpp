/*
 * Tests the MIDI port manager against a virtual MIDI system that each test installs as the global
 * MidiService before it builds the manager. The tests cover port-list polling and its change
 * reports, opening and closing ports by name, incoming messages and the thread they arrive on,
 * outgoing sends and their logged failures, and the reopen back-off. Cleanup destroys the manager
 * first, then uninstalls and frees the service whose ports it held. Incoming messages reach
 * MessageCollector through a queued connection, so tests wait with spies or QTRY macros.
 * CountingOutputService replaces the virtual system where a port must fail on demand and report
 * its delivery.
 */
#include "midimanager.h"
#include "virtualmidisystem.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {
const QString devicePort = QStringLiteral("Vantelo Port 1");
const QString otherPort = QStringLiteral("Other Synth");
// Kept as a fixed payload: tests compare received and sent bytes against it, and the counting
// port's delivery must equal its byte count.
const QByteArray sysex = QByteArray::fromHex("f000015578140102030405f7");
} // namespace

// A service of one output that tells its delivery, as the raw MIDI device's does, and fails on
// demand.
class CountingOutputService : public MidiService {
public:
    // Read live by every open Port's failed(), so flipping it fails or revives ports that are
    // already open.
    bool portFailed = false;

    QStringList inputPortNames() override
    {
        return {};
    }
    QStringList outputPortNames() override
    {
        return { devicePort };
    }
    // No inputs are listed, so this is never expected to be reached; returning null keeps the
    // override total.
    std::unique_ptr<MidiInputPort> openInputPort(int, MidiInputReceiver*) override
    {
        return nullptr;
    }
    std::unique_ptr<MidiOutputPort> openOutputPort(int) override
    {
        // Each open makes a fresh Port with its own byte count of zero, so a reopened port starts
        // its tally anew.
        return std::make_unique<Port>(this);
    }

private:
    class Port final : public MidiOutputPort {
    public:
        explicit Port(const CountingOutputService* service)
            : service(service)
        {
        }
        QString name() const override
        {
            return devicePort;
        }
        void sendMessageNow(const juce::MidiMessage& message) override
        {
            // Counts bytes instead of sending them; this total is all that delivery() reports.
            given += message.getRawDataSize();
        }
        bool failed() const override
        {
            return service->portFailed;
        }
        std::optional<Delivery> delivery() const override
        {
            // Both fields get the same running total, so a test can read the delivered count as
            // exactly the bytes handed to this port.
            return Delivery { given, given };
        }

    private:
        // Not owned: the service must outlive every Port it made, which is why the last test
        // resets the manager before the service leaves scope.
        const CountingOutputService* const service;
        qint64 given = 0;
    };
};

// Receives the port manager's messages on the GUI thread, as the device link does.
class MessageCollector : public QObject {
    Q_OBJECT

public:
    QStringList sources;
    QList<QByteArray> messages;

public Q_SLOTS:
    void collect(QString sourceName, MidiMessage message)
    {
        // Fails the test if the queued connection delivered the message on the manager's worker
        // thread instead of the collector's own thread.
        QCOMPARE(QThread::currentThread(), thread());
        sources.append(sourceName);
        // Copies the raw bytes at once, so the stored message does not depend on the MidiMessage's
        // lifetime.
        messages.append(QByteArray(reinterpret_cast<const char*>(message.getRawData()), message.getRawDataSize()));
    }
};

class TestMidiManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstPollReportsInputsThenOutputsAfter500ms();
    void noPortsReportsNothingUntilAPortIsAdded_data();
    void noPortsReportsNothingUntilAPortIsAdded();
    void changeOfOrderIsReported();
    void closedPortIsReportedOnce_data();
    void closedPortIsReportedOnce();
    void messagesArriveOnTheGuiThreadWithTheirPortName();
    void reopeningAnInputLeavesOnePort();
    void pieceWiseSysexArrivesOnceWhole();
    void closingPorts();
    void remainingNamesKeepTheirPortsWhenOneVanishes();
    void failedSendsStillDropVanishedPorts_data();
    void failedSendsStillDropVanishedPorts();
    void channelMessages_data();
    void channelMessages();
    void failedPortWaitsLongerWhileItKeepsFailing_data();
    void failedPortWaitsLongerWhileItKeepsFailing();
    void failedOutputKeepsWhatItLastToldOnceClosed();

private:
    void startManager();
    // Connected as the device link is: by signature, default type, so queued across threads.
    void collectMessages(MessageCollector* collector);

    std::unique_ptr<VirtualMidiSystem> midi;
    std::unique_ptr<MidiManager> manager;
};

void TestMidiManager::init()
{
    // Installed before any test builds its manager, so the manager sees only the virtual ports.
    midi = std::make_unique<VirtualMidiSystem>();
    MidiService::install(midi.get());
}

void TestMidiManager::cleanup()
{
    // The manager goes first because it may still hold ports of the service; uninstalling before
    // freeing leaves no dangling global.
    manager.reset();
    MidiService::install(nullptr);
    midi.reset();
}

void TestMidiManager::startManager()
{
    // Created with no parent so the unique_ptr alone owns it and cleanup controls its destruction
    // order.
    manager = std::make_unique<MidiManager>(nullptr);
}

void TestMidiManager::collectMessages(MessageCollector* collector)
{
    connect(manager.get(), SIGNAL(signal_ReceiveMidiInput(QString, MidiMessage)), collector,
        SLOT(collect(QString, MidiMessage)));
}

void TestMidiManager::firstPollReportsInputsThenOutputsAfter500ms()
{
    // plugIn gives the port in both directions, so both inputs and outputs have something to
    // report on the first poll.
    midi->plugIn(devicePort);
    QElapsedTimer clock;
    clock.start();
    startManager();
    QStringList reports;
    QList<qint64> times;
    const auto record = [&](const QString& report) {
        reports.append(report);
        times.append(clock.elapsed());
    };
    // Both connections take lambdas with no context object, so they live as long as the manager.
    connect(manager.get(), &MidiManager::signal_MidiInputsChanged, [&] { record(QStringLiteral("inputs")); });
    connect(manager.get(), &MidiManager::signal_MidiOutputsChanged, [&] {
        record(QStringLiteral("outputs"));
        // Changed straight after a poll, so the next report marks the next poll.
        midi->addPort(VirtualMidiSystem::Output, otherPort);
    });

    // Three reports: the first poll's inputs and outputs, then the outputs change caused by the
    // port added inside the handler, seen at the next poll.
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 3, 3000);
    QCOMPARE(reports, QStringList({ "inputs", "outputs", "outputs" }));
    // The first report lands about 500 ms after start; the 450–900 ms window allows for timer
    // slack, e.g. a report at 520 ms passes.
    QVERIFY2(times.at(0) >= 450 && times.at(0) < 900, qPrintable(QString::number(times.at(0))));
    // Taken between the two outputs reports, so it measures one poll interval, not start-up.
    const qint64 interval = times.at(2) - times.at(1);
    QVERIFY2(interval >= 450 && interval < 900, qPrintable(QString::number(interval)));
}

void TestMidiManager::noPortsReportsNothingUntilAPortIsAdded_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("input added") << int(VirtualMidiSystem::Input);
    QTest::newRow("output added") << int(VirtualMidiSystem::Output);
}

void TestMidiManager::noPortsReportsNothingUntilAPortIsAdded()
{
    QFETCH(int, direction);
    startManager();
    QSignalSpy inputs(manager.get(), SIGNAL(signal_MidiInputsChanged()));
    QSignalSpy outputs(manager.get(), SIGNAL(signal_MidiOutputsChanged()));
    // With no ports at all, even the first poll stays silent: nothing for 1.2 s, more than two 500
    // ms polls.
    QVERIFY(!inputs.wait(1200));
    QCOMPARE(outputs.count(), 0);

    midi->addPort(VirtualMidiSystem::Direction(direction), devicePort);
    // The direction column picks which spy must fire once and which must stay at zero.
    QSignalSpy& gained = direction == VirtualMidiSystem::Input ? inputs : outputs;
    QSignalSpy& unchanged = direction == VirtualMidiSystem::Input ? outputs : inputs;
    QVERIFY(gained.wait(1000));
    // A second silent wait proves the new port is reported once, not again on each later poll.
    QVERIFY(!gained.wait(1200));
    QCOMPARE(gained.count(), 1);
    QCOMPARE(unchanged.count(), 0);
}

void TestMidiManager::changeOfOrderIsReported()
{
    midi->addPort(VirtualMidiSystem::Input, devicePort);
    midi->addPort(VirtualMidiSystem::Input, otherPort);
    startManager();
    QSignalSpy inputs(manager.get(), SIGNAL(signal_MidiInputsChanged()));
    // The first poll reports the two inputs; this baseline makes the reorder below the second
    // report.
    QVERIFY(inputs.wait(1000));

    midi->reorderPorts(VirtualMidiSystem::Input, { otherPort, devicePort });
    // The device list follows the reorder straight away, before any poll has run.
    QCOMPARE(manager->getInputDevices(), QStringList({ otherPort, devicePort }));
    QSignalSpy outputs(manager.get(), SIGNAL(signal_MidiOutputsChanged()));
    QVERIFY(inputs.wait(1000));
    // The same names in another order still count as a change, reported as inputs only.
    QCOMPARE(inputs.count(), 2);
    QCOMPARE(outputs.count(), 0);
}

void TestMidiManager::closedPortIsReportedOnce_data()
{
    QTest::addColumn<bool>("readBetween");
    QTest::addColumn<bool>("backBeforeThePoll");
    QTest::newRow("unplugged") << false << false;
    QTest::newRow("unplugged and back, ports left dead") << false << true;
    QTest::newRow("unplugged, closed by a send's list read, back") << true << true;
}

// The device goes: the ports open on it close, and each direction reports the change at the
// next poll once, also where the device is back under its old name before that poll, so that
// the device link opens its ports again.
void TestMidiManager::closedPortIsReportedOnce()
{
    QFETCH(bool, readBetween);
    QFETCH(bool, backBeforeThePoll);
    midi->plugIn(devicePort);
    startManager();
    QSignalSpy inputs(manager.get(), SIGNAL(signal_MidiInputsChanged()));
    QSignalSpy outputs(manager.get(), SIGNAL(signal_MidiOutputsChanged()));
    // Waits for the first poll's reports, so both spies start at one before any port is opened.
    QTRY_COMPARE(outputs.count(), 1);
    QVERIFY(manager->openInputDevice(devicePort));
    QVERIFY(manager->openOutputDevice(devicePort));

    midi->unplug(devicePort);
    if (readBetween) {
        // A send with no bytes still makes the manager read the port list, which closes the dead
        // ports before the device returns.
        manager->outputSysEx(devicePort, nullptr, 0);
    }
    if (backBeforeThePoll) {
        midi->plugIn(devicePort);
    }
    // Each direction reaches two reports: the first poll's and the one for the lost device, even
    // when the name came back before that poll.
    QTRY_COMPARE(outputs.count(), 2);
    QCOMPARE(inputs.count(), 2);
    QVERIFY(!manager->isInputOpen(devicePort));
    QVERIFY(!manager->isOutputOpen(devicePort));
    // The virtual system confirms no output stays open on the device, so the device link must open
    // it anew.
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 0);

    // Another 1.2 s without reports proves the loss is reported once only.
    QVERIFY(!outputs.wait(1200));
    QCOMPARE(inputs.count(), 2);
}

void TestMidiManager::messagesArriveOnTheGuiThreadWithTheirPortName()
{
    midi->addPort(VirtualMidiSystem::Input, devicePort);
    midi->addPort(VirtualMidiSystem::Input, otherPort);
    startManager();
    // Queued signals need MidiMessage registered as a metatype; without it the connection below
    // could not carry the message across threads.
    QVERIFY(QMetaType::type("MidiMessage") != QMetaType::UnknownType);
    MessageCollector collector;
    connect(manager.get(), SIGNAL(signal_ReceiveMidiInput(QString, MidiMessage)), &collector,
        SLOT(collect(QString, MidiMessage)));
    QVERIFY(manager->openInputDevice(devicePort));
    QVERIFY(manager->openInputDevice(otherPort));

    QVERIFY(midi->deliver(otherPort, QByteArray::fromHex("903c64")));
    QVERIFY(midi->deliver(devicePort, sysex));
    QTRY_COMPARE(collector.messages.size(), 2);
    // Sources follow delivery order, each message tagged with the name of the port it came in on.
    QCOMPARE(collector.sources, QStringList({ otherPort, devicePort }));
    QCOMPARE(collector.messages, QList<QByteArray>({ QByteArray::fromHex("903c64"), sysex }));
}

void TestMidiManager::reopeningAnInputLeavesOnePort()
{
    midi->addPort(VirtualMidiSystem::Input, devicePort);
    startManager();
    MessageCollector collector;
    collectMessages(&collector);
    QVERIFY(manager->openInputDevice(devicePort));
    QVERIFY(manager->openInputDevice(devicePort));
    // Opening a port that is already open keeps the one port instead of adding a second.
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 1);

    QVERIFY(midi->deliver(devicePort, sysex));
    QVERIFY(midi->deliver(devicePort, QByteArray::fromHex("b00705")));
    QTRY_COMPARE(collector.messages.size(), 2);
    // Two deliveries give exactly two messages, so the repeated open did not double the listener.
    QCOMPARE(collector.messages, QList<QByteArray>({ sysex, QByteArray::fromHex("b00705") }));
}

void TestMidiManager::pieceWiseSysexArrivesOnceWhole()
{
    midi->addPort(VirtualMidiSystem::Input, devicePort);
    startManager();
    MessageCollector collector;
    collectMessages(&collector);
    QVERIFY(manager->openInputDevice(devicePort));
    // 302 bytes in all: a start byte, 300 filler bytes and an end byte.
    const QByteArray longSysex = QByteArray(1, '\xF0') + QByteArray(300, '\x11') + QByteArray(1, '\xF7');

    QVERIFY(midi->deliver(devicePort, longSysex, 64));
    QVERIFY(midi->deliver(devicePort, sysex));
    QTRY_COMPARE(collector.messages.size(), 2);
    // Exactly two messages arrive and the first equals all 302 bytes, so the long message reaches
    // the slot once and whole.
    QCOMPARE(collector.messages.first(), longSysex);
}

void TestMidiManager::closingPorts()
{
    midi->plugIn(devicePort);
    startManager();
    // Closing a port that was never opened reports failure, as does opening a name that no device
    // offers.
    QVERIFY(!manager->closeInputDevice(devicePort));
    QVERIFY(!manager->closeOutputDevice(devicePort));
    QVERIFY(!manager->openInputDevice(otherPort));
    QVERIFY(!manager->openOutputDevice(otherPort));
    QVERIFY(manager->openInputDevice(devicePort));
    QVERIFY(manager->openOutputDevice(devicePort));

    QVERIFY(manager->closeInputDevice(devicePort));
    QVERIFY(manager->closeOutputDevice(devicePort));
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, devicePort), 0);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 0);
    // A second close of the same name fails again, since nothing is left open.
    QVERIFY(!manager->closeInputDevice(devicePort));
}

void TestMidiManager::remainingNamesKeepTheirPortsWhenOneVanishes()
{
    const QStringList names = { QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third") };
    for (const QString& name : names) {
        midi->addPort(VirtualMidiSystem::Output, name);
    }
    startManager();
    for (const QString& name : names) {
        QVERIFY(manager->openOutputDevice(name));
    }
    midi->removePort(VirtualMidiSystem::Output, names.at(0));
    // The vanished name leaves the list at once and its port is closed, while the other two keep
    // their order.
    QCOMPARE(manager->getOutputDevices(), names.mid(1));
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, names.at(0)), 0);

    QByteArray second = QByteArray::fromHex("f00202f7");
    QByteArray third = QByteArray::fromHex("f00303f7");
    // Sent in reverse order so that each name is shown to reach its own port, not a port chosen by
    // position.
    manager->outputSysEx(names.at(2), reinterpret_cast<unsigned char*>(third.data()), third.size());
    manager->outputSysEx(names.at(1), reinterpret_cast<unsigned char*>(second.data()), second.size());
    QCOMPARE(midi->sentMessages(names.at(1)), QList<QByteArray>({ second }));
    QCOMPARE(midi->sentMessages(names.at(2)), QList<QByteArray>({ third }));

    // A further drop still leaves the last name on its own port.
    QVERIFY(manager->closeOutputDevice(names.at(1)));
    manager->outputSysEx(names.at(2), reinterpret_cast<unsigned char*>(third.data()), third.size());
    QCOMPARE(midi->sentMessages(names.at(2)), QList<QByteArray>({ third, third }));
}

void TestMidiManager::failedSendsStillDropVanishedPorts_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("logLine");
    // Each log line must match what the manager prints word for word, since ignoreMessage compares
    // whole messages.
    QTest::newRow("port not open") << otherPort << 5
                                   << "____ERROR: Cannot send sysex to \"Other Synth\" -- not found in output array "
                                      "lookup. size: 5";
    QTest::newRow("no bytes") << devicePort << 0
                              << "____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- nothing to send. size: 0";
    // A negative length is refused like zero, with the same line and the given size.
    QTest::newRow("negative length") << devicePort << -3
                                     << "____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- nothing to send. "
                                        "size: -3";
}

void TestMidiManager::failedSendsStillDropVanishedPorts()
{
    QFETCH(QString, target);
    QFETCH(int, length);
    QFETCH(QString, logLine);
    midi->plugIn(devicePort);
    midi->plugIn(otherPort);
    startManager();
    QVERIFY(manager->openOutputDevice(devicePort));
    QVERIFY(manager->openInputDevice(otherPort));
    midi->unplug(otherPort);

    QByteArray bytes = sysex;
    QTest::ignoreMessage(QtDebugMsg, qPrintable(logLine));
    // Whatever the reason the send is refused, it still drops the vanished input while leaving the
    // live output open.
    manager->outputSysEx(target, reinterpret_cast<unsigned char*>(bytes.data()), length);
    QVERIFY(midi->sentMessages(devicePort).isEmpty());
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Input, otherPort), 0);
    QCOMPARE(midi->openPortCount(VirtualMidiSystem::Output, devicePort), 1);
}

void TestMidiManager::channelMessages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("notFoundLine");
    QTest::newRow("CC") << 0 << QByteArray::fromHex("b10740")
                        << "____ERROR: Cannot send CC to \"Other Synth\" -- not found in output array lookup.";
    QTest::newRow("Note On") << 1 << QByteArray::fromHex("91407f")
                             << "____ERROR: Cannot send Note On to \"Other Synth\" -- not found in output array "
                                "lookup.";
    QTest::newRow("Note Off") << 2 << QByteArray::fromHex("814040")
                              << "____ERROR: Cannot send Note Off to \"Other Synth\" -- not found output array lookup.";
    QTest::newRow("Program Change") << 3 << QByteArray::fromHex("c105")
                                    << "____ERROR: Cannot send Program Change to \"Other Synth\" -- not found output "
                                       "array lookup.";
}

void TestMidiManager::channelMessages()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notFoundLine);
    midi->addPort(VirtualMidiSystem::Output, devicePort);
    startManager();
    QVERIFY(manager->openOutputDevice(devicePort));
    // Channel 2 and the same numbers each time, so the expected bytes in the data rows follow from
    // these calls alone.
    const auto send = [&](const QString& name) {
        switch (kind) {
        case 0:
            manager->outputCC(name, 2, 7, 64);
            break;
        case 1:
            manager->outputNoteOn(name, 2, 64, 127);
            break;
        case 2:
            manager->outputNoteOff(name, 2, 64, 64);
            break;
        default:
            manager->outputProgramChange(name, 2, 5);
        }
    };
    send(devicePort);
    QCOMPARE(midi->sentMessages(devicePort), QList<QByteArray>({ bytes }));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(notFoundLine));
    // The second send names a port that is not open, so only the logged line is expected and
    // nothing more is sent.
    send(otherPort);
}

void TestMidiManager::failedPortWaitsLongerWhileItKeepsFailing_data()
{
    QTest::addColumn<int>("failuresInARow");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("first failure") << 1 << 0;
    QTest::newRow("second") << 2 << 1000;
    QTest::newRow("third") << 3 << 2000;
    QTest::newRow("fourth") << 4 << 4000;
    QTest::newRow("fifth") << 5 << 8000;
    QTest::newRow("sixth") << 6 << 8000;
    // 450 failures in a row still wait 8000 ms, so the wait stops doubling at the cap instead of
    // growing without bound.
    QTest::newRow("an hour of failures") << 450 << 8000;
}

// A port that fails with its device still there is opened again at once, then after waits that
// double up to 8 s, and stay there however long it keeps failing.
void TestMidiManager::failedPortWaitsLongerWhileItKeepsFailing()
{
    QFETCH(int, failuresInARow);
    QFETCH(int, waitMs);
    // The table gives 0 ms for the first failure, then 1000 ms doubling per failure (1000, 2000,
    // 4000) until it holds at 8000 from the fifth.
    QCOMPARE(MidiManager::reopenWaitMs(failuresInARow), waitMs);
}

// A failed port takes nothing more: what it last told is what its device had, and stays known once
// the port-list read has closed it, also after the port was opened anew.
void TestMidiManager::failedOutputKeepsWhatItLastToldOnceClosed()
{
    CountingOutputService service;
    // The local service replaces the virtual system, so the manager's port for devicePort is a
    // counting Port.
    MidiService::install(&service);
    manager = std::make_unique<MidiManager>(nullptr);
    QVERIFY(manager->openOutputDevice(devicePort));
    // The opening id names this one opening, so its track stays readable after the port is closed
    // or reopened.
    const quint64 opening = manager->outputOpening(devicePort);
    QByteArray bytes = sysex;
    manager->outputSysEx(devicePort, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    // The port works after a successful send, so the track below changes only because of the
    // failure flag.
    QVERIFY(manager->trackOutput(opening).working);

    service.portFailed = true;
    const auto checkFailed = [&] {
        const MidiManager::OutputTrack track = manager->trackOutput(opening);
        QVERIFY(!track.working);
        QVERIFY(track.deviceGone);
        // Delivered equals the sysex's byte count, since the counting port tallied every byte
        // before it failed.
        QCOMPARE(track.delivery->delivered, qint64(sysex.size()));
    };
    QVERIFY(manager->isOutputOpen(devicePort));
    checkFailed();
    // Reading the device list is what closes the failed port; before it the port still counts as
    // open.
    manager->getOutputDevices();
    QVERIFY(!manager->isOutputOpen(devicePort));
    checkFailed();

    service.portFailed = false;
    QVERIFY(manager->openOutputDevice(devicePort));
    // A reopen gets a new opening id, leaving the old id's track untouched.
    QVERIFY(manager->outputOpening(devicePort) != opening);
    QVERIFY(manager->trackOutput(manager->outputOpening(devicePort)).working);
    checkFailed();
    // The manager's ports point at the local service, so the manager must go before the service
    // leaves scope.
    manager.reset();
}

QTEST_MAIN(TestMidiManager)
#include "tst_midimanager.moc"
