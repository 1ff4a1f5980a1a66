/*
 * Unit tests for DeviceManager and the C-style SysEx command layer beneath it. Each test drives a
 * slot or a free function, then checks the bytes captured from sigSysex and sigMidiPacket, the
 * info block parsed out of a message, or the files written by the dump functions. init zeroes the
 * global standalone_info array and closes any open download file before it builds a fresh manager,
 * because that global state outlives a single test. The tests cover pad controller decoding,
 * display text, the firmware query and its retry timer, standalone image sending, and C-array and
 * .syx dump output.
 */
#include "devicemanager.h"
#include "standaloneimage.h"
#include "sysexcommands.h"
#include "sysexdump.h"
#include "sysexencoder.h"
#include "sysexwire.h"
#include "treemodel.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

using SysexWire::fixture;
using SysexWire::fromHex;
using SysexWire::toHex;

namespace {

// Hex text of the 17-byte prefix that the standalone command must begin with; standaloneCommand
// appends the rest of the message to it before converting the whole string with fromHex.
const QString header = QStringLiteral("F0 00 01 55 7A 14 00 00 00 00 00 00 00 00 00 00 00");

// Parses the message from offset 17, the length of header, and returns the data of its first
// block. A failed parse or a packet with no blocks gives an empty array, so the hex comparison
// fails visibly instead of indexing an empty list.
QByteArray infoBlockOf(const QByteArray &message)
{
    SysexWire::Packet packet;
    return SysexWire::readPacket(message, 17, &packet) && !packet.blocks.isEmpty() ? packet.blocks.first().data
                                                                                   : QByteArray();
}

// One captured pad report: the 1-based pad number, taken from the index of the signal that fired,
// plus the corner and value that signal carried.
struct Pad {
    int pad;
    int corner;
    int val;
};

} // namespace

class TestDeviceManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceManager> manager;
    // Each message emitted through sigSysex, copied at once into an owned QByteArray.
    QList<QByteArray> sent;
    // Each emitted MidiPacket stored as four bytes in the order length, status, data1, data2, the
    // same layout as the hex rows in padReports.
    QList<QByteArray> packets;
    QTemporaryDir dumps;

    // Returns an empty array when the file cannot be opened, so a dump that was never created
    // compares the same as an empty one.
    QByteArray dumped(const QString &name) const
    {
        QFile file(dumps.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        // The commands read standalone_info, which commandsWriteTheirInfoBytes changes. Zeroing it
        // gives every test the all-zero info bytes that quittingSendsStandaloneThenTether expects.
        std::memset(standalone_info, 0, sizeof standalone_info);
        download_file_close();
        manager = std::make_unique<DeviceManager>();
        sent.clear();
        packets.clear();
        connect(manager.get(), &DeviceManager::sigSysex, this,
                [this](char *sysex, int len) { sent.append(QByteArray(sysex, len)); });
        connect(manager.get(), &DeviceManager::sigMidiPacket, this, [this](MidiPacket *pkt) {
            packets.append(QByteArray(1, char(pkt->length)) + char(pkt->status) + char(pkt->data1) + char(pkt->data2));
        });
    }

    void cleanup()
    {
        download_file_close();
    }

    // A pad of 0 means that no report is expected. Controllers 80 and 39, a note status, channel 2
    // (B1) and a packet whose length byte is 2 must all be ignored.
    void padReports_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<int>("pad");
        QTest::addColumn<int>("corner");
        QTest::addColumn<int>("val");
        QTest::newRow("controller 45") << fromHex("03 B0 2D 64") << 1 << 1 << 100;
        QTest::newRow("controller 40") << fromHex("03 B0 28 00") << 6 << 0 << 0;
        QTest::newRow("controller 51") << fromHex("03 B0 33 7F") << 7 << 3 << 127;
        QTest::newRow("controller 72") << fromHex("03 B0 48 05") << 10 << 0 << 5;
        QTest::newRow("controller 79") << fromHex("03 B0 4F 01") << 5 << 3 << 1;
        QTest::newRow("controller 80") << fromHex("03 B0 50 01") << 0 << 0 << 0;
        QTest::newRow("controller 39") << fromHex("03 B0 27 01") << 0 << 0 << 0;
        QTest::newRow("note message") << fromHex("03 90 2D 64") << 0 << 0 << 0;
        QTest::newRow("other channel") << fromHex("03 B1 2D 64") << 0 << 0 << 0;
        QTest::newRow("short packet") << fromHex("02 B0 2D 64") << 0 << 0 << 0;
    }
    void padReports()
    {
        QFETCH(QByteArray, packet);
        QFETCH(int, pad);
        QFETCH(int, corner);
        QFETCH(int, val);
        QList<Pad> reports;
        const QList<void (DeviceManager::*)(int, int)> padSignals
            = {&DeviceManager::sigPadCorner1, &DeviceManager::sigPadCorner2, &DeviceManager::sigPadCorner3,
               &DeviceManager::sigPadCorner4, &DeviceManager::sigPadCorner5, &DeviceManager::sigPadCorner6,
               &DeviceManager::sigPadCorner7, &DeviceManager::sigPadCorner8, &DeviceManager::sigPadCorner9,
               &DeviceManager::sigPadCorner10};
        // The lambda captures n so that each report names its pad by the index of its signal plus
        // one; controller 45 must arrive on sigPadCorner1.
        for (int n = 0; n < padSignals.size(); ++n) {
            connect(manager.get(), padSignals.at(n), this, [&reports, n](int c, int v) {
                reports.append({n + 1, c, v});
            });
        }
        // Unpacks the four hex bytes into the struct in the same order that packets stores them.
        MidiPacket midi = {quint8(packet.at(0)), quint8(packet.at(1)), quint8(packet.at(2)), quint8(packet.at(3))};
        manager->slotMidiPacket(&midi);
        QCOMPARE(reports.size(), pad ? 1 : 0);
        if (pad) {
            QCOMPARE(reports.at(0).pad, pad);
            QCOMPARE(reports.at(0).corner, corner);
            QCOMPARE(reports.at(0).val, val);
        }
    }

    void padSignatures()
    {
        // The leading "2" is Qt's code for a signal in SIGNAL()-style text. Only pads 1 to 10 give
        // a name; 0 and 11 give null.
        QCOMPARE(QByteArray(manager->sigPadCorner(1)), QByteArray("2sigPadCorner1(int,int)"));
        QCOMPARE(QByteArray(manager->sigPadCorner(10)), QByteArray("2sigPadCorner10(int,int)"));
        QVERIFY(!manager->sigPadCorner(0));
        QVERIFY(!manager->sigPadCorner(11));
        // The text makes a string-based connection.
        QSignalSpy spy(manager.get(), manager->sigPadCorner(2));
        QVERIFY(spy.isValid());
        // Controller 52 must arrive on pad 2 with corner 0 and value 9, matching the single spy
        // entry.
        MidiPacket midi = {3, 0xB0, 52, 9};
        manager->slotMidiPacket(&midi);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0), QVariantList({0, 9}));
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("characters");
        // Text is padded with spaces or cut to exactly four characters. é goes out as its single
        // Latin-1 byte E9.
        QTest::newRow("two characters") << "AB" << fromHex("41 42 20 20");
        QTest::newRow("only four are sent") << "Hello" << QByteArray("Hell");
        QTest::newRow("empty") << "" << QByteArray("    ");
        QTest::newRow("Latin-1") << QString(QChar(0xE9)) << fromHex("E9 20 20 20");
    }
    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, characters);
        manager->slotDisplayStr(text);
        // Exactly four packets must go out, one per character, on controllers 50 to 53.
        QCOMPARE(packets.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(toHex(packets.at(i)), toHex(fromHex("03 B0") + char(50 + i) + characters.at(i)));
        }
    }

    void midiTripleTakesTheLowEightBits()
    {
        // Only the low eight bits of each argument are kept: 0x1B0 becomes B0, 300 becomes 2C (300
        // − 256 = 44), and −1 becomes FF.
        manager->sendMidiTriple(0x1B0, 300, -1);
        QCOMPARE(toHex(packets.value(0)), toHex(fromHex("03 B0 2C FF")));
    }

    void standaloneCommand()
    {
        manager->slotStandalone(1, 0);
        const QByteArray expected = fromHex(header
                                            + " 01"
                                              " 00 09 00 0B 2B 3A 00 10"
                                              " 03 01 00 00 00 00 00 00"
                                              " 00 68 66 00 00 00 00 00"
                                              " F7");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(toHex(sent.at(0)), toHex(expected));
    }

    void commandsWriteTheirInfoBytes()
    {
        // Index 5 of the info array appears as the sixth byte of every info block below (00 04 02
        // 03 00 09 00).
        standalone_info[5] = 9;
        char *out = nullptr;
        int len = 0;
        // The command is built in place: out must point at midi_sx_buffer, and the message is 43
        // bytes long.
        t_device_tether(&out, &len, 0x102, 3);
        QCOMPARE(len, 43);
        QCOMPARE(out, midi_sx_buffer());
        QCOMPARE(toHex(infoBlockOf(QByteArray(out, len))), toHex(fromHex("00 04 02 03 00 09 00")));
        t_device_nav_tether(&out, &len, 1, 1);
        QCOMPARE(toHex(infoBlockOf(QByteArray(out, len))), toHex(fromHex("00 08 01 01 00 09 00")));
        // The state and save bytes alone; the command stays as the last message left it.
        on_off_common(0, 2);
        QCOMPARE(toHex(infoBlockOf(QByteArray(midi_sx_buffer(), midi_sx_length()))),
                 toHex(fromHex("00 08 00 02 00 09 00")));
        // A null argument is accepted and reports the firmware as compatible.
        QCOMPARE(firmware_compatable(nullptr), 1);
    }

    // The order is checked: the first block carries command 03, as in standaloneCommand, and the
    // second carries 04, as in t_device_tether. Both have zero info bytes because init cleared
    // standalone_info.
    void quittingSendsStandaloneThenTether()
    {
        manager->appQuitting();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(toHex(infoBlockOf(sent.at(0))), toHex(fromHex("00 03 01 00 00 00 00")));
        QCOMPARE(toHex(infoBlockOf(sent.at(1))), toHex(fromHex("00 04 00 00 00 00 00")));
    }

    void firmwareQueryLeavesTheOutputBuffer()
    {
        // Fills the shared buffer first, so the test can show that the query is sent from
        // fw_query_syx and leaves that buffer untouched.
        send_standalone_image(nullptr, 0);
        const QByteArray before(midi_sx_buffer(), midi_sx_length());
        manager->slotFwQuery();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0), QByteArray(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length));
        QCOMPARE(QByteArray(midi_sx_buffer(), midi_sx_length()), before);
    }

    // The first wait is 3000 ms. Each timeout sends one query and rearms the timer at 2000 ms.
    // After three queries, the fourth timeout sends nothing and stops the timer.
    void queryRetries()
    {
        QTest::ignoreMessage(QtDebugMsg, "device manager is connected");
        manager->slotConnected();
        QVERIFY(manager->fwQueryTimer->isActive());
        QCOMPARE(manager->fwQueryTimer->interval(), 3000);
        for (int query = 1; query <= 3; ++query) {
            manager->slotFwQueryTimeout();
            QCOMPARE(sent.size(), query);
            QVERIFY(manager->fwQueryTimer->isActive());
            QCOMPARE(manager->fwQueryTimer->interval(), 2000);
        }
        manager->slotFwQueryTimeout();
        QCOMPARE(sent.size(), 3);
        QVERIFY(!manager->fwQueryTimer->isActive());
        QTest::ignoreMessage(QtDebugMsg, "device manager is disconnected");
        manager->slotDisconnected();
    }

    void queryTimerRunsTheRetry()
    {
        manager->slotConnected();
        // A 1 ms interval lets the real timer fire. After one query, two retries remain.
        manager->fwQueryTimer->setInterval(1);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(manager->fwQueryRetries, 2);
    }

    void receivedFirmwareStatus_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("status");
        // Only a status reply emits sigFirmwareStatus, here with version 28, and stops the timer.
        // Any other message, including an empty one, leaves the query timer running so that the
        // device is asked again.
        QTest::newRow("status reply") << fixture("fw_status_28.syx") << true;
        QTest::newRow("message without status") << fixture("core_debug_message.syx") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void receivedFirmwareStatus()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, status);
        QSignalSpy firmware(manager.get(), &DeviceManager::sigFirmwareStatus);
        manager->slotConnected();
        // A debug line with the message size is expected for every received message, even an empty
        // one.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("********** sysex rx *********** [%1]").arg(message.size())));
        manager->slotSysexRx(message);
        QCOMPARE(firmware.count(), status ? 1 : 0);
        QCOMPARE(manager->fwQueryTimer->isActive(), !status);
        if (status) {
            QCOMPARE(firmware.at(0), QVariantList({28, true, QStringLiteral("28")}));
        }
    }

    void standaloneImageGoesOutImageFirst()
    {
        auto tree
            = std::make_unique<TreeModel>(QJsonDocument::fromJson(R"({"slots": {"A": {"Note_Mode": ["x"]}, "B": {}},
                                        "Input_Settings": {"Off_Threshold": [6]}})")
                                              .toVariant());
        StandaloneImage image({}, {});
        image.scan_slots(tree->root(), {"1 A", "2 B"});
        image.scan_input_settings(tree->root());
        // The image goes out first as a 491-byte message, followed by the 67-byte settings
        // message. The settings block must contain Off_Threshold 6.
        manager->updateStandalone(image);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).size(), 491);
        QCOMPARE(sent.at(1).size(), 67);
        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(sent.at(1), 17, &packet));
        QCOMPARE(toHex(packet.blocks.at(1).data), toHex(fromHex("00 00 00 00 00 06 00 00 00 00 00 05 03 01 00")));
        QCOMPARE(int(packet.blocks.at(0).data.at(5)), 2);
    }

    void sourceCodeArrays_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("two bytes") << fromHex("01 02")
                                   << QByteArray("\ncode const unsigned char abc[]={\n/*0000*/\t0x01,0x02\n\t};");
        QTest::newRow("17 bytes take two lines") << QByteArray(17, '\x7F')
                                                 << QByteArray("\ncode const unsigned char abc[]={\n/*0000*/\t")
                + QByteArray("0x7f,").repeated(15) + "0x7f,\n/*0010*/\t0x7f\n\t};";
        QTest::newRow("high bytes as two digits")
            << fromHex("80 FF") << QByteArray("\ncode const unsigned char abc[]={\n/*0000*/\t0x80,0xff\n\t};");
        QTest::newRow("no bytes") << QByteArray() << QByteArray("\ncode const unsigned char abc[]={\n\t};");
    }
    void sourceCodeArrays()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QVERIFY(dump_c_open(dumps.filePath("array.c")));
        write_c("abc", data.constData(), data.size());
        // Closing also clears fd_c, which the next line checks.
        write_c_close();
        QVERIFY(!fd_c);
        QCOMPARE(dumped("array.c"), expected);
    }

    void sourceCodeArraysContinueAfterTheTitle()
    {
        QVERIFY(dump_c_open(dumps.filePath("two.c")));
        write_c_title("two");
        // Each write_c_data call starts a new line whose offset continues the running count: one
        // byte at 0000, then two at 0001. A length of −1 writes nothing.
        write_c_data("\x01", 1);
        write_c_data("\x02\x03", 2);
        write_c_data("\x04", -1);
        write_c_end();
        // Closes the C target as well, leaving fd_c null.
        download_file_close();
        QVERIFY(!fd_c);
        QCOMPARE(dumped("two.c"),
                 QByteArray("\ncode const unsigned char two[]={\n/*0000*/\t0x01,\n/*0001*/\t0x02,0x03\n\t};"));
        // With no target nothing is written, and nothing fails.
        write_c("none", "\x01", 1);
        write_c_close();
    }

    void rawSysexDump()
    {
        QVERIFY(dump_syx_open(dumps.filePath("settings.syx")));
        const QByteArray settings(15, '\0');
        // The settings message is written to the open .syx target, which is then closed. The file
        // must equal what remains in the shared buffer.
        send_standalone_settings(reinterpret_cast<const unsigned char *>(settings.constData()), settings.size());
        QVERIFY(!fd_syx);
        QCOMPARE(dumped("settings.syx"), QByteArray(midi_sx_buffer(), midi_sx_length()));

        // The image builder drops the dump targets first, so it never writes one.
        QVERIFY(dump_syx_open(dumps.filePath("image.syx")));
        QVERIFY(dump_c_open(dumps.filePath("image.c")));
        send_standalone_image(nullptr, 0);
        QVERIFY(!fd_syx && !fd_c);
        QCOMPARE(dumped("image.syx"), QByteArray());
        // Opening fails and returns false when the folder does not exist.
        QVERIFY(!dump_syx_open(dumps.filePath("missing/folder/x.syx")));
    }

    void downloadLeavesTheSettingsMessage()
    {
        const QByteArray image(191, '\x11');
        const QByteArray settings(15, '\x22');
        QVERIFY(dump_syx_open(dumps.filePath("download.syx")));
        // download_start leaves the 67-byte settings message in the buffer, with the count of 1 in
        // info byte 5. Like the image builder, it writes nothing to the open .syx target.
        download_start(0, reinterpret_cast<const unsigned char *>(image.constData()), 1,
                       reinterpret_cast<const unsigned char *>(settings.constData()), settings.size());
        QCOMPARE(midi_sx_length(), 67);
        QCOMPARE(toHex(infoBlockOf(QByteArray(midi_sx_buffer(), midi_sx_length()))),
                 toHex(fromHex("00 02 00 00 00 01 00")));
        QCOMPARE(dumped("download.syx"), QByteArray());
    }
};

QTEST_MAIN(TestDeviceManager)
#include "tst_devicemanager.moc"
