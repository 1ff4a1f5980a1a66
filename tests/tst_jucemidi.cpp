#include "jucemidiservice.h"
#include "midiinputport.h"
#include "midimanager.h"
#include "midioutputport.h"
#include "sysexmanager.h"

#include <QFileInfo>
#include <QtTest>

namespace {
const QString devicePort = QStringLiteral("Vantelo Port 1");
}

// The program's own MIDI service on this machine: no MIDI driver, so JUCE finds no port.
class TestJuceMidi : public QObject, private MidiInputReceiver {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serviceListsAndOpensNothing();
    void portManagerFailsCleanly();
    void deviceLinkFindsNoDevice();

private:
    void handleIncomingMidiMessage(MidiInputPort*, const juce::MidiMessage&) override
    {
    }
    void handlePartialSysexMessage(MidiInputPort*, const unsigned char*, int, double) override
    {
    }
};

void TestJuceMidi::initTestCase()
{
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq"))) {
        QSKIP("This machine has an ALSA sequencer; these tests are for one without a MIDI driver.");
    }
}

void TestJuceMidi::serviceListsAndOpensNothing()
{
    QVERIFY(dynamic_cast<JuceMidiService*>(MidiService::system()));
    JuceMidiService service;
    QVERIFY(service.inputPortNames().isEmpty());
    QVERIFY(service.outputPortNames().isEmpty());
    QVERIFY(!service.openInputPort(0, this));
    QVERIFY(!service.openOutputPort(0));
    QVERIFY(!service.openOutputPort(-1));
}

void TestJuceMidi::portManagerFailsCleanly()
{
    MidiManager manager(nullptr);
    QSignalSpy inputs(&manager, SIGNAL(signal_MidiInputsChanged()));
    QSignalSpy outputs(&manager, SIGNAL(signal_MidiOutputsChanged()));
    QVERIFY(manager.getInputDevices().isEmpty());
    QVERIFY(manager.getOutputDevices().isEmpty());
    QVERIFY(!manager.openInputDevice(devicePort));
    QVERIFY(!manager.openOutputDevice(devicePort));
    QVERIFY(!manager.closeInputDevice(devicePort));

    QByteArray message = QByteArray::fromHex("f0000155781401f7");
    QTest::ignoreMessage(QtDebugMsg,
        "____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- not found in output array lookup. "
        "size: 8");
    manager.outputSysEx(devicePort, reinterpret_cast<unsigned char*>(message.data()), message.size());

    QVERIFY(!inputs.wait(1200));
    QCOMPARE(outputs.count(), 0);
}

void TestJuceMidi::deviceLinkFindsNoDevice()
{
    QTest::ignoreMessage(QtDebugMsg, "Vantelo Input Opened: false");
    QTest::ignoreMessage(QtDebugMsg, "Vantelo Output Opened: false");
    SysexManager link(nullptr);
    QVERIFY(!link.connected);
    QSignalSpy timerStops(&link, SIGNAL(signalStopTimer()));
    link.slotSendFwQuery();
    QCOMPARE(timerStops.count(), 1);
    delete link.midiManager;
}

QTEST_MAIN(TestJuceMidi)
#include "tst_jucemidi.moc"
