#include "midiinputreceiver.h"
#include "midimanager.h"
#include "midiservice.h"
#include "rawmidiinputport.h"
#include "standinrawmidi.h"
#include "standinrawmidiservice.h"

#include <QtTest>

#include <cerrno>
#include <mutex>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");

QByteArray bytesOf(const juce::MidiMessage &message)
{
    return QByteArray(reinterpret_cast<const char *>(message.getRawData()), message.getRawDataSize());
}

// A firmware reply: F0, 7-bit data, F7.
QByteArray reply(int size)
{
    QByteArray bytes(1, char(0xf0));
    for (int i = 1; i < size - 1; ++i) {
        bytes.append(char(i % 0x80));
    }
    return bytes.append(char(0xf7));
}

// Collects what an input port delivers, on the port's own thread.
class Collector : public MidiInputReceiver
{
public:
    QList<QByteArray> messages() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }

    void handleIncomingMidiMessage(MidiInputPort *, const juce::MidiMessage &message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        received.append(bytesOf(message));
    }
    void handlePartialSysexMessage(MidiInputPort *, const unsigned char *, int, double) override
    {
    }

private:
    // Not a QMutex: ThreadSanitizer sees what a std::mutex orders, not what Qt's own lock does.
    mutable std::mutex lock;
    QList<QByteArray> received;
};

} // namespace

// The reader of a raw MIDI input: the device's byte stream, in pieces of any size, becomes whole
// messages; a port reopened at once still hears the next reply.
class TestRawMidiInputPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyInPiecesArrivesWhole_data();
    void replyInPiecesArrivesWhole();
    void nothingArrivesWhileStopped();
    void replyRightAfterAReopenArrives();
    void readFailureIsLoggedAndEndsTheReader_data();
    void readFailureIsLoggedAndEndsTheReader();
};

void TestRawMidiInputPort::replyInPiecesArrivesWhole_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");

    const QByteArray firmwareReply = reply(300);
    const QByteArray clock(1, char(0xf8));
    const QByteArray noteOn = QByteArray::fromHex("903c64");
    const QByteArray withClock = firmwareReply.left(100) + clock + firmwareReply.mid(100);

    QTest::newRow("pieces of 256 bytes, as the sequencer cuts them")
        << 256 << firmwareReply << QList<QByteArray> {firmwareReply};
    QTest::newRow("a byte at a time") << 1 << firmwareReply << QList<QByteArray> {firmwareReply};
    QTest::newRow("two replies in one piece")
        << 1000 << firmwareReply + firmwareReply << QList<QByteArray> {firmwareReply, firmwareReply};
    QTest::newRow("a clock byte inside the reply goes through at once")
        << 7 << withClock << QList<QByteArray> {clock, firmwareReply};
    QTest::newRow("a note before the reply")
        << 2 << noteOn + firmwareReply << QList<QByteArray> {noteOn, firmwareReply};
}

void TestRawMidiInputPort::replyInPiecesArrivesWhole()
{
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);

    StandInRawMidi device;
    Collector collector;
    RawMidiInputPort port(device.open(RawMidiDirection::Input), devicePort, &collector);
    QCOMPARE(port.name(), devicePort);
    port.start();
    device.give(stream, pieceSize);
    QTRY_COMPARE(collector.messages().size(), expected.size());
    QCOMPARE(collector.messages(), expected);
}

void TestRawMidiInputPort::nothingArrivesWhileStopped()
{
    StandInRawMidi device;
    Collector collector;
    RawMidiInputPort port(device.open(RawMidiDirection::Input), devicePort, &collector);
    port.start();
    port.stop();
    // Stopped means the reader is gone: nothing is read, let alone delivered.
    device.give(reply(80), 256);
    QVERIFY(collector.messages().isEmpty());

    // The device kept what it received meanwhile: it arrives once the port is started again.
    port.start();
    QTRY_COMPARE(collector.messages(), QList<QByteArray> {reply(80)});
}

void TestRawMidiInputPort::replyRightAfterAReopenArrives()
{
    StandInRawMidiService service;
    MidiService::install(&service);
    {
        MidiManager manager(nullptr);
        // Collected on this thread, as the device link does: the reader's signal is queued here.
        QObject guiThread;
        QStringList sources;
        QList<QByteArray> messages;
        connect(&manager, &MidiManager::signal_ReceiveMidiInput, &guiThread,
            [&](const QString &source, const MidiMessage &message) {
                sources.append(source);
                messages.append(bytesOf(message));
            });
        QVERIFY(manager.openInputDevice(devicePort));
        // The device link opens the port again at the first poll and at every replug.
        QVERIFY(manager.openInputDevice(devicePort));
        QCOMPARE(service.device.openStreamCount(), 1);
        service.device.give(reply(80), 256);

        QTRY_COMPARE(messages, QList<QByteArray> {reply(80)});
        QCOMPARE(sources, QStringList {devicePort});
    }
    MidiService::install(nullptr);
}

void TestRawMidiInputPort::readFailureIsLoggedAndEndsTheReader_data()
{
    QTest::addColumn<long>("error");
    QTest::addColumn<bool>("deviceGone");
    QTest::newRow("device unplugged") << long(-ENODEV) << true;
    QTest::newRow("input/output error, device still there") << long(-EIO) << false;
}

void TestRawMidiInputPort::readFailureIsLoggedAndEndsTheReader()
{
    QFETCH(long, error);
    QFETCH(bool, deviceGone);
    StandInRawMidi device;
    Collector collector;
    RawMidiInputPort port(device.open(RawMidiDirection::Input), devicePort, &collector);
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^____ERROR: Cannot read from \"Vantelo Port 1\" -- .+")));
    port.start();
    QVERIFY(!port.failed());
    device.failReads(error);
    QTRY_VERIFY(device.failedReadCount() > 0);
    // The port is dead: the port manager closes it at its next poll and opens it again, telling
    // a device that went from one that stays.
    QTRY_VERIFY(port.failed());
    QCOMPARE(port.deviceGone(), deviceGone);
    port.stop();
    // One failed read ended the reader: it does not spin on a device that is gone.
    QCOMPARE(device.failedReadCount(), 1);
    QVERIFY(collector.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestRawMidiInputPort)
#include "tst_rawmidiinputport.moc"
