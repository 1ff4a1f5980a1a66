/*
 * Checks the encoder that builds outgoing sysex messages in one shared buffer. It covers the CRC
 * step, the seven-bit packing, the stored firmware query, settings and preset-image messages, and
 * the cut when a message outgrows the buffer. A message starts with midi_sx_header(); bytes then
 * pass through midi_sx_encode_char() in groups of seven, and midi_sx_flush() completes the last
 * group. The send functions also write the global standalone_info block, which outlives each
 * message, so init() clears it. Sent messages are read back with SysexWire::readPacket, whose CRC
 * is checked against the same vectors as the encoder's.
 */
#include "devicemanager.h"
#include "sysexencoder.h"
#include "sysexwire.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

using SysexWire::fromHex;
using SysexWire::toHex;

namespace {

// Seventeen bytes: F0, the five identification bytes and eleven zeros.
const QString header = QStringLiteral("F0 00 01 55 7A 14 00 00 00 00 00 00 00 00 00 00 00");

QByteArray outputMessage()
{
    // Copies the shared buffer, which the next send overwrites.
    return QByteArray(midi_sx_buffer(), midi_sx_length());
}

// Records of bytes spread over the whole range, 0x80 and above included.
QByteArray records(int count)
{
    // Fixed seed: the same count always gives the same bytes, and a shorter image's bytes are the
    // start of a longer one's.
    QRandomGenerator generator(191);
    QByteArray bytes(count * sx_preset_record_size, '\0');
    for (char &b : bytes) {
        b = char(generator.bounded(256));
    }
    return bytes;
}

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

class TestSysexEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The info block carries from message to message: every test starts from the state
    // after program start.
    void init()
    {
        std::memset(standalone_info, 0, sizeof standalone_info);
    }

    void crcVectors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("expected");
        // The value starts at 0xFFFF and each byte is folded in by crc16_step.
        QTest::newRow("0x80 enters sign-extended") << fromHex("80") << 0x9E88;
        QTest::newRow("0xFF enters sign-extended") << fromHex("FF") << 0x11F0;
        // 0x29B1 is the well-known check value of CRC-16/CCITT-FALSE. These bytes are all below
        // 0x80, so sign extension leaves them alone.
        QTest::newRow("ASCII 123456789") << QByteArray("123456789") << 0x29B1;
        QTest::newRow("four zero bytes") << fromHex("00 00 00 00") << 0x84C0;
        // These values reappear packed in the messages below: type 9, length 11 and CRC 0xAB3A
        // form the preamble of every settings and image message.
        QTest::newRow("type 9, length 11") << fromHex("00 09 00 0B") << 0xAB3A;
        QTest::newRow("next_length 195") << fromHex("00 C3") << 0x1AD0;
        QTest::newRow("one-preset info block and next_length") << fromHex("00 00 00 00 00 01 00 00 C3") << 0x6919;
    }
    void crcVectors()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, expected);
        uint16_t value = 0xFFFF;
        for (char b : input) {
            value = crc16_step(value, static_cast<unsigned char>(b));
        }
        QCOMPARE(int(value), expected);
        // The tests' own reader must agree, or it could not check the encoder.
        QCOMPARE(int(SysexWire::crc16(input)), expected);
    }

    void sevenBitPacking_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QByteArray>("wire");
        // Seven decoded bytes go out as their low seven bits, followed by one byte that gathers
        // their high bits, with byte k's high bit in bit k. Here 0x84 at index 4 and 0xC0 at index
        // 5 give 0x10 | 0x20 = 0x30.
        QTest::newRow("preamble of the firmware query")
            << fromHex("00 00 00 00 84 C0 00") << fromHex("00 00 00 00 04 40 00 30");
        QTest::newRow("high bit of the first byte is bit 0")
            << fromHex("80 01 02 03 04 05 06") << fromHex("00 01 02 03 04 05 06 01");
        QTest::newRow("high bit of the seventh byte is bit 6")
            << fromHex("00 00 00 00 00 00 FF") << fromHex("00 00 00 00 00 00 7F 40");
        QTest::newRow("old group bits do not leak into the next group")
            << fromHex("FF FF FF FF FF FF FF 01") << fromHex("7F 7F 7F 7F 7F 7F 7F 7F 01 00 00 00 00 00 00 00");
        QTest::newRow("short last group is completed with zeros")
            << fromHex("81 7F") << fromHex("01 7F 00 00 00 00 00 01");
        QTest::newRow("nothing to flush") << QByteArray() << QByteArray();
    }
    void sevenBitPacking()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(QByteArray, wire);
        // A fresh header and group are started before encoding. The packed bytes are compared
        // after the header, whose size equals the 17 bytes of header.
        midi_sx_header();
        midi_chunk_init();
        for (char b : decoded) {
            midi_sx_encode_char(static_cast<unsigned char>(b));
        }
        midi_sx_flush();
        QCOMPARE(toHex(outputMessage().mid(midi_sx_header_size)), toHex(wire));
    }

    void headerStartsEveryMessageAfresh()
    {
        midi_sx_header();
        // The second header must not add to the first message: what remains is the header alone.
        midi_sx_close();
        midi_sx_header();
        QCOMPARE(toHex(outputMessage()), toHex(fromHex(header)));
    }

    void firmwareQueryIsStoredWhole()
    {
        // 57 bytes lead up to the 01 at the packet's offset. Then come one group holding the
        // all-zero preamble with its CRC 0x84C0 (see the packing vectors) and F7.
        const QByteArray expected = fromHex(QStringLiteral("F0 00 01 55 7A 14") + QStringLiteral(" 00").repeated(51)
                                            + QStringLiteral(" 01 00 00 00 00 04 40 00 30 F7"));
        const QByteArray stored(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length);
        QCOMPARE(toHex(stored), toHex(expected));

        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(stored, 57, &packet));
        QCOMPARE(int(packet.type), 0);
        QCOMPARE(int(packet.length), 0);
        QCOMPARE(int(packet.crc), 0x84C0);
        QVERIFY(packet.preambleCrcGood);
        QVERIFY(packet.blocks.isEmpty());
        // Six preamble bytes fill a seven-byte group with one byte to spare.
        QCOMPARE(packet.paddingBytes, 1);
    }

    void imageWithoutRecords()
    {
        send_standalone_image(nullptr, 0);
        // The 01, then the packed preamble 00 09 00 0B AB 3A, where 0xAB gives up its high bit as
        // group byte 0x10. After that come the info block, its next_length and its CRC, padded to
        // whole groups: 17 + 1 + 3 × 8 + 1 = 43 bytes.
        const QByteArray expected = fromHex(header
                                            + QStringLiteral(" 01"
                                                             " 00 09 00 0B 2B 3A 00 10"
                                                             " 00 00 00 00 00 00 00 00"
                                                             " 00 18 72 00 00 00 00 00"
                                                             " F7"));
        QCOMPARE(toHex(outputMessage()), toHex(expected));
    }

    // The settings sender leaves info byte 5 as the preset image before it left it, and the
    // device receives that preset count with the settings: only the second and third groups
    // (info block and its tail) change.
    void settingsMessage_data()
    {
        QTest::addColumn<int>("imageRecordsBefore");
        QTest::addColumn<QString>("infoGroups");
        QTest::newRow("first message after start") << -1 << "02 00 00 00 00 00 00 00 13 35 06 00 01 00 00 06";
        QTest::newRow("after a one-record image") << 1 << "02 00 00 00 01 00 00 00 13 43 32 00 01 00 00 02";
    }
    void settingsMessage()
    {
        QFETCH(int, imageRecordsBefore);
        QFETCH(QString, infoGroups);
        if (imageRecordsBefore >= 0) {
            const QByteArray image = records(imageRecordsBefore);
            // Only the records' count matters to the settings message; their bytes are random.
            send_standalone_image(bytesOf(image), imageRecordsBefore);
        }
        const QByteArray settings = fromHex("00 01 00 00 32 05 0A 00 00 00 00 05 03 01 00");
        // The packed preamble, the info groups and the settings fill six groups: 17 + 1 + 6 × 8 +
        // 1 = 67 bytes.
        send_standalone_settings(bytesOf(settings), settings.size());
        const QByteArray expected = fromHex(header + " 01 00 09 00 0B 2B 3A 00 10 " + infoGroups
                                            + QStringLiteral(" 32 05 0A 00 00 00 00 00"
                                                             " 05 03 01 00 00 00 09 00"
                                                             " 29 00 00 00 00 00 00 00"
                                                             " F7"));
        QCOMPARE(toHex(outputMessage()), toHex(expected));
    }

    void presetImageLayout_data()
    {
        QTest::addColumn<int>("presets");
        QTest::addColumn<int>("length");
        // Decoded, an image is 17 bytes (six of preamble, the seven-byte info block, next_length
        // and CRC) plus 195 per record (191 record bytes, next_length, CRC). On the wire that is
        // 17 header bytes, the 01, eight bytes per started group of seven, and F7. One record: 212
        // decoded bytes fill 31 groups, so 17 + 1 + 248 + 1 = 267.
        QTest::newRow("no record") << 0 << 43;
        QTest::newRow("one record") << 1 << 267;
        QTest::newRow("two records") << 2 << 491;
        QTest::newRow("a full setlist") << 64 << 14307;
        // 224 records: 43,697 decoded bytes fill 6,243 groups, giving 49,963 bytes. One more
        // record no longer fits (see messagePastTheBufferIsCut).
        QTest::newRow("largest image that fits") << 224 << 49963;
    }
    void presetImageLayout()
    {
        QFETCH(int, presets);
        QFETCH(int, length);
        const QByteArray image = records(presets);
        send_standalone_image(bytesOf(image), presets);

        const QByteArray sent = outputMessage();
        QCOMPARE(sent.size(), length);
        QVERIFY(!midi_sx_overflowed());
        QCOMPARE(toHex(sent.left(midi_sx_header_size)), toHex(fromHex(header)));

        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(sent, midi_sx_header_size, &packet));
        QCOMPARE(int(packet.type), 9);
        QCOMPARE(int(packet.length), 11);
        QVERIFY(packet.preambleCrcGood);
        QCOMPARE(packet.blocks.size(), presets + 1);
        // The first block is the info block: five zero bytes, the preset count, then a zero.
        QCOMPARE(toHex(packet.blocks.at(0).data), toHex(fromHex("00 00 00 00 00") + char(presets) + '\0'));
        for (int i = 0; i <= presets; ++i) {
            const SysexWire::Block &block = packet.blocks.at(i);
            QVERIFY2(block.crcGood, qPrintable(QStringLiteral("block %1").arg(i)));
            // Each block's next_length gives the size of the block after it, 191 record bytes plus
            // four; the last block gives 0.
            QCOMPARE(int(block.nextLength), i < presets ? 195 : 0);
            if (i > 0) {
                QCOMPARE(block.data, image.mid((i - 1) * sx_preset_record_size, sx_preset_record_size));
            }
        }
    }

    void imageSenderWritesItsInfoBytes()
    {
        // 0xEE marks all six bytes, so the test sees which ones the sender writes.
        std::memset(standalone_info, 0xEE, 6);
        const QByteArray image = records(257);
        send_standalone_image(bytesOf(image), 257);
        // The count is kept in one byte, so 257 records are stored as 1, the low byte of 257.
        QCOMPARE(toHex(QByteArray(reinterpret_cast<const char *>(standalone_info), 6)),
                 toHex(fromHex("00 00 00 00 00 01")));
        send_standalone_image(nullptr, 0);
        QCOMPARE(int(standalone_info[standalone_info_presets]), 0);
        // Info byte 6 belongs to no sender and keeps its value.
        standalone_info[6] = 0x5A;
        send_standalone_image(nullptr, 0);
        QCOMPARE(int(standalone_info[6]), 0x5A);
    }

    void messagePastTheBufferIsCut()
    {
        const QByteArray image = records(225);
        send_standalone_image(bytesOf(image), 225);
        // The cut message stops one byte short of the buffer's size, and the overflow flag records
        // the cut.
        QCOMPARE(midi_sx_length(), midi_sx_buffer_size - 1);
        QVERIFY(midi_sx_overflowed());
        // The next message starts whole again.
        send_standalone_image(nullptr, 0);
        QVERIFY(!midi_sx_overflowed());
        // 43 bytes is the whole empty image, as in imageWithoutRecords.
        QCOMPARE(midi_sx_length(), 43);
    }

    void deviceManagerHandsOnWholeMessages()
    {
        DeviceManager manager;
        QList<QByteArray> sent;
        connect(&manager, &DeviceManager::sigSysex, this,
                [&sent](char *sysex, int len) { sent.append(QByteArray(sysex, len)); });

        const QByteArray settings = fromHex("00 01 00 00 32 05 0A 00 00 00 00 05 03 01 00");
        QByteArray settingsCopy = settings;
        manager.slot_sendSettings(reinterpret_cast<unsigned char *>(settingsCopy.data()));
        QByteArray image = records(224);
        manager.slot_sendPresets(reinterpret_cast<unsigned char *>(image.data()), 224);
        QCOMPARE(sent.size(), 2);
        // 67 bytes is the settings message. 49,963 is the largest image, and its final F7 shows it
        // was not cut.
        QCOMPARE(sent.at(0).size(), 67);
        QCOMPARE(sent.at(1).size(), 49963);
        QCOMPARE(quint8(sent.at(1).back()), quint8(0xF7));
    }

    void deviceManagerRefusesACutMessage()
    {
        DeviceManager manager;
        int emitted = 0;
        connect(&manager, &DeviceManager::sigSysex, this, [&emitted](char *, int) { ++emitted; });
        QByteArray image = records(225);
        // The refusal must be logged with a text containing "does not fit", or the test fails.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("does not fit")));
        manager.slot_sendPresets(reinterpret_cast<unsigned char *>(image.data()), 225);
        QCOMPARE(emitted, 0);
    }
};

QTEST_MAIN(TestSysexEncoder)
#include "tst_sysexencoder.moc"
