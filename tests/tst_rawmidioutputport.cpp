#include "rawmidioutputport.h"
#include "rawmidistream.h"
#include "presetstorekit.h"
#include "standinrawmidi.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");

// SysEx messages back to back, as the preset image (one) or a firmware file (several) holds them:
// F0, 7-bit data, F7.
QByteArray sysexStream(int totalSize, int messageSize, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes;
    while (bytes.size() < totalSize) {
        const int size = std::min(messageSize, totalSize - bytes.size());
        bytes.append(char(0xf0));
        for (int i = 1; i < size - 1; ++i) {
            bytes.append(char(random.bounded(0x80)));
        }
        bytes.append(char(0xf7));
    }
    return bytes;
}

void send(MidiOutputPort &port, const QByteArray &bytes)
{
    port.sendMessageNow(juce::MidiMessage(bytes.constData(), bytes.size(), 0.0));
}

// A close the port bounds takes its grace and a little more, on a loaded machine too; one left
// to the kernel's close of the device waits up to 10 s.
constexpr qint64 boundedCloseMs = RawMidiOutputPort::closingGrace.count() + 3000;

} // namespace

// The writer behind a raw MIDI device: whole messages, in order, at the device's pace; failures
// logged and stopped cleanly; closing bounded.
class TestRawMidiOutputPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageArrivesWholeAtTheDevicesPace_data();
    void messageArrivesWholeAtTheDevicesPace();
    void messagesInARowDoNotInterleave();
    void portKeepsItsOwnCopyOfTheBytes();
    void failurePartWayIsLoggedAndDropsTheRest_data();
    void failurePartWayIsLoggedAndDropsTheRest();
    void writeFailureDropsWhatTheDevicesBufferHolds();
    void closingWhileDrainingIsBounded();
    void closingWithTheDevicesBufferFullIsBounded_data();
    void closingWithTheDevicesBufferFullIsBounded();
    void idlePortNoticesItsDeviceWentAndCameBack();
    void deliveryCountsOnlyWhatLeftTheDevicesBuffer();
    void droppingTheUnsentStopsItAndTheNextMessageGoesWhole();
};

void TestRawMidiOutputPort::messageArrivesWholeAtTheDevicesPace_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("messageSize");
    QTest::addColumn<int>("bytesPerWrite");
    QTest::addColumn<int>("tryAgainEvery");

    // 64 presets: 19 + 8 * ceil((17 + 195 * 64) / 7) bytes.
    QTest::newRow("preset image, 256 bytes a write") << 14307 << 14307 << 256 << 0;
    QTest::newRow("preset image, busy device") << 14307 << 14307 << 100 << 3;
    QTest::newRow("preset image, a byte a write") << 14307 << 14307 << 1 << 2;
    QTest::newRow("firmware file of 60,000 bytes") << 60000 << 4000 << 700 << 5;
    QTest::newRow("firmware file, device takes all") << 60000 << 4000 << 100000 << 0;
}

void TestRawMidiOutputPort::messageArrivesWholeAtTheDevicesPace()
{
    QFETCH(int, size);
    QFETCH(int, messageSize);
    QFETCH(int, bytesPerWrite);
    QFETCH(int, tryAgainEvery);

    StandInRawMidi device;
    device.setBytesPerWrite(bytesPerWrite);
    device.setTryAgainEvery(tryAgainEvery);
    const QByteArray message = sysexStream(size, messageSize, 7);
    {
        RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
        QCOMPARE(port.name(), devicePort);
        send(port, message);
        QTRY_COMPARE_WITH_TIMEOUT(device.received().size(), size, 20000);
        QVERIFY(!port.failed());
    }
    QCOMPARE(device.received(), message);
    QCOMPARE(device.discardCount(), 0);
    QCOMPARE(device.openStreamCount(), 0);
}

void TestRawMidiOutputPort::messagesInARowDoNotInterleave()
{
    StandInRawMidi device;
    device.setBytesPerWrite(97);
    device.setTryAgainEvery(2);
    const QByteArray settings = sysexStream(163, 163, 1);
    const QByteArray image = sysexStream(14307, 14307, 2);
    const QByteArray query = sysexStream(67, 67, 3);

    RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
    send(port, settings);
    send(port, image);
    send(port, query);
    QTRY_COMPARE_WITH_TIMEOUT(device.received().size(), settings.size() + image.size() + query.size(), 20000);
    QCOMPARE(device.received(), settings + image + query);
}

void TestRawMidiOutputPort::portKeepsItsOwnCopyOfTheBytes()
{
    StandInRawMidi device;
    device.setAcceptLimit(0);
    RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);

    // The encoder reuses one buffer: the next message overwrites it while this one still waits.
    QByteArray buffer = sysexStream(5000, 5000, 4);
    const QByteArray first = buffer;
    send(port, buffer);
    buffer.fill(char(0x55));
    device.setAcceptLimit(-1);

    QTRY_COMPARE_WITH_TIMEOUT(device.received().size(), first.size(), 20000);
    QCOMPARE(device.received(), first);
}

void TestRawMidiOutputPort::failurePartWayIsLoggedAndDropsTheRest_data()
{
    QTest::addColumn<long>("error");
    QTest::addColumn<bool>("deviceGone");
    QTest::newRow("device unplugged") << long(-ENODEV) << true;
    QTest::newRow("input/output error, device still there") << long(-EIO) << false;
}

void TestRawMidiOutputPort::failurePartWayIsLoggedAndDropsTheRest()
{
    QFETCH(long, error);
    QFETCH(bool, deviceGone);
    StandInRawMidi device;
    device.setBytesPerWrite(256);
    device.setAcceptLimit(0);
    device.failAfter(5000, error);
    const QByteArray image = sysexStream(14307, 14307, 5);

    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(QStringLiteral("^____ERROR: Cannot send sysex to \"Vantelo Port 1\" -- .+ after 5000 of "
                                          "14307 bytes; the rest and 2 queued messages are dropped\\.$")));
    QElapsedTimer closing;
    {
        RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
        send(port, image);
        send(port, sysexStream(163, 163, 6));
        send(port, sysexStream(67, 67, 7));
        device.setAcceptLimit(-1);
        QTRY_COMPARE_WITH_TIMEOUT(device.received().size(), 5000, 20000);
        // A dead port: the port manager closes it at its next poll and opens it again, telling a
        // device that went from one that stays.
        QTRY_VERIFY(port.failed());
        QCOMPARE(port.deviceGone(), deviceGone);
        closing.start();
    }
    // Nothing was left to drop: closing after a failure does not wait for its grace.
    QVERIFY(closing.elapsed() < RawMidiOutputPort::closingGrace.count());
    QCOMPARE(device.received(), image.left(5000));
}

// A write fails while the device's buffer still holds bytes at MIDI's pace: the buffer is dropped
// with the queue, so the device gets nothing after the failure, the port's count is what it got,
// and closing the port does not wait for the buffer.
void TestRawMidiOutputPort::writeFailureDropsWhatTheDevicesBufferHolds()
{
    StandInRawMidi device;
    device.setOutputBuffer(4096, 3125);
    device.failAfter(4096 + 600, -EIO);
    const QByteArray image = sysexStream(14307, 14307, 9);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^____ERROR: Cannot send sysex to .+")));
    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(QStringLiteral("^____ERROR: Stopping the send to \"Vantelo Port 1\" with \\d+ bytes not yet "
                                          "sent: they are dropped\\.$")));
    QElapsedTimer closing;
    {
        RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
        send(port, image);
        QTRY_VERIFY_WITH_TIMEOUT(port.failed(), 5000);
        QVERIFY(!port.deviceGone());
        QCOMPARE(device.buffered(), qsizetype(0));
        const qsizetype received = device.received().size();
        QVERIFY(received > 0 && received < 4096 + 600);
        QCOMPARE(port.delivery()->delivered, qint64(received));
        QCOMPARE(device.discardCount(), 1);
        closing.start();
    }
    QVERIFY(closing.elapsed() < 200);
    QCOMPARE(device.received(), image.left(static_cast<int>(device.received().size())));
}

void TestRawMidiOutputPort::closingWhileDrainingIsBounded()
{
    StandInRawMidi device;
    // The device's buffer fills with the first 4096 bytes and never drains again.
    device.setAcceptLimit(4096);
    const QByteArray image = sysexStream(14307, 14307, 8);

    QTest::ignoreMessage(
        QtDebugMsg, "____ERROR: Closing \"Vantelo Port 1\" with 10374 bytes not yet sent: they are dropped.");
    QElapsedTimer closing;
    {
        RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
        send(port, image);
        send(port, sysexStream(163, 163, 9));
        QTRY_COMPARE_WITH_TIMEOUT(device.received().size(), 4096, 20000);
        closing.start();
    }
    const qint64 closingMs = closing.elapsed();
    QVERIFY2(closingMs >= RawMidiOutputPort::closingGrace.count() - 50, qPrintable(QString::number(closingMs)));
    QVERIFY2(closingMs < boundedCloseMs, qPrintable(QString::number(closingMs)));
    QCOMPARE(device.discardCount(), 1);
    QCOMPARE(device.openStreamCount(), 0);
    QCOMPARE(device.received(), image.left(4096));
}

void TestRawMidiOutputPort::closingWithTheDevicesBufferFullIsBounded_data()
{
    QTest::addColumn<int>("bytesPerSecond");
    QTest::addColumn<QList<int>>("messageSizes");
    QTest::addColumn<bool>("drops");

    QTest::newRow("stalled device, messages still queued") << 0 << QList<int> {14307, 163} << true;
    QTest::newRow("stalled device, queue written to its buffer") << 0 << QList<int> {3000} << true;
    QTest::newRow("device that takes 5 bytes a second") << 5 << QList<int> {14307} << true;
    QTest::newRow("slow device that empties its buffer in time") << 20000 << QList<int> {3000} << false;
}

// Closing the raw device waits for the kernel to send what its buffer holds: the port waits
// only its grace for that too, then drops the buffer, and its one log line counts every byte
// that never reached the device.
void TestRawMidiOutputPort::closingWithTheDevicesBufferFullIsBounded()
{
    QFETCH(int, bytesPerSecond);
    QFETCH(QList<int>, messageSizes);
    QFETCH(bool, drops);

    StandInRawMidi device;
    device.setOutputBuffer(4096, bytesPerSecond);
    QByteArray sent;
    LogCapture log;
    QElapsedTimer closing;
    {
        RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
        for (int size : messageSizes) {
            const QByteArray message = sysexStream(size, size, quint32(size));
            send(port, message);
            sent += message;
        }
        QTRY_VERIFY(device.buffered() > 0 || device.received() == sent);
        closing.start();
    }
    const qint64 closingMs = closing.elapsed();
    const qsizetype lost = sent.size() - device.received().size();
    QVERIFY2(closingMs < boundedCloseMs, qPrintable(QString::number(closingMs)));
    QVERIFY(sent.startsWith(device.received()));
    QCOMPARE(device.buffered(), 0);
    if (drops) {
        QVERIFY(lost > 0);
        QCOMPARE(log.startingWith(QStringLiteral("____ERROR: Closing")),
            QStringList {QStringLiteral("____ERROR: Closing \"Vantelo Port 1\" with %1 bytes not yet sent: they are "
                                        "dropped.")
                             .arg(lost)});
        QCOMPARE(device.discardCount(), 1);
    } else {
        QCOMPARE(lost, 0);
        QVERIFY(log.startingWith(QStringLiteral("____ERROR")).isEmpty());
        QCOMPARE(device.discardCount(), 0);
    }
}

// An idle port writes nothing, so no write fails when its device is unplugged: the port asks the
// device now and then, and one that went and came back under the same name is noticed.
void TestRawMidiOutputPort::idlePortNoticesItsDeviceWentAndCameBack()
{
    StandInRawMidi device;
    RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
    send(port, sysexStream(67, 67, 10));
    QTRY_COMPARE(device.received().size(), 67);
    QVERIFY(!port.failed());

    device.replug();
    QTRY_VERIFY(port.failed());
    QVERIFY(port.deviceGone());
}

// What the device's buffer holds has not reached the device yet: the count follows the buffer
// as it sends its bytes on.
void TestRawMidiOutputPort::deliveryCountsOnlyWhatLeftTheDevicesBuffer()
{
    StandInRawMidi device;
    device.setOutputBuffer(4096, 0);
    RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
    const QByteArray image = sysexStream(14307, 14307, 11);
    send(port, image);
    QTRY_COMPARE(device.buffered(), 4096);
    QCOMPARE(port.delivery()->given, image.size());
    QCOMPARE(port.delivery()->delivered, 0);

    device.setOutputBuffer(4096, 20000);
    QTRY_VERIFY(device.received().size() > 8000);
    QVERIFY(port.delivery()->delivered <= device.received().size());
    QTRY_COMPARE(port.delivery()->delivered, image.size());
    QCOMPARE(device.received(), image);
}

// A drop throws away the queue and the device's buffer at once, counted in one log line; what is
// sent afterwards goes out whole, counted from the drop.
void TestRawMidiOutputPort::droppingTheUnsentStopsItAndTheNextMessageGoesWhole()
{
    StandInRawMidi device;
    device.setOutputBuffer(4096, 0);
    RawMidiOutputPort port(device.open(RawMidiDirection::Output), devicePort);
    send(port, sysexStream(14307, 14307, 12));
    QTRY_COMPARE(device.buffered(), 4096);

    QTest::ignoreMessage(QtDebugMsg,
        "____ERROR: Stopping the send to \"Vantelo Port 1\" with 14307 bytes not yet sent: they are dropped.");
    const std::optional<MidiOutputPort::Delivery> atDrop = port.dropUnsent();
    QCOMPARE(atDrop->given, 14307);
    QCOMPARE(atDrop->delivered, 0);
    QCOMPARE(device.buffered(), 0);
    QCOMPARE(device.discardCount(), 1);
    QCOMPARE(port.delivery()->given, 0);

    device.setOutputBuffer(4096, 20000);
    const QByteArray next = sysexStream(163, 163, 13);
    send(port, next);
    QTRY_COMPARE(port.delivery()->delivered, next.size());
    QCOMPARE(device.received(), next);
}

QTEST_GUILESS_MAIN(TestRawMidiOutputPort)
#include "tst_rawmidioutputport.moc"
