/*
 * Checks the device-side sysex reader against packets built with SysexWire. It tests the CRC step
 * alone, one well-formed settings message, and a table of damaged messages that must each be
 * refused with a given error text. Every message comes from settingsMessage wrapping goodDecoded:
 * an info block and a settings image under packet type 9, with the packet starting at wire offset
 * 17. Each malformed row changes that one baseline in a single way, so the error text shows which
 * check fired.
 */
#include "devicesysexreader.h"
#include "sysexwire.h"

#include <QtTest>

namespace {

const QByteArray identification = QByteArray::fromHex("0001557a14");
const QByteArray infoBlock = QByteArray::fromHex("00020000000000");
const QByteArray settingsImage = QByteArray::fromHex("000100003205fa0000000005038100");

// Every message here uses the same identification and packet start 17, and readsAWellFormedMessage
// reads that start back through packetStart().
QByteArray settingsMessage(const QByteArray& decoded)
{
    return SysexWire::message(identification, 17, decoded);
}

QByteArray goodDecoded()
{
    return SysexWire::decodedPacket(9, { infoBlock, settingsImage });
}

} // namespace

// The simulated Vantelo's own reader must refuse what a device would refuse, or encoder
// faults would pass unseen.
class TestSimulatedVantelo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void crcEntersBytesSignExtended_data();
    void crcEntersBytesSignExtended();
    void readsAWellFormedMessage();
    void refusesMalformedMessages_data();
    void refusesMalformedMessages();
};

void TestSimulatedVantelo::crcEntersBytesSignExtended_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("expected");
    QTest::newRow("0x80") << QByteArray::fromHex("80") << 0x9E88;
    QTest::newRow("0xFF") << QByteArray::fromHex("ff") << 0x11F0;
    // The ASCII digits all have bit 7 clear, so this row checks the update itself, while the two
    // rows above feed bytes with bit 7 set.
    QTest::newRow("123456789") << QByteArray("123456789") << 0x29B1;
    QTest::newRow("next_length 195") << QByteArray::fromHex("00c3") << 0x1AD0;
    QTest::newRow("info block and next_length") << QByteArray::fromHex("0000000000010000c3") << 0x6919;
}

void TestSimulatedVantelo::crcEntersBytesSignExtended()
{
    QFETCH(QByteArray, input);
    QFETCH(int, expected);
    quint16 crc = 0xFFFF;
    for (char b : qAsConst(input)) {
        crc = DeviceSysexReader::crcStep(crc, quint8(b));
    }
    QCOMPARE(int(crc), expected);
}

void TestSimulatedVantelo::readsAWellFormedMessage()
{
    DeviceSysexReader reader;
    QVERIFY2(reader.read(settingsMessage(goodDecoded())), qPrintable(reader.error()));
    QCOMPARE(reader.packetStart(), 17);
    QCOMPARE(int(reader.type()), 9);
    QCOMPARE(reader.blocks(), QList<QByteArray>({ infoBlock, settingsImage }));
}

void TestSimulatedVantelo::refusesMalformedMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("error");
    const QByteArray good = settingsMessage(goodDecoded());

    QByteArray settingsBitFlipped = goodDecoded();
    // Decoded index 6 + 7 + 4 + 3 = 20; the expected error puts it in block 1, the settings image,
    // so only that block's CRC can catch the flip.
    settingsBitFlipped[6 + 7 + 4 + 3] = char(settingsBitFlipped.at(6 + 7 + 4 + 3) ^ 0x01);
    QTest::newRow("settings byte changed") << settingsMessage(settingsBitFlipped) << "CRC of block 1 does not match";
    QByteArray typeChanged = goodDecoded();
    // The good packet's type is 9 and sits in decoded byte 1, which the preamble CRC must cover.
    typeChanged[1] = 8;
    QTest::newRow("type changed") << settingsMessage(typeChanged) << "preamble CRC does not match";
    QByteArray wrongHeader = good;
    wrongHeader[3] = 0x56;
    QTest::newRow("other maker") << wrongHeader << "not the device's header";
    QByteArray highBit = good;
    highBit[20] = char(highBit.at(20) | 0x80);
    QTest::newRow("packed byte with bit 7") << highBit << "packed byte with bit 7 set";
    QTest::newRow("no F7") << good.left(good.size() - 1) << "no F7 at the end";
    // Removing the F7 and the last eight packed bytes, then putting the F7 back, still leaves
    // whole groups, so the reader gets as far as block 1's length.
    QTest::newRow("last group missing") << good.left(good.size() - 9) + QByteArray(1, '\xF7')
                                        << "message ends inside the tail of block 1";
    // Removing only two packed bytes leaves a partial group.
    QTest::newRow("group cut short") << good.left(good.size() - 3) + QByteArray(1, '\xF7')
                                     << "packet is not a whole number of groups";
    QTest::newRow("padding not zero") << settingsMessage(goodDecoded() + QByteArray(1, '\x05'))
                                      << "padding is not zero";
}

void TestSimulatedVantelo::refusesMalformedMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, error);
    DeviceSysexReader reader;
    QVERIFY(!reader.read(message));
    QCOMPARE(reader.error(), error);
}

QTEST_MAIN(TestSimulatedVantelo)
#include "tst_simulatedvantelo.moc"
