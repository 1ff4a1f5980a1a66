/*
 * Checks, on a machine with no ALSA sequencer device, that the JUCE-based MIDI service lists no
 * ports and refuses every open. It also checks that the MidiManager and SysexManager built on that
 * service fail without emitting change signals, and that ALSA messages reach the log once each
 * instead of standard error. outputOf swaps descriptor 2 for a temporary file and holds a
 * LogCapture while the given calls run, then restores standard error and returns both outputs.
 * initTestCase skips the whole case when /dev/snd/seq exists.
 */
#include "alsamidi.h"
#include "jucemidiservice.h"
#include "midiinputport.h"
#include "midimanager.h"
#include "midioutputport.h"
#include "presetstorekit.h"
#include "sysexmanager.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

namespace {
// No port of this name exists here, so every open, close and send that names it must fail.
const QString devicePort = QStringLiteral("Vantelo Port 1");

// Everything the calls write to standard error, and every log line they make.
template <typename Calls> QPair<QByteArray, QStringList> outputOf(Calls calls)
{
    QTemporaryFile capture;
    capture.open();
    // A copy of the real standard error is kept so it can be put back; after dup2, anything
    // written to descriptor 2, including by C libraries, lands in the capture file.
    const int savedError = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    QStringList logged;
    {
        // The log lines are copied out inside this scope, while the capture still exists.
        const LogCapture log;
        calls();
        logged = log.messages;
    }
    // Standard error is restored before the file is read, so later test failures print normally.
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    // The writes left the file position at the end; rewinding lets readAll return everything
    // captured.
    capture.seek(0);
    return { capture.readAll(), logged };
}
} // namespace

// The program's own MIDI service on this machine: no MIDI driver, so JUCE finds no port.
class TestJuceMidi : public QObject, private MidiInputReceiver {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serviceListsAndOpensNothing();
    void portManagerFailsCleanly();
    void deviceLinkFindsNoDevice();
    void missingSequencerIsLoggedOnceNotAtEveryPoll();
    void eachAlsaMessageIsLoggedOnce();

private:
    // The receiver is only needed as an argument to openInputPort; incoming messages are ignored.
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
    // A negative index is refused as well as index 0 of an empty list.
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
    // The debug line must appear exactly as written, or the test fails; its size of 8 is
    // message.size().
    QTest::ignoreMessage(QtDebugMsg,
        "____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- not found in output array lookup. "
        "size: 8");
    manager.outputSysEx(devicePort, reinterpret_cast<unsigned char*>(message.data()), message.size());

    // wait returns false on timeout, so this passes only if no input-list change arrives within
    // 1200 ms.
    QVERIFY(!inputs.wait(1200));
    QCOMPARE(outputs.count(), 0);
}

void TestJuceMidi::deviceLinkFindsNoDevice()
{
    // Both lines are expected during SysexManager construction, input before output.
    QTest::ignoreMessage(QtDebugMsg, "Vantelo Input Opened: false");
    QTest::ignoreMessage(QtDebugMsg, "Vantelo Output Opened: false");
    SysexManager link(nullptr);
    QVERIFY(!link.connected);
    QSignalSpy timerStops(&link, SIGNAL(signalStopTimer()));
    // With no connection, a firmware query stops the timer exactly once.
    link.slotSendFwQuery();
    QCOMPARE(timerStops.count(), 1);
}

void TestJuceMidi::missingSequencerIsLoggedOnceNotAtEveryPoll()
{
    const auto [standardError, logged] = outputOf([] {
        JuceMidiService service;
        // Eight rounds of listing make sure a repeated poll does not repeat the missing-sequencer
        // message.
        for (int poll = 0; poll < 8; ++poll) {
            service.inputPortNames();
            service.outputPortNames();
        }
    });
    // alsa-lib prints nothing of its own; its message reaches the log at most once (once in
    // all, so none here if an earlier list read logged it).
    QVERIFY2(standardError.isEmpty(), standardError.constData());
    QVERIFY2(logged.size() <= 1, qPrintable(logged.join('\n')));
    for (const QString& line : logged) {
        QVERIFY2(line.startsWith("no ALSA sequencer"), qPrintable(line));
    }
}

void TestJuceMidi::eachAlsaMessageIsLoggedOnce()
{
    // The second call appends ": Device busy", so the two calls carry two distinct messages.
    const QString rawFailure = QStringLiteral("rawmidi_hw.c:233:(snd_rawmidi_hw_open) open /dev/snd/midiC1D0 failed");
    const auto [standardError, logged] = outputOf([&] {
        for (int repeat = 0; repeat < 3; ++repeat) {
            AlsaMidi::logLibraryError(QStringLiteral("snd_rawmidi_hw_open"), rawFailure);
            AlsaMidi::logLibraryError(QStringLiteral("snd_rawmidi_hw_open"), rawFailure + ": Device busy");
        }
    });
    QVERIFY(standardError.isEmpty());
    // Three repeats of two distinct messages give exactly two log lines, each prefixed "ALSA: ",
    // in the order first seen.
    QCOMPARE(logged,
        QStringList({ "ALSA: " + rawFailure, "ALSA: " + rawFailure + ": Device busy" }));
}

QTEST_MAIN(TestJuceMidi)
#include "tst_jucemidi.moc"
