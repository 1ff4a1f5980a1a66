/*
 * Drives the SysEx receive core one byte at a time through sx_process, then reads back what it
 * stored through fw_status_get, the debug buffer and the parser's globals. Messages come from the
 * SysexWire helpers: recorded fixtures, packets built from a type and blocks, and copies with one
 * byte flipped. This lets intact, damaged and foreign inputs be checked against one known-good
 * firmware-status stream. The receiver's state is global, so init resets it before every test. The
 * completion value stays set until sysex_completion_flag_clear, so tests read it only after a
 * whole stream has been fed.
 */
#include "sysexencoder.h"
#include "sysexreceiver.h"
#include "sysexwire.h"

#include <QFile>
#include <QtTest>

#include <cstring>

using SysexWire::fixture;
using SysexWire::flipped;
using SysexWire::fromHex;
using SysexWire::statusBlock;

namespace {

// Identification bytes that follow F0 in every message the helpers build; the "other
// identification" row changes one of them and expects the message to be ignored.
const QByteArray coreId = fromHex("00 1B 48 7A 01 00");

// Takes the packet in decoded form so tests can corrupt a CRC byte with flipped before it is
// wrapped for the wire.
QByteArray coreMessage(const QByteArray &decoded)
{
    return SysexWire::message(coreId, 7, decoded);
}

// decodedPacket adds the CRCs, so the result is well-formed unless a test alters it afterwards.
QByteArray coreMessage(quint16 type, const QList<QByteArray> &blocks)
{
    return coreMessage(SysexWire::decodedPacket(type, blocks));
}

// Delivers bytes singly, as a MIDI input would; the quint8 cast keeps bytes above 0x7F from
// becoming negative.
void feed(const QByteArray &bytes)
{
    for (char b : bytes) {
        sx_process(quint8(b));
    }
}

// The sentinel defaults show whether fw_status_get wrote each output at all.
struct Received {
    int completion = -1;
    int build = -1;
    int status = -1;
    QByteArray version = "unchanged";
};

Received received()
{
    Received r;
    // Pre-filled so that a call which copies no version leaves "unchanged" in place;
    // completesNothing relies on this.
    char version[fw_status_version_size] = "unchanged";
    // The return value is the completed message type: 0 when nothing completed, otherwise a type
    // such as 5 or 12.
    r.completion = fw_status_get(&r.build, &r.status, version);
    r.version = QByteArray(version);
    return r;
}

QByteArray debugText()
{
    return QByteArray(reinterpret_cast<const char *>(get_sysex_debug()));
}

} // namespace

class TestSysexReceiver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The receive core's state lives for the program: every test starts from a fresh one.
    void init()
    {
        sx_init();
        sysex_completion_flag_clear();
        // Clearing fw_status and sysex_data gives the sentinel and terminator checks known
        // starting bytes.
        fw_status = FW_STATUS();
        std::memset(sysex_data, 0, sizeof sysex_data);
    }

    void firmwareStatus()
    {
        feed(fixture("core_fw_status_28.syx"));
        const Received r = received();
        // Type 5 is the firmware status; the fixture carries build 28, status 0 (no bad letter)
        // and version "28", and the parser must end back in idle.
        QCOMPARE(r.completion, 5);
        QCOMPARE(r.build, 28);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.version, QByteArray("28"));
        QCOMPARE(int(core_sx_state), int(core_sx_idle));
    }

    void statusLetters_data()
    {
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<int>("status");
        // The expected status is the 1-based position of the first upper-case B, or 0 when there
        // is none; "GG\0\0" passes an explicit length so both NUL bytes stay in the array.
        QTest::newRow("intact") << QByteArray("GG\0\0", 4) << 0;
        QTest::newRow("first") << QByteArray("BGGG") << 1;
        QTest::newRow("second") << QByteArray("GBGG") << 2;
        QTest::newRow("first of two") << QByteArray("GGBB") << 3;
        QTest::newRow("fourth") << QByteArray("GGGB") << 4;
        QTest::newRow("case-sensitive") << QByteArray("bGBG") << 3;
    }
    void statusLetters()
    {
        QFETCH(QByteArray, letters);
        QFETCH(int, status);
        // Build 0x0102 uses both bytes, so reading them in the wrong order would give 0x0201 and
        // fail.
        feed(coreMessage(5, {statusBlock(0x0102, letters.constData(), "v")}));
        const Received r = received();
        QCOMPARE(r.completion, 5);
        QCOMPARE(r.build, 0x0102);
        QCOMPARE(r.status, status);
    }

    void versionKeepsAtMost19Characters()
    {
        feed(coreMessage(5, {statusBlock(1, "GG\0\0", "0123456789abcdefghijklmnop")}));
        // Of the 26 characters sent, 19 plus the terminator are kept and the other 7 are dropped.
        QCOMPARE(received().version, QByteArray("0123456789abcdefghi"));
    }

    void debugMessage()
    {
        feed(fixture("core_debug_message.syx"));
        // Type 12 is the debug message; its block text is what get_sysex_debug returns.
        QCOMPARE(received().completion, 12);
        QCOMPARE(debugText(), QByteArray("pedal calibrated"));
        // A shorter message leaves nothing of the longer one behind.
        feed(coreMessage(12, {QByteArray("ok")}));
        QCOMPARE(debugText(), QByteArray("ok"));
    }

    void debugMessageCompletesEvenWithABadCrc()
    {
        const QByteArray decoded = SysexWire::decodedPacket(12, {QByteArray("late")});
        // Flipping the final byte breaks the block CRC, yet the debug message still completes,
        // unlike a status message in completesNothing.
        feed(coreMessage(flipped(decoded, decoded.size() - 1)));
        QCOMPARE(received().completion, 12);
        QCOMPARE(int(core_sx_state), int(core_sx_idle));
    }

    void completesNothing_data()
    {
        QTest::addColumn<QByteArray>("message");
        // One valid status block reused by several rows, so each row fails for a single reason.
        const QByteArray status = statusBlock(28, "GG\0\0", QByteArray("28") + '\0');
        const QByteArray decoded = SysexWire::decodedPacket(5, {status});
        QTest::newRow("device reply with the query's header") << fixture("fw_status_28.syx");
        QTest::newRow("message built by the encoder") << [] {
            const QByteArray settings(15, '\x02');
            send_standalone_settings(reinterpret_cast<const unsigned char *>(settings.constData()), settings.size());
            return QByteArray(midi_sx_buffer(), midi_sx_length());
        }();
        // Byte 5 is the low byte of the preamble CRC, which follows the 4 preamble bytes high byte
        // first.
        QTest::newRow("bad preamble crc") << coreMessage(flipped(decoded, 5));
        QTest::newRow("bad block crc") << coreMessage(flipped(decoded, decoded.size() - 1));
        QTest::newRow("type with an empty entry") << coreMessage(3, {status});
        QTest::newRow("type 13") << coreMessage(13, {status});
        QTest::newRow("type FFFF") << coreMessage(0xFFFF, {status});
        QTest::newRow("type 6 has no buffer") << coreMessage(6, {status});
        QTest::newRow("type 7 without block") << coreMessage(7, {});
        const QByteArray preamble = fromHex("00 05 00 02");
        const quint16 preambleCrc = SysexWire::crc16(preamble);
        // The preamble carries a length field of 2 with a correct CRC, so only the length check
        // can reject it.
        QTest::newRow("length field below 4")
            << coreMessage(preamble + char(preambleCrc >> 8) + char(preambleCrc & 0xFF) + status);
        const QByteArray whole = fixture("core_fw_status_28.syx");
        // A note-on status byte in the middle of the message must abort it, even though every
        // other byte is intact.
        QTest::newRow("MIDI status byte inside") << whole.left(20) + fromHex("90 3C 40") + whole.mid(20);
        // With its last 9 bytes cut off, the message never finishes.
        QTest::newRow("cut before the last tail") << whole.left(whole.size() - 9);
        QTest::newRow("other identification") << flipped(whole, 2);
    }
    void completesNothing()
    {
        QFETCH(QByteArray, message);
        feed(message);
        QCOMPARE(received().completion, 0);
        QCOMPARE(received().version, QByteArray("unchanged"));
    }

    void nextMessageIsTakenAfterAnIgnoredOne()
    {
        // The ignored type-3 message stops in core_sx_header without its last byte; the F0 of the
        // next message must still restart the parser.
        feed(coreMessage(3, {QByteArray("x")}).chopped(1));
        QCOMPARE(int(core_sx_state), int(core_sx_header));
        feed(fixture("core_fw_status_28.syx"));
        QCOMPARE(received().completion, 5);
    }

    void packetEndsInPacketSearch()
    {
        // Whether the packet had two blocks or none, withholding the final byte leaves the parser
        // waiting for another packet.
        feed(coreMessage(7, {QByteArray("abc"), QByteArray("def")}).chopped(1));
        QCOMPARE(int(core_sx_state), int(core_sx_packet_search));
        feed(coreMessage(6, {}).chopped(1));
        QCOMPARE(int(core_sx_state), int(core_sx_packet_search));
    }

    // Blocks longer than the 200-byte buffer: the rest is dropped, the CRC still decides.
    void blockLongerThanTheBuffer_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("completion");
        // Padding of 250 bytes pushes the block past the buffer, while build, letters and version
        // stay in the part that is kept.
        QByteArray longStatus = statusBlock(0x0203, "GGGB", QByteArray("long") + '\0');
        longStatus.append(QByteArray(250, 'z'));
        QTest::newRow("status") << coreMessage(5, {longStatus}) << 5;
        const QByteArray decoded = SysexWire::decodedPacket(5, {longStatus});
        // The same overlong block with a broken CRC: truncation must not hide the CRC failure.
        QTest::newRow("status with a bad crc") << coreMessage(flipped(decoded, decoded.size() - 1)) << 0;
        // The 300 bytes of debug text are cut to the first 200.
        QTest::newRow("debug message") << coreMessage(12, {QByteArray(300, 'd')}) << 12;
    }
    void blockLongerThanTheBuffer()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, completion);
        feed(message);
        QCOMPARE(received().completion, completion);
        // The byte past the data area stays zero and the write index never passes sysex_data_size,
        // so an overlong block writes nothing beyond the buffer.
        QCOMPARE(int(sysex_data[sysex_data_size]), 0);
        QVERIFY(packet_data_info.index <= sysex_data_size);
        if (completion == 5) {
            QCOMPARE(received().build, 0x0203);
            // "GGGB" puts the first B at position 4.
            QCOMPARE(received().status, 4);
            QCOMPARE(received().version, QByteArray("long"));
        }
        if (completion == 12) {
            QCOMPARE(debugText(), QByteArray(200, 'd'));
        }
    }

    // The receiver keeps its own CRC: encoding a message between two received bytes does
    // not disturb the running check.
    void encodingWhileReceiving()
    {
        const QByteArray message = fixture("core_fw_status_28.syx");
        // After 25 bytes the packet is half received, so the running CRC is mid-way when the
        // encoder runs.
        feed(message.left(25));
        send_standalone_image(nullptr, 0);
        feed(message.mid(25));
        QCOMPARE(received().completion, 5);
    }

    void completionIsKeptUntilCleared()
    {
        QCOMPARE(received().completion, 0);
        // No message has arrived since init, so nothing is reported and build keeps its sentinel.
        QCOMPARE(received().build, -1);
        feed(fixture("core_fw_status_28.syx"));
        // A device reply that completes nothing must not overwrite the earlier 5.
        feed(fixture("fw_status_28.syx"));
        QCOMPARE(received().completion, 5);
        sysex_completion_flag_clear();
        QCOMPARE(received().completion, 0);
    }

    // Bytes come from outside: damaged and random streams must keep every buffer bounded.
    // Bounded and deterministic; the fuzz targets (scripts/fuzz.sh) go further under the sanitizers.
    void damagedAndRandomStreams()
    {
        // Seeds for damage: the two fixtures and a debug message whose first block overflows the
        // buffer.
        const QList<QByteArray> seeds = {fixture("core_fw_status_28.syx"), fixture("core_debug_message.syx"),
                                         coreMessage(12, {QByteArray(260, 'q'), QByteArray("tail")})};
        int completions = 0;
        auto check = [&completions](const QByteArray &stream) {
            sysex_completion_flag_clear();
            feed(stream);
            // These bounds must hold after any stream: state within the enum, terminator intact,
            // write index and decode cursors in range, and version terminated.
            QVERIFY(int(core_sx_state) <= int(core_sx_data));
            QCOMPARE(int(sysex_data[sysex_data_size]), 0);
            QVERIFY(packet_data_info.index <= sysex_data_size);
            QVERIFY(core_sx_decode.put <= 8 && core_sx_decode.get < 7);
            QVERIFY(strnlen(fw_status.version, fw_status_version_size) < size_t(fw_status_version_size));
            // At least one stream must still complete, or the checks would also pass on a receiver
            // that rejected everything.
            completions += sysex_rx_completion_type != 0 ? 1 : 0;
        };
        // The fixed seed 4711 gives the same 2000 variants on every run.
        for (const QByteArray &variant : SysexWire::damagedVariants(seeds, 4711, 2000)) {
            check(variant);
        }
        // The random messages start with F0 and the core identification so that they reach the
        // parser's deeper states.
        for (const QByteArray &stream : SysexWire::randomMessages(fromHex("F0") + coreId, 4711, 2000, 300)) {
            check(stream);
        }
        QVERIFY(completions > 0);
    }
};

QTEST_MAIN(TestSysexReceiver)
#include "tst_sysexreceiver.moc"
