// Version 1.0 collections: the conversion of one version 1.0 preset, and the import of a whole
// collection with its naming rule, its progress signals and its failures.
#include "copypastehandler.h"
#include "importexporthandler.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "scriptedfilechooser.h"
#include "testbundle.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using PresetStoreKit::presetKey;

namespace {

// Directory of the fixture files, given at build time by the VANTELO_TEST_FIXTURES macro; the
// fixture import test and the damaged-file rows read their collections from it.
const QString fixtures = QStringLiteral(VANTELO_TEST_FIXTURES);
// Progress text the tests expect for an entry that has no name; such an entry is saved as
// DefaultPreset, as the fixture test and progressShowsTheNameAsText check.
const QString genericProgress = QStringLiteral("<center>Importing Presets Please Wait...</center>");

// A version 1.0 file holds each scalar inside a one-element list, and leaf builds that wrapper.
// The conversion rows also feed an empty list, a null and a bare value to see which forms the
// converter reads.
QVariantList leaf(const QVariant &value)
{
    return QVariantList {value};
}

// Builds one modline section of seven wrapped fields; by default the gain is 1.0 and the range is
// 0 to 127.
QVariantMap modline(const QString &sourceA, const QString &sourceB, const QString &table, double gain = 1.0,
    int offset = 0, int min = 0, int max = 127)
{
    return {{"Source_A", leaf(sourceA)}, {"Source_B", leaf(sourceB)}, {"Table", leaf(table)}, {"Gain", leaf(gain)},
        {"Offset", leaf(offset)}, {"Min", leaf(min)}, {"Max", leaf(max)}};
}

// The order matters to oldPreset: indices 2 to 6 (CC1, CC2, Volume, Pan, XFade) are the CC-type
// modlines, and 0, 1, 7 and 8 are Velocity, Bend, AftTch and PlyAftTch. Bend is index 1 and lands
// in slot 2 of the converted preset.
const QStringList modlineNames = {"Velocity_Modline::", "Bend_Modline::", "CC1_Modline::", "CC2_Modline::",
    "Volume_Modline::", "Pan_Modline::", "XFade_Modline::", "AftTch_Modline::", "PlyAftTch_Modline::"};

// A version 1.0 preset with a distinct value in every field it has. Velocity, Bend, AftTch and
// PlyAftTch are active; the CC-type modlines are off. Key k's note n is 10 * k + n.
QVariantMap oldPreset()
{
    // The two controller numbers for CC1 and CC2; the slot rows expect 74 and 75 back as the
    // cc_number of those modlines' slots.
    QVariantMap destinations {{"CtlNum1", leaf(74)}, {"CtlNum2", leaf(75)}};
    for (int i = 0; i < modlineNames.size(); ++i) {
        // CC-type modlines start with both sources "Off", so they are inactive until withActive
        // gives them a source.
        const bool ccType = i >= 2 && i <= 6;
        // The values depend on the index, so each modline is told apart: Bend (i = 1) gets gain
        // 2.5, offset 1, min 1 and max 101, which are the numbers the "gain", "offset", "min" and
        // "max" rows expect.
        destinations.insert(modlineNames.at(i),
            ccType ? modline("Off", "Off", "1 Lin", 1.0, i, i, 100 + i)
                   : modline("+Pressure", "-Tilt", "2 Sin", 1.5 + i, i, i, 100 + i));
    }
    // The top-level sections of a version 1.0 preset. Each leaf value is wrapped the way the file
    // holds it.
    QVariantMap preset {
        {"Destinations::", destinations},
        {"Alphanum_Display::",
            QVariantMap {{"Display_Slot_1", leaf("W")}, {"Display_Slot_2", leaf("X")}, {"Display_Slot_3", leaf("Y")},
                {"Display_Slot_4", leaf("Z")}}},
        {"Foot_Mode", leaf("Multi Key")},
        {"Note_Mode", leaf("Legato")},
    };
    // Voice A uses base 1 and voice B uses base 2. A gets bank 10, bend range 5, channel 9,
    // program 20 and transpose -1; B gets 20, 6, 10, 40 and -2.
    for (const QString &voice : {QStringLiteral("A"), QStringLiteral("B")}) {
        const int base = voice == "A" ? 1 : 2;
        preset.insert(QStringLiteral("Voice_Settings_%1::").arg(voice),
            QVariantMap {{"Bank", leaf(base * 10)}, {"Bend_Range", leaf(base + 4)}, {"Channel", leaf(base + 8)},
                {"Program_Change", leaf(base * 20)}, {"Enable_Program_Change", leaf(true)},
                {"Transpose", leaf(-base)}});
    }
    // Thirteen key sections of five notes each. The note value is 10 * key + note, so key 7 note 2
    // is 72 and key 13 note 5 is 135.
    for (int key = 1; key <= 13; ++key) {
        QVariantMap notes;
        for (int note = 1; note <= 5; ++note) {
            notes.insert(QStringLiteral("Note_%1").arg(note), leaf(10 * key + note));
        }
        preset.insert(QStringLiteral("Key_%1::").arg(key), notes);
    }
    return preset;
}

// Changes one member found by its path ("Destinations::/Bend_Modline::/Source_A"); an invalid
// value removes it.
QVariantMap changed(QVariantMap map, const QStringList &path, const QVariant &value)
{
    // Last step of the path: the member is set or removed here, and the map is returned by value.
    if (path.size() == 1) {
        if (value.isValid()) {
            map.insert(path.first(), value);
        } else {
            map.remove(path.first());
        }
        return map;
    }
    // Each map along the path is taken by value, changed and put back, because a QVariantMap holds
    // copies. A member that is not a map becomes an empty map through toMap, and the rest of the
    // path is built inside it.
    map.insert(path.first(), changed(map.value(path.first()).toMap(), path.mid(1), value));
    return map;
}

// A modline becomes active when its Source_A is set to "+KeyNum". The slot test expects that
// source back as "KeyNum" in slot 3.
QVariantMap withActive(QVariantMap preset, const QStringList &modlines)
{
    for (const QString &name : modlines) {
        preset = changed(preset, {"Destinations::", name, "Source_A"}, leaf("+KeyNum"));
    }
    return preset;
}

// What a preset looks like after the JSON file: whole numbers come back as qlonglong.
QVariantMap throughJson(const QVariantMap &map)
{
    return QJsonDocument::fromVariant(map).toVariant().toMap();
}

// A collection of the given entries, in this order, two levels below the top.
QVariantMap collectionOf(const QList<QVariantMap> &entries)
{
    // Keys are zero-padded to four digits so that QVariantMap's sorted order matches the entry
    // order. For example, "0007" sorts before "0010", whereas an unpadded "10" would sort before
    // "7". This holds for up to 10000 entries.
    QVariantMap presets;
    for (int i = 0; i < entries.size(); ++i) {
        presets.insert(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), entries.at(i));
    }
    // Two levels of nesting above the entries. The "entry too shallow" row shows that a collection
    // with only one level is refused.
    return {{"Vantelo", QVariantMap {{"Presets", presets}}}};
}

// The name is wrapped like every version 1.0 leaf. The default argument builds a fresh oldPreset
// on each call.
QVariantMap entry(const QString &name, const QVariantMap &data = oldPreset())
{
    return {{"name", leaf(name)}, {"data", data}};
}

// Indented JSON of the saved master map. The tests compare the store's file with it, which expects
// the store to write its master map in this same form.
QByteArray storeText(const PresetInterface &store)
{
    return QJsonDocument::fromVariant(store.jsonMasterMap).toJson(QJsonDocument::Indented);
}

} // namespace

// Counts the paint events a widget gets while it lives.
class PaintCounter : public QObject
{
public:
    // Installs the filter on the widget itself. The counter is not the widget's child, so the
    // caller's scope sets its lifetime.
    explicit PaintCounter(QWidget *widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returns false so that each paint still reaches the widget; the filter only counts paint
    // events.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Each test builds its own PresetInterface and handler. Files go to a temporary folder that init
// makes anew for every test.
class TestV1Import : public QObject
{
    Q_OBJECT

private:
    // Converts one version 1.0 preset with a fresh store and handler. The input first goes through
    // JSON, so the converter sees the qlonglong numbers that a file would give it;
    // slotConvertPreset returns the map in the new format.
    QVariantMap convert(const QVariantMap &old)
    {
        PresetInterface store;
        ImportExportHandler handler(&store);
        handler.oldPresetMap = throughJson(old);
        return handler.slotConvertPreset();
    }

    // Every call writes to the same Vantelo.json in this test's folder, so a later call replaces
    // the earlier collection.
    QString writeCollection(const QVariantMap &collection)
    {
        const QString path = dir->filePath("Vantelo.json");
        TestBundle::writeFile(path, QJsonDocument::fromVariant(collection).toJson());
        return path;
    }

    // Records the import's signals in the order they come.
    void recordSignals(ImportExportHandler &handler)
    {
        // Clears the record of an earlier run. The connections end when the handler is destroyed
        // at the end of the test.
        events.clear();
        connect(&handler, &ImportExportHandler::signalPathFound, this, [this] { events << "found"; });
        connect(&handler, &ImportExportHandler::signalPathNotFound, this, [this] { events << "not found"; });
        connect(&handler, &ImportExportHandler::signalImportingPresetNum, this,
            [this](const QString &text) { events << text; });
        connect(&handler, &ImportExportHandler::signalAddOrRemovePreset, this, [this] { events << "add/remove"; });
        connect(&handler, &ImportExportHandler::signalPresetMenu, this,
            [this](int index) { events << QStringLiteral("menu %1").arg(index); });
        connect(&handler, &ImportExportHandler::signalNothingImported, this,
            [this](const QString &path, const QString &problem) {
                events << QStringLiteral("nothing imported from %1: %2").arg(path, problem);
            });
        connect(&handler, &ImportExportHandler::signalImportingComplete, this, [this] { events << "complete"; });
    }

    // Progress text the tests expect for a named preset. progressShowsTheNameAsText shows that the
    // handler escapes HTML in the name before it is placed here.
    static QString progress(const QString &name)
    {
        return QStringLiteral("<center>Importing Preset '%1' Please Wait...</center>").arg(name);
    }

    // Signals recorded by recordSignals, as short words or the signal's own text.
    QStringList events;
    // Replaced in init before each test, so no test sees another test's files.
    std::unique_ptr<QTemporaryDir> dir;

private Q_SLOTS:
    // Runs before each test: resets the shared test bundle and makes an empty temporary folder.
    void init()
    {
        TestBundle::reset();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // Each row gives an old preset, one key of the converted preset and the value expected under
    // that key. An invalid expected value means the key is there but holds no usable value,
    // because the test also requires the converted preset to have exactly the default's keys.
    void conversionMapsEachField_data()
    {
        QTest::addColumn<QVariantMap>("old");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        const QVariantMap base = oldPreset();
        const QStringList bendSourceA = {"Destinations::", "Bend_Modline::", "Source_A"};
        const QStringList bendTable = {"Destinations::", "Bend_Modline::", "Table"};
        const QList<QPair<QString, QString>> sources = {
            {"Off", "Off"},
            {"+Velocity", "Velocity"},
            {"-Velocity", "Velocity (Inverted)"},
            {"+Pressure", "Pressure"},
            {"-Pressure", "Pressure (Inverted)"},
            {"+Tilt", "Tilt"},
            {"-Tilt", "Tilt (Inverted)"},
            {"+KeyNum", "KeyNum"},
            {"-KeyNum", "KeyNum (Inverted)"},
            {"+Pedal", "Pedal"},
            {"-Pedal", "Pedal (Inverted)"},
        };
        // Bend sits in slot 2, so each row sets Bend's Source_A and reads modline2_source_a. A "+"
        // prefix gives the plain name, and a "-" prefix adds " (Inverted)".
        for (const auto &source : sources) {
            QTest::addRow("source %s", qPrintable(source.first))
                << changed(base, bendSourceA, leaf(source.first)) << "modline2_source_a" << QVariant(source.second);
        }
        // The base Bend modline has Source_B "-Tilt", which converts to "Tilt (Inverted)".
        QTest::newRow("source B") << base << "modline2_source_b" << QVariant("Tilt (Inverted)");
        // Sources must match exactly: "+velocity" and "+Breath" both leave an invalid value. The
        // fixture test shows that the import then keeps the default's "Off".
        QTest::newRow("source in other case")
            << changed(base, bendSourceA, leaf("+velocity")) << "modline2_source_a" << QVariant();
        QTest::newRow("source unknown") << changed(base, bendSourceA, leaf("+Breath")) << "modline2_source_a"
                                        << QVariant();
        const QList<QPair<QString, QString>> tables = {
            {"1 Lin", "Linear"},
            {"2 Sin", "Sine"},
            {"3 Cos", "Cosine"},
            {"4 Exponential", "Exponential"},
            {"5 Logarithmic", "Logarithmic"},
            {"6 DeadZone", "DeadZone"},
        };
        // Version 1.0 table names carry a leading number; only these six exact names convert, and
        // the plain "Linear" does not.
        for (const auto &table : tables) {
            QTest::addRow("table %s", qPrintable(table.first))
                << changed(base, bendTable, leaf(table.first)) << "modline2_table" << QVariant(table.second);
        }
        QTest::newRow("table unknown") << changed(base, bendTable, leaf("Linear")) << "modline2_table" << QVariant();

        QTest::newRow("gain") << base << "modline2_gain" << QVariant(2.5);
        QTest::newRow("offset") << base << "modline2_offset" << QVariant(1);
        QTest::newRow("min") << base << "modline2_min" << QVariant(1);
        QTest::newRow("max") << base << "modline2_max" << QVariant(101);
        // Version 1.0 has no smoothing field, so the default of 0 stays.
        QTest::newRow("smooth keeps its default") << base << "modline2_smooth" << QVariant(0);
        // With no active CC modline, slots 1 to 4 take Velocity, Bend, AftTch and PlyAftTch, and
        // their destinations are fixed by the slot rather than read from the file.
        QTest::newRow("velocity destination") << base << "modline1_destination" << QVariant("Note");
        QTest::newRow("bend destination") << base << "modline2_destination" << QVariant("Bend");
        QTest::newRow("aftertouch destination") << base << "modline3_destination" << QVariant("Channel Pressure");
        QTest::newRow("poly aftertouch destination") << base << "modline4_destination" << QVariant("Poly Aftertouch");
        // The CC number is not read for these slots; each keeps its slot's default, which is -1
        // for slot 2 and 20 for slot 3.
        QTest::newRow("bend keeps its CC number") << base << "modline2_cc_number" << QVariant(-1);
        QTest::newRow("aftertouch keeps its CC number") << base << "modline3_cc_number" << QVariant(20);
        // A modline with both sources "Off" is inactive, and its slot's destination becomes "Off".
        QTest::newRow("inactive bend") << changed(
            changed(base, bendSourceA, leaf("Off")), {"Destinations::", "Bend_Modline::", "Source_B"}, leaf("Off"))
                                       << "modline2_destination" << QVariant("Off");

        QTest::newRow("key 1 note 1") << base << "key01_note1" << QVariant(11);
        QTest::newRow("key 7 note 2") << base << "key07_note2" << QVariant(72);
        QTest::newRow("key 13 note 5") << base << "key13_note5" << QVariant(135);

        QTest::newRow("voice A bank") << base << "voice_a_bank" << QVariant(10);
        QTest::newRow("voice A bend range") << base << "voice_a_bend_range" << QVariant(5);
        QTest::newRow("voice A channel") << base << "voice_a_channel" << QVariant(9);
        QTest::newRow("voice A transpose") << base << "voice_a_transpose" << QVariant(-1);
        QTest::newRow("voice B channel") << base << "voice_b_channel" << QVariant(10);
        // Voice B's program change is 40 while the switch is on. A false or 0 switch gives -1, but
        // a 1 switch or a missing switch keeps 40.
        QTest::newRow("program change on") << base << "voice_b_programchange" << QVariant(40);
        const QStringList enableB = {"Voice_Settings_B::", "Enable_Program_Change"};
        QTest::newRow("program change off")
            << changed(base, enableB, leaf(false)) << "voice_b_programchange" << QVariant(-1);
        QTest::newRow("program change off by 0")
            << changed(base, enableB, leaf(0)) << "voice_b_programchange" << QVariant(-1);
        QTest::newRow("program change on by 1")
            << changed(base, enableB, leaf(1)) << "voice_b_programchange" << QVariant(40);
        QTest::newRow("program change without switch")
            << changed(base, enableB, QVariant()) << "voice_b_programchange" << QVariant(40);

        // Only the exact text "Single Key" gives SingleKey. Any other text, even in another case,
        // gives MultiKey, while a missing Foot_Mode keeps SingleKey.
        QTest::newRow("foot mode single key")
            << changed(base, {"Foot_Mode"}, leaf("Single Key")) << "settings_key_safety_mode" << QVariant("SingleKey");
        QTest::newRow("foot mode other") << base << "settings_key_safety_mode" << QVariant("MultiKey");
        QTest::newRow("foot mode in other case")
            << changed(base, {"Foot_Mode"}, leaf("single key")) << "settings_key_safety_mode" << QVariant("MultiKey");
        // The note mode is copied without being checked against a list.
        QTest::newRow("note mode as read")
            << changed(base, {"Note_Mode"}, leaf("Hold")) << "settings_note_mode" << QVariant("Hold");
        QTest::newRow("display slot 1") << base << "preset_displayname_1" << QVariant("W");
        QTest::newRow("display slot 4") << base << "preset_displayname_4" << QVariant("Z");
        // The text NULL is not copied: slot 2 expects "F" instead.
        QTest::newRow("display slot NULL") << changed(base, {"Alphanum_Display::", "Display_Slot_2"}, leaf("NULL"))
                                           << "preset_displayname_2" << QVariant("F");
        // The converter does not take the entry's name; the import names the preset later.
        QTest::newRow("name stays the default") << base << "preset_name" << QVariant("DefaultPreset");

        // Whatever is missing keeps the default: never a null that would reach the device as 0.
        QTest::newRow("missing key section") << changed(base, {"Key_3::"}, QVariant()) << "key03_note1" << QVariant(62);
        // A missing note keeps its own default, which is -1 for key 3 note 2, while note 1's
        // default is 62.
        QTest::newRow("missing note") << changed(base, {"Key_3::", "Note_2"}, QVariant()) << "key03_note2"
                                      << QVariant(-1);
        // Only a one-element list is read: an empty list, a list holding null and a bare 64 all
        // leave the default 62.
        QTest::newRow("empty note array")
            << changed(base, {"Key_3::", "Note_1"}, QVariantList()) << "key03_note1" << QVariant(62);
        QTest::newRow("null note") << changed(base, {"Key_3::", "Note_1"}, leaf(QVariant::fromValue(nullptr)))
                                   << "key03_note1" << QVariant(62);
        QTest::newRow("note not in an array")
            << changed(base, {"Key_3::", "Note_1"}, 64) << "key03_note1" << QVariant(62);
        // A section that is not an object is skipped as a whole, so voice A's channel stays at the
        // default 1 instead of the 9 of oldPreset.
        QTest::newRow("section not an object")
            << changed(base, {"Voice_Settings_A::"}, leaf(3)) << "voice_a_channel" << QVariant(1);
        QTest::newRow("missing foot mode")
            << changed(base, {"Foot_Mode"}, QVariant()) << "settings_key_safety_mode" << QVariant("SingleKey");
        QTest::newRow("missing modline") << changed(base, {"Destinations::", "Velocity_Modline::"}, QVariant())
                                         << "modline1_destination" << QVariant("Note");
        QTest::newRow("missing source") << changed(base, bendSourceA, QVariant()) << "modline2_source_a"
                                        << QVariant("Off");
        QTest::newRow("missing destinations")
            << changed(base, {"Destinations::"}, QVariant()) << "modline2_gain" << QVariant(1);
        // An empty input gives the default for every field, for example voice B's channel of 2.
        QTest::newRow("empty preset") << QVariantMap() << "voice_b_channel" << QVariant(2);
    }

    // Checks the single value of the row, then that the converted preset has the default preset's
    // key set, no more and no fewer.
    void conversionMapsEachField()
    {
        QFETCH(QVariantMap, old);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);

        const QVariantMap converted = convert(old);

        QCOMPARE(converted.value(key), expected);
        // The empty name passed to defaultPreset affects only values, not the keys that this line
        // compares.
        QCOMPARE(converted.keys(), PresetStoreKit::defaultPreset("").keys());
    }

    // The six modline slots: Velocity, Bend, the first two active CC-type modlines, then
    // AftTch and PlyAftTch; slots left over keep every default.
    void modlineSlotsFollowTheActiveCcModlines_data()
    {
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<QVariantList>("ccNumbers");
        // The default CC numbers of slots 1 to 6. Slots that are not CC-type keep the value at
        // their position.
        const QVariantList defaultCc = {-1, -1, 20, 21, 0, 0};
        QTest::newRow("none") << QStringList {}
                              << QStringList {"Note", "Bend", "Channel Pressure", "Poly Aftertouch", "Off", "Off"}
                              << defaultCc;
        // With Pan active, slot 3 becomes a CC slot with number 10. AftTch and PlyAftTch move to
        // slots 4 and 5, and slot 4 keeps its default CC number 21.
        QTest::newRow("pan") << QStringList {"Pan_Modline::"}
                             << QStringList {"Note", "Bend", "CC", "Channel Pressure", "Poly Aftertouch", "Off"}
                             << QVariantList {-1, -1, 10, 21, 0, 0};
        // Only the first two active CC modlines in modlineNames order get a slot, so XFade is
        // dropped here and CC1 (74) and Volume (7) fill slots 3 and 4.
        QTest::newRow("CC1, volume, crossfade")
            << QStringList {"CC1_Modline::", "Volume_Modline::", "XFade_Modline::"}
            << QStringList {"Note", "Bend", "CC", "CC", "Channel Pressure", "Poly Aftertouch"}
            << QVariantList {-1, -1, 74, 7, 0, 0};
        // With CC2 and XFade active, slots 3 and 4 get 75 and 7.
        QTest::newRow("CC2 and crossfade")
            << QStringList {"CC2_Modline::", "XFade_Modline::"}
            << QStringList {"Note", "Bend", "CC", "CC", "Channel Pressure", "Poly Aftertouch"}
            << QVariantList {-1, -1, 75, 7, 0, 0};
        // With all five active, only CC1 and CC2 fit, and the aftertouch modlines fill slots 5 and
        // 6.
        QTest::newRow("all five") << QStringList {"CC1_Modline::", "CC2_Modline::", "Volume_Modline::", "Pan_Modline::",
            "XFade_Modline::"} << QStringList {"Note", "Bend", "CC", "CC", "Channel Pressure", "Poly Aftertouch"}
                                  << QVariantList {-1, -1, 74, 75, 0, 0};
    }

    void modlineSlotsFollowTheActiveCcModlines()
    {
        QFETCH(QStringList, active);
        QFETCH(QStringList, destinations);
        QFETCH(QVariantList, ccNumbers);

        // Every active CC modline gets Source_A "+KeyNum"; the other modlines keep the values of
        // oldPreset.
        const QVariantMap converted = convert(withActive(oldPreset(), active));

        const QVariantMap defaults = PresetStoreKit::defaultPreset("DefaultPreset");
        for (int slot = 1; slot <= 6; ++slot) {
            const QString prefix = QStringLiteral("modline%1_").arg(slot);
            QCOMPARE(converted.value(prefix + "destination"), QVariant(destinations.at(slot - 1)));
            QCOMPARE(converted.value(prefix + "cc_number"), ccNumbers.at(slot - 1));
            // Slots past Velocity, Bend, the active CC modlines and the two aftertouch modlines
            // must keep every default. With none active, slots 5 and 6 are checked; with Pan, slot
            // 6; with three or more, 2 + 3 + 2 = 7 exceeds 6, so no slot is checked.
            if (slot > 2 + active.size() + 2) {
                for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
                    if (it.key().startsWith(prefix)) {
                        QCOMPARE(converted.value(it.key()), it.value());
                    }
                }
            }
        }
        // Each slot takes its own modline's values: slot 3's source is the first active CC
        // modline's, or AftTch's ("+Pressure") when there is none.
        QCOMPARE(converted.value("modline3_source_a"), QVariant(active.isEmpty() ? "Pressure" : "KeyNum"));
    }

    // Switches off AftTch, which otherwise fills slot 3 when no CC modline is active.
    void inactiveModlineSwitchesItsSlotOff()
    {
        QVariantMap old = oldPreset();
        for (const QString &source : {QStringLiteral("Source_A"), QStringLiteral("Source_B")}) {
            old = changed(old, {"Destinations::", "AftTch_Modline::", source}, leaf("Off"));
        }

        const QVariantMap converted = convert(old);

        // An inactive slot takes the default's values rather than AftTch's gain of 8.5 (1.5 + 7)
        // and its "Sine" table.
        QCOMPARE(converted.value("modline3_destination"), QVariant("Off"));
        QCOMPARE(converted.value("modline3_gain"), QVariant(1));
        QCOMPARE(converted.value("modline3_table"), QVariant("Linear"));
        // The switched-off modline still holds slot 3, so PlyAftTch stays in slot 4 and does not
        // move up.
        QCOMPARE(converted.value("modline4_destination"), QVariant("Poly Aftertouch"));
    }

    // Imports the fixture collection into a store that already holds one saved preset. The chooser
    // answers the single file dialog with the fixture's path and records what the dialog asked
    // for.
    void importsTheFixtureCollection()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"Existing"});
        ImportExportHandler handler(&store);
        ScriptedFileChooser *chooser = ScriptedFileChooser::installOn(handler, {fixtures + "/v1_collection.json"});
        recordSignals(handler);

        handler.slotImportOldPreset();

        QCOMPARE(chooser->requests.size(), 1);
        QCOMPARE(chooser->requests.first(),
            (ScriptedFileChooser::Request {ScriptedFileChooser::Kind::AnyFileToOpen, &store,
                "Navigate to your Vantelo.json file from Vantelo Editor V1.0", "./",
                "Vantelo Editor version 1.0 Preset File (*.json)"}));

        // Per entry, a progress text comes before its add/remove. Then "menu 4" selects the last
        // imported preset, since Existing is at 0 and the four imported presets take 1 to 4;
        // "complete" comes last.
        QCOMPARE(events,
            (QStringList {"found", progress("Lead"), "add/remove", progress("Pad"), "add/remove", progress("Solo"),
                "add/remove", genericProgress, "add/remove", "menu 4", "complete"}));
        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"Existing", "Lead", "Pad", "Solo", "DefaultPreset"}));
        // After the import, the working copy equals the saved map and the file on disk holds that
        // saved map.
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
        QCOMPARE(TestBundle::readFile(store.jsonPath), storeText(store));
        QVERIFY(!store.importRunning);

        const QVariantMap lead = store.jsonMasterMap.value(presetKey(1)).toMap();
        QCOMPARE(lead.size(), 142);
        QCOMPARE(lead.value("modline3_cc_number"), QVariant(74));
        QCOMPARE(lead.value("modline4_destination"), QVariant("CC"));
        QCOMPARE(lead.value("modline4_cc_number"), QVariant(7));
        QCOMPARE(lead.value("modline5_source_b"), QVariant("Pedal (Inverted)"));
        QCOMPARE(lead.value("voice_b_programchange"), QVariant(-1));
        const QVariantMap pad = store.jsonMasterMap.value(presetKey(2)).toMap();
        QCOMPARE(pad.value("preset_displayname_4"), QVariant("T"));
        QCOMPARE(pad.value("modline3_destination"), QVariant("Off"));
        QCOMPARE(pad.value("modline4_source_b"), QVariant("Tilt (Inverted)"));
        const QVariantMap solo = store.jsonMasterMap.value(presetKey(3)).toMap();
        QCOMPARE(solo.value("modline3_cc_number"), QVariant(10));
        QCOMPARE(solo.value("voice_a_programchange"), QVariant(-1));
        QCOMPARE(solo.value("modline6_destination"), QVariant("Off"));
        // "+Breath" converts to no source, which no menu shows: the import keeps the default's "Off".
        QCOMPARE(solo.value("modline5_source_b"), QVariant("Off"));
        // The fixture's fourth entry is the one shown with the generic progress text, and it is
        // saved exactly as the default preset named DefaultPreset.
        QCOMPARE(store.jsonMasterMap.value(presetKey(4)).toMap(), PresetStoreKit::defaultPreset("DefaultPreset"));
    }

    // Each row gives the names already saved, the version 1.0 names in the file, and the names the
    // imported presets must get.
    void importedPresetsAreNamedPastTheSavedNames_data()
    {
        QTest::addColumn<QStringList>("savedNames");
        QTest::addColumn<QStringList>("oldNames");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("fresh") << QStringList {} << QStringList {"Lead", "Pad"} << QStringList {"Lead", "Pad"};
        // A name that is taken gets " V1.0 " and a count. The count goes past the highest count
        // already saved for that name, so the third run gives 2.
        QTest::newRow("second run") << QStringList {"Lead", "Pad"} << QStringList {"Lead", "Pad"}
                                    << QStringList {"Lead V1.0 1", "Pad V1.0 1"};
        QTest::newRow("third run") << QStringList {"Lead", "Pad", "Lead V1.0 1", "Pad V1.0 1"}
                                   << QStringList {"Lead", "Pad"} << QStringList {"Lead V1.0 2", "Pad V1.0 2"};
        // Once "Lead V1.0 1" is saved, a new "Lead" gets count 2 even though "Lead" itself is
        // free.
        QTest::newRow("count taken") << QStringList {"Lead V1.0 1"} << QStringList {"Lead"}
                                     << QStringList {"Lead V1.0 2"};
        // A name that already carries a count is kept as long as it is not taken.
        QTest::newRow("numbered name kept")
            << QStringList {"Pad"} << QStringList {"Lead V1.0 7"} << QStringList {"Lead V1.0 7"};
        QTest::newRow("numbered name, empty store")
            << QStringList {} << QStringList {"Lead V1.0 7"} << QStringList {"Lead V1.0 7"};
        // Names imported earlier in the same run count as taken.
        QTest::newRow("same name twice in a run")
            << QStringList {} << QStringList {"Lead", "Lead"} << QStringList {"Lead", "Lead V1.0 1"};
        // A new name loses its blanks at both ends; a saved name stays as it is stored.
        QTest::newRow("bare marker") << QStringList {" V1.0 "} << QStringList {" V1.0 "} << QStringList {"V1.0"};
        QTest::newRow("padded beside its twin") << QStringList {"Lead"} << QStringList {" Lead  "}
                                                << QStringList {"Lead V1.0 1"};
        // A blank name or an empty name falls back to DefaultPreset, which is then numbered when
        // that name is taken.
        QTest::newRow("blank name") << QStringList {"DefaultPreset"} << QStringList {"   "}
                                    << QStringList {"DefaultPreset V1.0 1"};
        // The name itself is taken while no saved name counts: numbering goes on until free.
        QTest::newRow("taken without a count")
            << QStringList {"Y", "A V1.0 bcdefgh V1.0 2"} << QStringList {"A V1.0 bcdefgh V1.0 2"}
            << QStringList {"A V1.0 V1.0 1"};
        QTest::newRow("no name") << QStringList {"DefaultPreset"} << QStringList {""}
                                 << QStringList {"DefaultPreset V1.0 1"};
        // The "[EMPTY]" word becomes "empty" and is then numbered like any other name.
        QTest::newRow("empty slot word") << QStringList {"Pad"} << QStringList {"[EMPTY]", "[EMPTY]"}
                                         << QStringList {"empty", "empty V1.0 1"};
    }

    // Every old name gets the same oldPreset data, so only the naming differs between rows. The
    // imported names must come after the saved names, in file order.
    void importedPresetsAreNamedPastTheSavedNames()
    {
        QFETCH(QStringList, savedNames);
        QFETCH(QStringList, oldNames);
        QFETCH(QStringList, expected);
        PresetInterface store;
        PresetStoreKit::fill(store, savedNames);
        QList<QVariantMap> entries;
        for (const QString &name : oldNames) {
            entries << entry(name);
        }
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {writeCollection(collectionOf(entries))});

        handler.slotImportOldPreset();

        QCOMPARE(PresetStoreKit::savedNames(store), savedNames + expected);
    }

    // One entry has HTML in its name and one has data but no name.
    void progressShowsTheNameAsText()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {});
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(
            handler, {writeCollection(collectionOf({entry("<b>Lead</b> & Co"), {{"data", oldPreset()}}}))});
        QSignalSpy progressTexts(&handler, &ImportExportHandler::signalImportingPresetNum);

        handler.slotImportOldPreset();

        QCOMPARE(progressTexts.size(), 2);
        // The progress text escapes &, < and >, while the saved name on the next check keeps them
        // as written.
        QCOMPARE(progressTexts.at(0).at(0), QVariant(progress("&lt;b&gt;Lead&lt;/b&gt; &amp; Co")));
        QCOMPARE(progressTexts.at(1).at(0), QVariant(genericProgress));
        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"<b>Lead</b> & Co", "DefaultPreset"}));
    }

    // The chooser answers with a path in the empty temporary folder, so the file does not exist.
    void missingFileOpensTheNotFoundPanel()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {dir->filePath("Vantelo.json")});
        recordSignals(handler);

        handler.slotImportOldPreset();

        // Only "not found" is sent: no progress, no "complete", and the store's file is left as it
        // was.
        QCOMPARE(events, QStringList {"not found"});
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    // A chooser with no answers stands for a cancelled dialog: no signal at all, and the store
    // still has its one preset.
    void cancelledDialogDoesNothing()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {});
        recordSignals(handler);

        handler.slotImportOldPreset();

        QCOMPARE(events, QStringList());
        QCOMPARE(store.slotGetNumPresetsInJson(), 1);
    }

    // Nothing is imported and the user is told why; the shown preset stays as it was.
    void fileWithoutACollectionImportsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        const QString noObject = "This file is not a preset file: it holds no JSON object.";
        const QString noOldPreset = "This file holds no preset of Vantelo Editor 1.0.";
        QTest::newRow("truncated collection") << TestBundle::readFile(fixtures + "/v1_collection_truncated.json")
                                              << "This file is damaged: it is not complete JSON (unterminated object).";
        QTest::newRow("settings file") << QByteArray(R"({"Global": {"globalSensitivity": 1, "midiVolume": 1}})")
                                       << noOldPreset;
        QTest::newRow("single preset file")
            << TestBundle::readFile(fixtures + "/../../resources/presets/Blank.vantelopreset") << noOldPreset;
        QTest::newRow("empty file") << QByteArray() << "This file is empty: it holds no preset.";
        // A top-level array is refused even though the entry inside it has the right shape.
        QTest::newRow("array") << QByteArray("[{\"a\": {\"b\": {\"data\": {}}}}]") << noObject;
        QTest::newRow("text") << QByteArray("Lead, Pad, Solo") << "This file is not a preset file: it is not JSON.";
        // Entries only one level below the top are not found, unlike the two levels that
        // collectionOf builds.
        QTest::newRow("entry too shallow")
            << QByteArray(R"({"Presets": {"Lead": {"data": {}, "name": ["Lead"]}}})") << noOldPreset;
        QTest::newRow("data not an object")
            << QByteArray(R"({"a": {"b": {"Lead": {"data": 5, "name": ["Lead"]}}}})") << noOldPreset;
    }

    // Writes the row's content as the chosen file and imports it into a store that holds one
    // preset.
    void fileWithoutACollectionImportsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        const QString path = dir->filePath("Vantelo.json");
        TestBundle::writeFile(path, content);
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {path});
        recordSignals(handler);

        handler.slotImportOldPreset();

        // "complete" still follows the failure, and the store keeps its one preset and its file.
        QCOMPARE(events, (QStringList {"found", "nothing imported from " + path + ": " + problem, "complete"}));
        QCOMPARE(store.slotGetNumPresetsInJson(), 1);
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    // The edit to key01_note1 goes only to the working copy, jsonMasterMapCopy. The import saves
    // the master map with its earlier 60 and leaves the unsaved 90 in the copy.
    void unsavedEditsStayUnsaved()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        store.slotStoreValue("key01_note1", 90, -1);
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {writeCollection(collectionOf({entry("Lead")}))});

        handler.slotImportOldPreset();

        QCOMPARE(store.jsonMasterMapCopy.value(presetKey(0)).toMap().value("key01_note1"), QVariant(90));
        QCOMPARE(store.jsonMasterMap.value(presetKey(0)).toMap().value("key01_note1"), QVariant(60));
        QCOMPARE(TestBundle::readFile(store.jsonPath), storeText(store));
        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"A", "B", "Lead"}));
    }

    // The store is one short of full, so Lead takes the last place, Pad is refused and Solo is
    // never started.
    void fullStoreRefusesTheRestAndStillCompletes()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, PresetStoreKit::numberedNames(PresetInterface::maxPresets - 1));
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(
            handler, {writeCollection(collectionOf({entry("Lead"), entry("Pad"), entry("Solo")}))});
        recordSignals(handler);
        // The test fails if this debug message is not logged, and the message is not printed when
        // it is.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^The preset store is full"));

        handler.slotImportOldPreset();

        // Pad shows its progress but gets no add/remove, and Solo shows none. "menu 999" selects
        // the last place, since maxPresets is 1000.
        QCOMPARE(
            events, (QStringList {"found", progress("Lead"), "add/remove", progress("Pad"), "menu 999", "complete"}));
        QCOMPARE(store.slotGetNumPresetsInJson(), PresetInterface::maxPresets);
        QCOMPARE(TestBundle::readFile(store.jsonPath), storeText(store));
    }

    // The import processes events between presets; commands reaching the store meanwhile are ignored.
    void storeCommandsWaitWhileTheImportRuns()
    {
        TestBundle::writeFile(TestBundle::presetsPath("Blank.vantelopreset"), "{}");
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        store.slotStoreValue("key01_note1", 90, -1);
        ImportExportHandler handler(&store);
        // Copying first gives the paste commands something to paste if they were carried out.
        CopyPasteHandler clipboard(&store);
        clipboard.slotCopyPreset();
        const QString collection = writeCollection(collectionOf({entry("Lead"), entry("Pad")}));
        TestBundle::writeFile(dir->filePath("one.vantelopreset"), "{}");
        // The chooser offers three answers, so a nested import that opened its own dialog would
        // take one; the single request checked below shows none did.
        ScriptedFileChooser *chooser
            = ScriptedFileChooser::installOn(handler, {collection, collection, dir->filePath("one.vantelopreset")});
        bool commandsSent = false;
        // The commands are sent once, on the first progress signal, while the import is running.
        // The flag keeps the later progress signals from sending them again.
        connect(&handler, &ImportExportHandler::signalImportingPresetNum, this, [&] {
            if (commandsSent) {
                return;
            }
            commandsSent = true;
            handler.slotImportOldPreset();
            handler.slotImportPreset();
            store.slotSavePreset();
            store.slotSavePresetAs("A copy1");
            store.slotDeletePreset();
            store.slotRevertPreset();
            clipboard.slotPasteNewPreset();
            clipboard.slotPastePreset();
            clipboard.slotClearPreset();
        });

        handler.slotImportOldPreset();

        QVERIFY(commandsSent);
        QCOMPARE(chooser->requests.size(), 1);
        // No preset was deleted, copied, pasted or cleared, and the edit is still unsaved.
        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"A", "B", "Lead", "Pad"}));
        QCOMPARE(store.jsonMasterMapCopy.value(presetKey(0)).toMap().value("key01_note1"), QVariant(90));
        QCOMPARE(store.jsonMasterMap.value(presetKey(0)).toMap().value("key01_note1"), QVariant(60));
        QVERIFY(!store.importRunning);
        // Once the import is over, the store takes commands again, and the save moves the pending
        // 90 into the master map.
        store.slotSavePreset();
        QCOMPARE(store.jsonMasterMap.value(presetKey(0)).toMap().value("key01_note1"), QVariant(90));
    }

    // The progress text changes with every preset, but the window paints it at most once a frame
    // (a few tens of milliseconds): painting it after every preset took a fifth of a large import.
    void progressPaintedAtMostOnceAFrame()
    {
        QList<QVariantMap> entries;
        for (int i = 0; i < 100; ++i) {
            entries << entry(QStringLiteral("Preset %1").arg(i));
        }
        const QString path = writeCollection(collectionOf(entries));
        PresetInterface store;
        PresetStoreKit::fill(store, {});
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {path});
        // The label shows each progress text as it comes.
        QLabel progress;
        connect(&handler, &ImportExportHandler::signalImportingPresetNum, &progress, &QLabel::setText);
        progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&progress));
        // The counter is installed after the window is exposed, so the paints of first showing are
        // not counted.
        PaintCounter paints(&progress);

        QElapsedTimer clock;
        clock.start();
        handler.slotImportOldPreset();
        const qint64 took = clock.elapsed();

        QCOMPARE(store.slotGetNumPresetsInJson(), 100);
        QVERIFY2(paints.count >= 1, "the first preset's progress was not shown");
        // At most one paint per 30 ms plus two to spare. An import that takes 600 ms may paint 22
        // times.
        QVERIFY2(paints.count <= took / 30 + 2,
            qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.count).arg(took)));
    }

    // Not a timed test: reports how long a 1000-preset collection takes to import.
    void benchmarkThousandPresetCollection()
    {
        // maxPresets entries, with the names cycling through 400 values. Varying Key 1's note and
        // making every third entry's CC1 and Pan active keeps the presets from being all the same.
        QList<QVariantMap> entries;
        for (int i = 0; i < PresetInterface::maxPresets; ++i) {
            QVariantMap old = oldPreset();
            old = changed(old, {"Key_1::", "Note_1"}, leaf(i % 128));
            if (i % 3 == 0) {
                old = withActive(old, {"CC1_Modline::", "Pan_Modline::"});
            }
            entries << entry(QStringLiteral("Preset %1").arg(i % 400), old);
        }
        const QString path = writeCollection(collectionOf(entries));
        PresetInterface store;
        PresetStoreKit::fill(store, {});
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {path});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);

        // QBENCHMARK_ONCE runs the import a single time and reports how long it took.
        QBENCHMARK_ONCE
        {
            handler.slotImportOldPreset();
        }

        QCOMPARE(added.size(), PresetInterface::maxPresets);
        // The last entry, i = 999, is named "Preset 199", which already came at i = 199 and i =
        // 599, so the third one gets count 2.
        QCOMPARE(store.jsonMasterMap.value(presetKey(999)).toMap().value("preset_name"), QVariant("Preset 199 V1.0 2"));
        QCOMPARE(TestBundle::readFile(store.jsonPath), storeText(store));
    }
};

// QTEST_MAIN makes a QApplication when the widgets module is linked, which the QLabel in the paint
// test needs.
QTEST_MAIN(TestV1Import)
#include "tst_v1import.moc"
