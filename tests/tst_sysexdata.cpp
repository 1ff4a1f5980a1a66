/*
 * Checks that SysexData decodes firmware status replies and refuses everything else. Replies are
 * built through SysexWire: a decoded packet of a type and its blocks is packed into a message that
 * carries the query identification, with the packet at byte 57. Every case goes through decode(),
 * which runs process() and then firmwareStatus() on one SysexData, so both steps are exercised
 * together. Fixture replies are also read through replyWindow(), which mirrors the byte window the
 * device link compares, so decoder and link are checked on the same bytes. Refused messages are
 * logged, so those cases run inside quietly().
 */
#include "sysexdata.h"
#include "sysexencoder.h"
#include "sysexwire.h"

#include <QFile>
#include <QtTest>

using SysexWire::fixture;
using SysexWire::flipped;
using SysexWire::fromHex;
using SysexWire::statusBlock;

namespace {

// The identification that follows F0 in every reply built here; the "wrong identification" row
// changes byte 3 of the message, which lies inside it.
const QByteArray queryId = fromHex("00 01 55 7A 14");

// The device link's reply window: message bytes 68 to 79, each as "%1 ".
QString replyWindow(const QByteArray &message)
{
    // At most twelve numbers. A message shorter than 80 bytes gives fewer, and one of 68 bytes or
    // fewer gives an empty string. Each byte is printed unsigned, so 0x80 reads as 128, not -128.
    QString text;
    for (int i = 68; i < qMin(80, message.size()); ++i) {
        text += QStringLiteral("%1 ").arg(quint8(message.at(i)));
    }
    return text;
}

// A reply laid out like the firmware query: packet start after the 40 filler bytes.
QByteArray reply(const QByteArray &decoded)
{
    // The "packet start after more filler" row moves this offset from 57 to 70, so the decoder is
    // checked on finding the packet, not just on reading it at 57.
    return SysexWire::message(queryId, 57, decoded);
}

QByteArray reply(quint16 type, const QList<QByteArray> &blocks)
{
    return reply(SysexWire::decodedPacket(type, blocks));
}

// CRC-16 with polynomial 0x1021 and start value 0xFFFF, with each byte entering as its unsigned
// value. The encoder's CRC vectors name bytes of 0x80 and above as entering sign-extended. This
// variant lets a row forge a block CRC that only an unsigned reader would accept.
quint16 crcWithoutSignExtension(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
    }
    return crc;
}

QByteArray encoderSettingsMessage()
{
    // Any 15 bytes will do. The result is a complete message of the encoder's own kind, which the
    // decoder must not take for a status reply.
    const QByteArray settings(15, '\x01');
    send_standalone_settings(reinterpret_cast<const unsigned char *>(settings.constData()), settings.size());
    // The encoder writes into one shared buffer, so the bytes are copied out before a later send
    // can overwrite them.
    return QByteArray(midi_sx_buffer(), midi_sx_length());
}

// Every refused row in statusCases expects exactly these defaults: not valid, build 0, not intact,
// empty version.
struct Status {
    bool valid = false;
    int build = 0;
    bool intact = false;
    QString version;
};

Status decode(const QByteArray &message)
{
    SysexData data(message);
    data.process();
    Status status;
    // firmwareStatus reports through its three out-parameters and returns whether a status was
    // found. Here it always runs after process() on the same object.
    status.valid = data.firmwareStatus(status.build, status.intact, status.version);
    return status;
}

void quietly(const std::function<void()> &run)
{
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    run();
    qInstallMessageHandler(previous);
}

} // namespace

class TestSysexData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firmwareReplies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("version");
        // Each row pairs a captured reply with the twelve numbers the link's window must show, and
        // with the build and version the decoder must report for it.
        QTest::newRow("28") << "fw_status_28.syx"
                            << "28 41 76 60 64 104 71 71 0 0 50 56 " << 28 << "28";
        QTest::newRow("A1") << "fw_status_A1.syx"
                            << "21 43 61 47 90 8 71 71 0 0 65 49 " << 21 << "A1";
        QTest::newRow("A2") << "fw_status_A2.syx"
                            << "23 43 16 14 110 72 71 71 0 0 65 50 " << 23 << "A2";
        QTest::newRow("24") << "fw_status_24.syx"
                            << "24 43 60 50 48 8 71 71 0 0 50 52 " << 24 << "24";
        QTest::newRow("25") << "fw_status_25.syx"
                            << "25 43 112 73 110 72 71 71 0 0 50 53 " << 25 << "25";
        QTest::newRow("26") << "fw_status_26.syx"
                            << "26 41 76 51 25 8 71 71 0 0 50 54 " << 26 << "26";
        QTest::newRow("27") << "fw_status_27.syx"
                            << "27 41 76 45 33 40 71 71 0 0 50 55 " << 27 << "27";
    }
    // The decoder and the device link's byte window read the same replies alike.
    void firmwareReplies()
    {
        QFETCH(QString, file);
        QFETCH(QString, window);
        QFETCH(int, build);
        QFETCH(QString, version);
        const QByteArray message = fixture(file);
        // Comparing the window text first pins the fixture's byte layout before the decoder is
        // asked about it.
        QCOMPARE(replyWindow(message), window);
        const Status status = decode(message);
        QVERIFY(status.valid);
        QCOMPARE(status.build, build);
        QVERIFY(status.intact);
        QCOMPARE(status.version, version);
    }

    void statusCases_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<QString>("version");
        // Build, four flag bytes, then version bytes. The version here carries its own 00, so its
        // text stops before it.
        const QByteArray status = statusBlock(0x1234, "GG\0\0", QByteArray("2.8\0", 4));
        QTest::newRow("one block") << reply(5, {status}) << true << 0x1234 << true << "2.8";
        // Only the first status block is reported; the second block's build, flags and version are
        // ignored.
        QTest::newRow("two blocks: the first one counts")
            << reply(5, {status, statusBlock(7, "BBBB", "other")}) << true << 0x1234 << true << "2.8";
        QTest::newRow("not intact") << reply(5, {statusBlock(3, "GB\0\0", "3")}) << true << 3 << false << "3";
        QTest::newRow("intact needs both letters")
            << reply(5, {statusBlock(3, "gG\0\0", "3")}) << true << 3 << false << "3";
        QTest::newRow("version ends at the block's end")
            << reply(5, {statusBlock(9, "GG\0\0", "2.8.1")}) << true << 9 << true << "2.8.1";
        QTest::newRow("version ends at its 00")
            << reply(5, {statusBlock(9, "GG\0\0", QByteArray("28\0junk", 7))}) << true << 9 << true << "28";
        // With no version bytes the block is 12 bytes long and still accepted. Cutting one byte
        // off leaves it too short to hold a status, so nothing is reported.
        QTest::newRow("12-byte block: empty version")
            << reply(5, {statusBlock(9, "GG\0\0", "")}) << true << 9 << true << "";
        QTest::newRow("11-byte block: no status")
            << reply(5, {statusBlock(9, "GG\0\0", "").left(11)}) << false << 0 << false << "";
        QTest::newRow("no block") << reply(5, {}) << false << 0 << false << "";
        // Both build bytes have their high bit set, so the build must be read unsigned to come out
        // as 0x80FF. The block's CRC also covers bytes of 0x80 and above.
        QTest::newRow("build with high bits")
            << reply(5, {statusBlock(0x80FF, "GG\0\0", "x")}) << true << 0x80FF << true << "x";
        QTest::newRow("packet start after more filler")
            << SysexWire::message(queryId, 70, SysexWire::decodedPacket(5, {status})) << true << 0x1234 << true
            << "2.8";
        // A reply without its final F7 still decodes.
        QTest::newRow("without closing F7") << reply(5, {status}).chopped(1) << true << 0x1234 << true << "2.8";

        QTest::newRow("message built by the encoder") << encoderSettingsMessage() << false << 0 << false << "";
        QTest::newRow("wrong identification") << flipped(reply(5, {status}), 3) << false << 0 << false << "";
        // Byte 40 lies in the filler before the packet start, and a changed byte there is enough
        // for refusal.
        QTest::newRow("something else before the packet start")
            << flipped(reply(5, {status}), 40) << false << 0 << false << "";
        const QByteArray decoded = SysexWire::decodedPacket(5, {status});
        // Decoded byte 5 is the low byte of the preamble's CRC: four preamble bytes come first,
        // then two CRC bytes.
        QTest::newRow("bad preamble crc") << reply(flipped(decoded, 5)) << false << 0 << false << "";
        // The last decoded byte is the low byte of the final block's CRC.
        QTest::newRow("bad block crc") << reply(flipped(decoded, decoded.size() - 1)) << false << 0 << false << "";
        QByteArray unsignedCrc = SysexWire::decodedPacket(5, {statusBlock(0x80FF, "GG\0\0", "x")});
        // The CRC is recomputed over everything between the six preamble bytes and the two
        // trailing CRC bytes, then written high byte first over the old one. The row expects
        // refusal, so the decoder must accept only the sign-extending CRC.
        const quint16 plain = crcWithoutSignExtension(unsignedCrc.mid(6, unsignedCrc.size() - 8));
        unsignedCrc[unsignedCrc.size() - 2] = char(plain >> 8);
        unsignedCrc[unsignedCrc.size() - 1] = char(plain & 0xFF);
        QTest::newRow("block crc without sign extension") << reply(unsignedCrc) << false << 0 << false << "";
        // A length of 2 cannot hold the block's own tail.
        const QByteArray preamble = fromHex("00 05 00 02");
        // The preamble's own CRC is correct, so only the length field can cause the refusal.
        const quint16 preambleCrc = SysexWire::crc16(preamble);
        QTest::newRow("length field below 4")
            << reply(preamble + char(preambleCrc >> 8) + char(preambleCrc & 0xFF) + status + fromHex("00 00 00 00"))
            << false << 0 << false << "";
        // All the cuts come from the fixture that firmwareReplies decodes whole, so only the
        // missing bytes can cause these refusals.
        const QByteArray whole = fixture("fw_status_28.syx");
        QTest::newRow("cut inside the preamble") << whole.left(62) << false << 0 << false << "";
        QTest::newRow("cut inside the block") << whole.left(76) << false << 0 << false << "";
        QTest::newRow("cut inside the last tail") << whole.left(whole.size() - 9) << false << 0 << false << "";
        QTest::newRow("header only") << whole.left(17) << false << 0 << false << "";
        QTest::newRow("shorter than the identification") << fromHex("F0 00 01") << false << 0 << false << "";
        QTest::newRow("empty") << QByteArray() << false << 0 << false << "";
    }
    void statusCases()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, valid);
        QFETCH(int, build);
        QFETCH(bool, intact);
        QFETCH(QString, version);
        Status status;
        // Refused messages are logged by the decoder. The handler hides that output, so this test
        // needs no ignoreMessage lines.
        quietly([&] { status = decode(message); });
        QCOMPARE(status.valid, valid);
        QCOMPARE(status.build, build);
        QCOMPARE(status.intact, intact);
        QCOMPARE(status.version, version);
    }

    void otherPacketTypesAreLogged_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("type 3") << 3;
        QTest::newRow("debug message") << 12;
        QTest::newRow("command") << 9;
    }
    void otherPacketTypesAreLogged()
    {
        QFETCH(int, type);
        // Both lines must be logged, or the test fails: a dump line starting with "SysexData[" and
        // the unknown-type line naming the type.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^SysexData\\[")));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("slotSysexRx: unknown type[%1]").arg(type)));
        // The block's content is arbitrary. Every status row uses type 5, and any of these other
        // types yields no status.
        QVERIFY(!decode(reply(quint16(type), {QByteArray("pedal calibrated")})).valid);
    }

    void packetBlocks()
    {
        quietly([] {
            const QList<QByteArray> blocks = {QByteArray("first"), fromHex("80 FF 00 7F")};
            SysexData data(reply(9, blocks));
            // packetNext moves to the first packet and reports whether one was found; packetPtr
            // then points at the first block's bytes.
            QVERIFY(data.packetNext());
            QCOMPARE(QByteArray(data.packetPtr(), 5), blocks.at(0));

            SysexData empty(reply(5, {}));
            QVERIFY(empty.packetNext());
            // A packet with no blocks is still found, but it has no block to point at, so
            // packetPtr is null.
            QCOMPARE(empty.packetPtr(), nullptr);

            SysexData encoderMessage(encoderSettingsMessage());
            // The encoder's settings message holds no packet that this reader accepts.
            QVERIFY(!encoderMessage.packetNext());
        });
    }

    // Replies come from outside: damaged and random messages must decode safely. Bounded and
    // deterministic; the fuzz targets (scripts/fuzz.sh) go further under the sanitizers.
    void damagedAndRandomMessages()
    {
        // Three seeds: a status reply, a firmware file, and a reply whose second block is 300
        // bytes long, so damage also reaches long blocks.
        const QList<QByteArray> seeds = {fixture("fw_status_28.syx"), fixture("firmware_28.syx"),
                                         reply(5, {statusBlock(1, "GG\0\0", "1"), QByteArray(300, 'x')})};
        int validCount = 0;
        auto check = [&validCount](const QByteArray &message) {
            const Status status = decode(message);
            // Bounds the reported version by the number of bytes the decoder was given.
            QVERIFY(status.version.size() <= message.size());
            validCount += status.valid ? 1 : 0;
        };
        quietly([&] {
            for (const QByteArray &variant : SysexWire::damagedVariants(seeds, 2024, 2000)) {
                check(variant);
            }
            // F0, the identification and 14 zeros. Random tails start the way a reply does, so
            // they get past the identification check and reach later stages.
            const QByteArray prefix = fromHex("F0") + queryId + QByteArray(14, '\0');
            for (const QByteArray &message : SysexWire::randomMessages(prefix, 2024, 2000, 200)) {
                check(message);
            }
        });
        // The whole seeds decoded, so the damaged ones reached every stage.
        QVERIFY(validCount > 0);
    }
};

QTEST_MAIN(TestSysexData)
#include "tst_sysexdata.moc"
