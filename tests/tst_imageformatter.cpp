/*
 * Checks the byte images that ImageFormatter builds from preset maps and from the global settings
 * map, and the sysex it emits for them through its device manager. Each preset becomes a 191-byte
 * record in imageRaw(), which record() reads back. Tests compare those bytes as hex against
 * records laid out by hand in defaultRecord and emptyRecord, patched one field at a time.
 * formatImage takes a set list keyed by position and sends one sysex with a header block and one
 * block per record. formatSettings fills settingsRaw() and sends a two-block packet. init() builds
 * a fresh formatter and captures every sigSysex into sent.
 */
#include "devicerecords.h"
#include "imageformatter.h"
#include "presetinterface.h"
#include "sysexwire.h"

#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

using SysexWire::fromHex;
using SysexWire::toHex;

Q_DECLARE_METATYPE(QVariantMap)

namespace {

// The size of each preset record, both in imageRaw() and in each record block of a sent packet.
constexpr int recordSize = 191;

QVariantMap defaultPreset()
{
    // A fresh PresetInterface's defaultPresetMap, the preset that defaultRecord must match.
    PresetInterface store;
    return store.defaultPresetMap;
}

// Round-trips the map through JSON text, so numbers come back with the types a file read gives.
// The formatter must accept those types as well as the ones a built map holds.
QVariantMap throughJsonFile(const QVariantMap &map)
{
    const QByteArray json = QJsonDocument::fromVariant(map).toJson();
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

// The default preset's record, written out from the record layout by hand.
QByteArray defaultRecord(int index)
{
    // Every byte is zero except the fields the default preset sets; byte 0 holds the record's
    // index.
    QByteArray record(recordSize, '\0');
    record[0] = char(index);
    // The 11 bytes at 67 form the slot a Note destination uses, starting with gain 1.0 as 00 01 00
    // 00.
    record.replace(67, 11, fromHex("00 01 00 00 7F 00 00 00 01 00 00"));
    record.replace(100, 4, "DFLT");
    // Byte 107 is the key safety mode, where 1 is SingleKey as menuCodes shows.
    record[107] = 1;
    // Voice A's nine bytes start at 108 and voice B's at 117. They hold bend range, bank, channel,
    // program-change flag and number, and transpose, in the order recordFields checks.
    record.replace(108, 9, fromHex("00 02 00 00 00 01 01 00 00"));
    record.replace(117, 9, fromHex("00 02 00 00 00 02 01 00 00"));
    const int firstNotes[13] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 60};
    for (int key = 0; key < 13; ++key) {
        // Keys 1 to 13 take five bytes each from 126, a first note then four more. Here those four
        // are FF, the byte that -1 (off) gives.
        record[126 + 5 * key] = char(firstNotes[key]);
        record.replace(127 + 5 * key, 4, fromHex("FF FF FF FF"));
    }
    return record;
}

// A record built from no values at all.
QByteArray emptyRecord(int index)
{
    // An empty map still writes four blanks as the name. Bytes 114 and 123 are set to 1 because a
    // missing program change reads as 0, which sets the enable flag, as the program change 0 row
    // shows.
    QByteArray record(recordSize, '\0');
    record[0] = char(index);
    record.replace(100, 4, "    ");
    record[114] = 1;
    record[123] = 1;
    return record;
}

// Builds one modline's ten keys with fixed sources, table and limits. The offset is set to n, so
// each slot carries its own modline number.
QVariantMap modline(int n, const QString &destination, double gain, int ccNumber = 0)
{
    const QString prefix = QStringLiteral("modline%1_").arg(n);
    return {
        {prefix + "destination", destination},
        {prefix + "source_a", QStringLiteral("Tilt")},
        {prefix + "source_b", QStringLiteral("KeyNum (Inverted)")},
        {prefix + "gain", gain},
        {prefix + "offset", n},
        {prefix + "table", QStringLiteral("Cosine")},
        {prefix + "min", 1},
        {prefix + "max", 120},
        {prefix + "smooth", 0},
        {prefix + "cc_number", ccNumber},
    };
}

// The MODLINE slot that modline() gives for the gain.
QByteArray modlineSlot(int n, const QByteArray &gain)
{
    // The gain comes first, then max 120 (78), min 1, offset n, smooth 0, Tilt as 05, KeyNum
    // (Inverted) as 08 and Cosine as 02. The codes are the positions in menuCodes' lists.
    return gain + fromHex("78 01") + char(n) + fromHex("00 05 08 02");
}

QVariantMap merged(QVariantMap base, const QVariantMap &more)
{
    // Values in more replace those in base under the same key.
    for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
        base.insert(it.key(), it.value());
    }
    return base;
}

} // namespace

class TestImageFormatter : public QObject
{
    Q_OBJECT

    std::unique_ptr<ImageFormatter> formatter;
    QList<QByteArray> sent;

    QByteArray record(int i) const
    {
        // Record i starts at byte 191*i of imageRaw(), so this is only meaningful after
        // formatImage.
        return QByteArray(reinterpret_cast<const char *>(formatter->imageRaw()) + recordSize * i, recordSize);
    }
    QByteArray sentSettings() const
    {
        return QByteArray(reinterpret_cast<const char *>(formatter->settingsRaw()), STANDALONE_SETTINGS::size);
    }
    QByteArray singleRecord(const QVariantMap &preset)
    {
        // Sends the preset as position 0 of a one-record set list.
        formatter->formatImage({{QStringLiteral("0"), preset}});
        return record(0);
    }
    // The nine MODLINE slots and both controller numbers: all that the modline pass writes.
    static QByteArray modlinePart(const QByteArray &record)
    {
        // Bytes 1 to 99 hold the nine 11-byte slots and bytes 104 and 105 the two CC numbers. The
        // name at 100 to 103 and everything from 106 on are left out.
        return record.mid(1, 99) + record.mid(104, 2);
    }

private Q_SLOTS:
    void init()
    {
        formatter = std::make_unique<ImageFormatter>();
        sent.clear();
        // Each sigSysex is copied at once, since the signal passes only a raw pointer and a
        // length.
        connect(&formatter->deviceManager, &DeviceManager::sigSysex, this,
                [this](char *sysex, int len) { sent.append(QByteArray(sysex, len)); });
    }

    void defaultPresetRecord_data()
    {
        QTest::addColumn<QVariantMap>("preset");
        QTest::newRow("as built") << defaultPreset();
        QTest::newRow("as read back from a file") << throughJsonFile(defaultPreset());
    }
    void defaultPresetRecord()
    {
        QFETCH(QVariantMap, preset);
        // Both the built map and its JSON round trip must give the hand-written record.
        QCOMPARE(toHex(singleRecord(preset)), toHex(defaultRecord(0)));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).size(), 267);
    }

    void recordFields_data()
    {
        QTest::addColumn<QVariantMap>("preset");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        // Each row sets one key on an otherwise empty map and names the bytes it must change at
        // that offset of the empty record.
        auto row = [](const char *name, const QString &key, const QVariant &value, int offset, const char *hex) {
            QTest::newRow(name) << QVariantMap {{key, value}} << offset << fromHex(hex);
        };
        row("voice A bend range", "voice_a_bend_range", 2.5, 108, "00 02 80 00");
        row("voice A bank", "voice_a_bank", 5, 112, "05");
        row("voice A channel", "voice_a_channel", 16, 113, "10");
        // A program change takes two bytes, an enable flag and the number; -1 clears the flag and
        // leaves FF.
        row("program change off disables it", "voice_a_programchange", -1, 114, "00 FF");
        row("program change 0 enables it", "voice_a_programchange", 0, 114, "01 00");
        row("program change 127", "voice_a_programchange", 127, 114, "01 7F");
        // Signed values wrap into one byte: -12 is F4.
        row("negative transpose", "voice_a_transpose", -12, 116, "F4");
        row("voice B bend range", "voice_b_bend_range", 12, 117, "00 0C 00 00");
        row("voice B bank", "voice_b_bank", 7, 121, "07");
        row("voice B channel off", "voice_b_channel", 0, 122, "00");
        row("voice B program change off", "voice_b_programchange", -1, 123, "00 FF");
        row("voice B transpose", "voice_b_transpose", 12, 125, "0C");
        // Each display slot keeps one Latin-1 character. An empty string gives a blank (20), and
        // Zed keeps only Z.
        row("display slot 1", "preset_displayname_1", "Q", 100, "51");
        row("only the first character", "preset_displayname_4", "Zed", 103, "5A");
        row("empty display slot", "preset_displayname_2", "", 101, "20");
        row("Latin-1 display character", "preset_displayname_3", QString(QChar(0xE9)), 102, "E9");
        row("key 1 note 1", "key01_note1", 60, 126, "3C");
        // Key k note m sits at 126+5*(k-1)+(m-1), so key 5 note 2 is 126+20+1=147. There 300 wraps
        // to 300-256=44, written 2C.
        row("key 5 note 2", "key05_note2", 300, 147, "2C");
        row("key 7 note 3 off", "key07_note3", -1, 158, "FF");
        row("key 13 note 5", "key13_note5", 127, 190, "7F");
        // This row shows the slot's field order: gain, max, min, offset, smooth, source A, source
        // B, table.
        QTest::newRow("every field of a modline slot") << QVariantMap {{"modline1_destination", "Note"},
                                                                       {"modline1_source_a", "Pressure (Inverted)"},
                                                                       {"modline1_source_b", "Pedal (Inverted)"},
                                                                       {"modline1_gain", -0.5},
                                                                       {"modline1_max", 100},
                                                                       {"modline1_min", 10},
                                                                       {"modline1_offset", -3},
                                                                       {"modline1_smooth", 2},
                                                                       {"modline1_table", "DeadZone"}}
                                                       << 67 << fromHex("FF FF 80 00 64 0A FD 02 04 0A 05");
    }
    void recordFields()
    {
        QFETCH(QVariantMap, preset);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        // Starts from the empty record and overwrites only the expected bytes, so any stray write
        // elsewhere fails the compare.
        QByteArray wanted = emptyRecord(0);
        wanted.replace(offset, expected.size(), expected);
        QCOMPARE(toHex(singleRecord(preset)), toHex(wanted));
    }

    void menuCodes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("code");
        // Source codes are list positions, from Off as 0 to Pedal (Inverted) as 10.
        const QStringList sources = {"Off",
                                     "Velocity",
                                     "Velocity (Inverted)",
                                     "Pressure",
                                     "Pressure (Inverted)",
                                     "Tilt",
                                     "Tilt (Inverted)",
                                     "KeyNum",
                                     "KeyNum (Inverted)",
                                     "Pedal",
                                     "Pedal (Inverted)"};
        for (int code = 0; code < sources.size(); ++code) {
            QTest::addRow("source %s", qPrintable(sources.at(code)))
                << "modline1_source_a" << sources.at(code) << 67 + 8 << code;
        }
        // Source B sits one byte after source A, at slot byte 9.
        QTest::newRow("source B") << "modline1_source_b"
                                  << "Pedal" << 67 + 9 << 9;
        // Matching is case sensitive, and empty or unknown text gives 0, the same code as Off,
        // Linear or Normal.
        QTest::newRow("source in lower case") << "modline1_source_a"
                                              << "velocity" << 67 + 8 << 0;
        QTest::newRow("empty source") << "modline1_source_a"
                                      << "" << 67 + 8 << 0;
        const QStringList tables = {"Linear", "Sine", "Cosine", "Exponential", "Logarithmic", "DeadZone"};
        for (int code = 0; code < tables.size(); ++code) {
            QTest::addRow("table %s", qPrintable(tables.at(code)))
                << "modline1_table" << tables.at(code) << 67 + 10 << code;
        }
        QTest::newRow("unknown table") << "modline1_table"
                                       << "Lin" << 67 + 10 << 0;
        const QStringList noteModes = {"Normal", "Legato", "Toggle", "Hold"};
        for (int code = 0; code < noteModes.size(); ++code) {
            QTest::addRow("note mode %s", qPrintable(noteModes.at(code)))
                << "settings_note_mode" << noteModes.at(code) << 106 << code;
        }
        QTest::newRow("note mode in lower case") << "settings_note_mode"
                                                 << "legato" << 106 << 0;
        QTest::newRow("key safety SingleKey") << "settings_key_safety_mode"
                                              << "SingleKey" << 107 << 1;
        QTest::newRow("key safety MultiKey") << "settings_key_safety_mode"
                                             << "MultiKey" << 107 << 0;
        // Only the exact text SingleKey gives 1; MultiKey and any other text give 0.
        QTest::newRow("key safety with a blank") << "settings_key_safety_mode"
                                                 << "Single Key" << 107 << 0;
    }
    void menuCodes()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, code);
        // A Note destination puts modline 1 in the slot at 67, so its sources land at 75 and 76
        // and its table at 77.
        const QVariantMap preset = {{"modline1_destination", "Note"}, {key, text}};
        QCOMPARE(int(quint8(singleRecord(preset).at(offset))), code);
        if (key.startsWith("modline1_source")) {
            // The static lookups must agree with the byte written into the record.
            QCOMPARE(ImageFormatter::sourceMenuNumber(text), code);
        } else if (key == "modline1_table") {
            QCOMPARE(ImageFormatter::tableMenuNumber(text), code);
        }
    }

    void destinationSlots_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("ctlNum");
        // Each destination has one fixed slot: Channel Pressure 1, Bend 12, CC 23, Poly Aftertouch
        // 56, Note 67. Volume, XFade, Pan, Off and unmatched text write nothing.
        QTest::newRow("Note") << "Note" << 67 << -1;
        QTest::newRow("Bend") << "Bend" << 12 << -1;
        QTest::newRow("CC") << "CC" << 23 << 104;
        QTest::newRow("Channel Pressure") << "Channel Pressure" << 1 << -1;
        QTest::newRow("Poly Aftertouch") << "Poly Aftertouch" << 56 << -1;
        QTest::newRow("Volume") << "Volume" << -1 << -1;
        QTest::newRow("XFade") << "XFade" << -1 << -1;
        QTest::newRow("Pan") << "Pan" << -1 << -1;
        QTest::newRow("Off") << "Off" << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
        QTest::newRow("cc in lower case") << "cc" << -1 << -1;
        QTest::newRow("another text") << "Pitch Bend" << -1 << -1;
    }
    void destinationSlots()
    {
        QFETCH(QString, destination);
        QFETCH(int, slot);
        QFETCH(int, ctlNum);
        QByteArray wanted = emptyRecord(0);
        if (slot >= 0) {
            wanted.replace(slot, 11, modlineSlot(3, fromHex("00 01 00 00")));
        }
        if (ctlNum >= 0) {
            wanted[ctlNum] = 33;
        }
        // Modline 3 carries CC number 33, but only a CC destination copies it into byte 104.
        QCOMPARE(toHex(singleRecord(modline(3, destination, 1.0, 33))), toHex(wanted));
    }

    void ccModlinesFillCc1ThenCc2()
    {
        // Three CC modlines. Modline 2 takes the slot at 23 and CC1 at 104. Modline 4 and then
        // modline 5 each write the slot at 34 and CC2 at 105, so modline 5's values remain.
        QVariantMap preset = merged(modline(2, "CC", 2.0, 20), modline(4, "CC", 4.0, 21));
        preset = merged(preset, modline(5, "CC", 5.0, 22));
        const QByteArray sentRecord = singleRecord(preset);
        QCOMPARE(toHex(sentRecord.mid(23, 11)), toHex(modlineSlot(2, fromHex("00 02 00 00"))));
        QCOMPARE(toHex(sentRecord.mid(34, 11)), toHex(modlineSlot(5, fromHex("00 05 00 00"))));
        QCOMPARE(int(sentRecord.at(104)), 20);
        QCOMPARE(int(sentRecord.at(105)), 22);
    }

    void laterModlineOverwritesTheSameSlot()
    {
        // Both Bend modlines use the slot at 12, and modline 6, the later one, is what remains.
        const QVariantMap preset = merged(modline(2, "Bend", 2.0), modline(6, "Bend", 6.0));
        QCOMPARE(toHex(singleRecord(preset).mid(12, 11)), toHex(modlineSlot(6, fromHex("00 06 00 00"))));
    }

    void sixthModlineReachesTheImage()
    {
        // Gain 0.25 is 0.25*65536=16384, written 00 00 40 00 in the slot at 56.
        QCOMPARE(toHex(singleRecord(modline(6, "Poly Aftertouch", 0.25)).mid(56, 11)),
                 toHex(modlineSlot(6, fromHex("00 00 40 00"))));
    }

    // The mark that CC1 is taken belongs to one record.
    void eachRecordStartsWithCc1Free()
    {
        const QVariantMap preset = modline(1, "CC", 1.0, 9);
        // Both records show modline 1 as CC1, at 23 and 104, with 105 left 0. The CC1 mark from
        // record 0 is not carried into record 1.
        formatter->formatImage({{"0", preset}, {"1", preset}});
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(toHex(record(i).mid(23, 11)), toHex(modlineSlot(1, fromHex("00 01 00 00"))));
            QCOMPARE(int(record(i).at(104)), 9);
            QCOMPARE(int(record(i).at(105)), 0);
        }
    }

    void fixedPointFields_data()
    {
        QTest::addColumn<QVariant>("gain");
        QTest::addColumn<QByteArray>("expected");
        // Gain is signed 16.16 fixed point, high byte first. For example, 0.5*65536=32768 gives 00
        // 00 80 00, and -1.25*65536=-81920 gives FF FE C0 00.
        QTest::newRow("1.0") << QVariant(1.0) << fromHex("00 01 00 00");
        QTest::newRow("0.5") << QVariant(0.5) << fromHex("00 00 80 00");
        QTest::newRow("-0.5") << QVariant(-0.5) << fromHex("FF FF 80 00");
        QTest::newRow("-1.0") << QVariant(-1.0) << fromHex("FF FF 00 00");
        QTest::newRow("-1.25") << QVariant(-1.25) << fromHex("FF FE C0 00");
        QTest::newRow("int 2") << QVariant(2) << fromHex("00 02 00 00");
        QTest::newRow("qlonglong 3 from a file") << QVariant(qlonglong(3)) << fromHex("00 03 00 00");
        // Scaling truncates toward zero: 0.01*65536=655.36 becomes 655, written 02 8F. Anything
        // smaller than 1/65536 in size becomes 0.
        QTest::newRow("0.01 truncated") << QVariant(0.01) << fromHex("00 00 02 8F");
        QTest::newRow("-0.01 truncated toward zero") << QVariant(-0.01) << fromHex("FF FF FD 71");
        QTest::newRow("just above zero") << QVariant(0.9 / 65536) << fromHex("00 00 00 00");
        QTest::newRow("just below zero") << QVariant(-0.9 / 65536) << fromHex("00 00 00 00");
        QTest::newRow("largest gain") << QVariant(999.0) << fromHex("03 E7 00 00");
        // Out-of-range values clamp to 7F FF FF FF and 80 00 00 00; -32768.0 maps exactly onto the
        // lowest value.
        QTest::newRow("above the range saturates") << QVariant(40000.0) << fromHex("7F FF FF FF");
        QTest::newRow("below the range saturates") << QVariant(-40000.0) << fromHex("80 00 00 00");
        QTest::newRow("lowest value in range") << QVariant(-32768.0) << fromHex("80 00 00 00");
        // NaN, non-numeric text and a missing value all give 0, while numeric text is parsed, so
        // 1.5 gives 00 01 80 00.
        QTest::newRow("NaN") << QVariant(std::nan("")) << fromHex("00 00 00 00");
        QTest::newRow("number text") << QVariant("1.5") << fromHex("00 01 80 00");
        QTest::newRow("other text") << QVariant("loud") << fromHex("00 00 00 00");
        QTest::newRow("missing") << QVariant() << fromHex("00 00 00 00");
    }
    void fixedPointFields()
    {
        QFETCH(QVariant, gain);
        QFETCH(QByteArray, expected);
        const QVariantMap preset = {{"modline1_destination", "Note"}, {"modline1_gain", gain}};
        QCOMPARE(toHex(singleRecord(preset).mid(67, 4)), toHex(expected));
        // toFixedPt returns its bytes already in record order, so the int32's memory bytes must
        // equal the record bytes.
        const int32_t wireOrder = ImageFormatter::toFixedPt(gain.toDouble());
        QCOMPARE(toHex(QByteArray(reinterpret_cast<const char *>(&wireOrder), 4)), toHex(expected));
    }

    void byteFields_data()
    {
        QTest::addColumn<QVariant>("bank");
        QTest::addColumn<int>("expected");
        // Byte fields keep the low eight bits. Doubles, qlonglong from JSON and numeric text are
        // converted first, so 64.0 gives 40 and 200 gives C8.
        QTest::newRow("-1") << QVariant(-1) << 0xFF;
        QTest::newRow("127") << QVariant(127) << 0x7F;
        QTest::newRow("300 wraps") << QVariant(300) << 0x2C;
        QTest::newRow("-12") << QVariant(-12) << 0xF4;
        QTest::newRow("double from a file") << QVariant(64.0) << 0x40;
        QTest::newRow("qlonglong from a file") << QVariant(qlonglong(200)) << 0xC8;
        QTest::newRow("number text") << QVariant("9") << 0x09;
        QTest::newRow("missing") << QVariant() << 0x00;
    }
    void byteFields()
    {
        QFETCH(QVariant, bank);
        QFETCH(int, expected);
        QCOMPARE(int(quint8(singleRecord({{"voice_a_bank", bank}}).at(112))), expected);
    }

    void emptySetlistSendsAnImageWithoutRecords()
    {
        // An empty set list still sends one 43-byte sysex, whose only block is the header.
        formatter->formatImage({});
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).size(), 43);
        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(sent.at(0), 17, &packet));
        QCOMPARE(packet.blocks.size(), 1);
        // Byte 5 of the header block holds the record count: 0 here, 64 in fullSetlistImage.
        QCOMPARE(int(quint8(packet.blocks.at(0).data.at(5))), 0);
    }

    void fullSetlistImage()
    {
        QVariantMap setlist;
        // 64 presets give a header plus 64 record blocks. Each block has a good CRC and equals the
        // default record with its own index in byte 0.
        for (int i = 0; i < 64; ++i) {
            setlist.insert(QString::number(i), defaultPreset());
        }
        formatter->formatImage(setlist);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).size(), 14307);
        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(sent.at(0), 17, &packet));
        QCOMPARE(packet.blocks.size(), 65);
        QCOMPARE(int(quint8(packet.blocks.at(0).data.at(5))), 64);
        for (int i = 0; i < 64; ++i) {
            QVERIFY(packet.blocks.at(i + 1).crcGood);
            QCOMPARE(toHex(packet.blocks.at(i + 1).data), toHex(defaultRecord(i)));
        }
    }

    // Record i is always read from key "i": other keys are never sent.
    void recordsAreReadByPosition()
    {
        // No key "1" exists, so record 1 is built as the empty record; the entry under "2" never
        // fills it.
        formatter->formatImage({{"0", defaultPreset()}, {"2", defaultPreset()}});
        QCOMPARE(toHex(record(0)), toHex(defaultRecord(0)));
        QCOMPARE(toHex(record(1)), toHex(emptyRecord(1)));
        // A value that is not a map gives the empty record at its position.
        formatter->formatImage({{"0", QStringLiteral("not a preset")}});
        QCOMPARE(toHex(record(0)), toHex(emptyRecord(0)));
    }

    void prepareModlinesClearsOnlyTheModlineFields()
    {
        formatter->formatImage({{"0", merged(defaultPreset(), modline(2, "CC", 2.0, 20))}});
        const QByteArray before = record(0);
        formatter->prepareModlines(0);
        // prepareModlines zeroes the slots and both CC numbers of record 0, and the index, name
        // and everything from 106 stay as before.
        QCOMPARE(toHex(modlinePart(record(0))), toHex(QByteArray(101, '\0')));
        QCOMPARE(record(0).left(1) + record(0).mid(100, 4) + record(0).mid(106),
                 before.left(1) + before.mid(100, 4) + before.mid(106));
        formatter->prepareModlines(1);
        formatter->prepareModlines(-1);
    }

    void settingsImage_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QByteArray>("expected");
        auto row = [](const char *name, double global, double select, int volume, int velocity, const char *hex) {
            QTest::newRow(name) << QVariantMap {{"globalSensitivity", global},
                                                {"selectSensitivity", select},
                                                {"midiVolume", volume},
                                                {"velocityOverride", velocity}}
                                << fromHex(hex);
        };
        // The 15-byte settings image starts with global sensitivity as 16.16 fixed point, has
        // select sensitivity at byte 4, and ends with a flag byte.
        row("defaults", 1.0, 1.0, 0, 0, "00 01 00 00 64 05 0A 00 00 00 00 05 03 01 00");
        row("MIDI volume", 1.0, 1.0, 1, 0, "00 01 00 00 64 05 0A 00 00 00 00 05 03 01 02");
        // MIDI volume sets 02 and velocity override sets 04, each taken from the value's low bit,
        // so volume 2 with velocity 3 gives 04.
        row("both flags", 1.0, 1.0, 1, 1, "00 01 00 00 64 05 0A 00 00 00 00 05 03 01 06");
        row("flags take the low bit", 1.0, 1.0, 2, 3, "00 01 00 00 64 05 0A 00 00 00 00 05 03 01 04");
        row("global sensitivity 0.01", 0.01, 1.0, 0, 0, "00 00 02 8F 64 05 0A 00 00 00 00 05 03 01 00");
        row("global sensitivity 5.0", 5.0, 1.0, 0, 0, "00 05 00 00 64 05 0A 00 00 00 00 05 03 01 00");
        // The select sensitivity goes out as the hundredths the user set, at most 255.
        row("select 0.29", 1.0, 0.29, 0, 0, "00 01 00 00 1D 05 0A 00 00 00 00 05 03 01 00");
        // 0.57 gives 57, written 39. Values of 2.55 and above clamp to FF, while negative values
        // and NaN give 0.
        row("select 0.57", 1.0, 0.57, 0, 0, "00 01 00 00 39 05 0A 00 00 00 00 05 03 01 00");
        row("select 2.55", 1.0, 2.55, 0, 0, "00 01 00 00 FF 05 0A 00 00 00 00 05 03 01 00");
        row("select 3.0", 1.0, 3.0, 0, 0, "00 01 00 00 FF 05 0A 00 00 00 00 05 03 01 00");
        row("select 5.0", 1.0, 5.0, 0, 0, "00 01 00 00 FF 05 0A 00 00 00 00 05 03 01 00");
        row("select negative", 1.0, -0.5, 0, 0, "00 01 00 00 00 05 0A 00 00 00 00 05 03 01 00");
        // An empty map zeroes both sensitivities and the flags but keeps the other bytes.
        QTest::newRow("empty map") << QVariantMap() << fromHex("00 00 00 00 00 05 0A 00 00 00 00 05 03 01 00");
        QTest::newRow("select NaN") << QVariantMap {{"selectSensitivity", std::nan("")}}
                                    << fromHex("00 00 00 00 00 05 0A 00 00 00 00 05 03 01 00");
        QTest::newRow("read back from a file") << throughJsonFile(
            {{"globalSensitivity", 1.5}, {"selectSensitivity", 0.29}, {"midiVolume", 1}, {"velocityOverride", 0}})
                                               << fromHex("00 01 80 00 1D 05 0A 00 00 00 00 05 03 01 02");
    }
    void settingsImage()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(QByteArray, expected);
        formatter->formatSettings(settings);
        QCOMPARE(toHex(sentSettings()), toHex(expected));
        QCOMPARE(sent.size(), 1);
        SysexWire::Packet packet;
        QVERIFY(SysexWire::readPacket(sent.at(0), 17, &packet));
        // formatSettings sends one sysex of two blocks, and the second block holds the same 15
        // bytes left in settingsRaw().
        QCOMPARE(packet.blocks.size(), 2);
        QCOMPARE(toHex(packet.blocks.at(1).data), toHex(expected));
    }

    void settingsImageIsRewrittenWhole()
    {
        formatter->formatSettings({{"midiVolume", 1}, {"globalSensitivity", 2.0}});
        // The second call rewrites every byte, so nothing from the first call's values remains.
        formatter->formatSettings({});
        QCOMPARE(toHex(sentSettings()), toHex(fromHex("00 00 00 00 00 05 0A 00 00 00 00 05 03 01 00")));
    }

    void settingsLogTheVelocityOverride()
    {
        QTest::ignoreMessage(QtDebugMsg, "settings velocity override 1");
        // The log line shows the value's low bit: 257 is odd, so it logs 1.
        formatter->formatSettings({{"velocityOverride", 257}});
    }
};

QTEST_MAIN(TestImageFormatter)
#include "tst_imageformatter.moc"
