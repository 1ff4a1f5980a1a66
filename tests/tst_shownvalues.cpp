// Values no field can show as they are, from every file the editor reads (the preset store, an
// imported preset, the blank preset of Clear Preset, a version 1.0 collection, the settings):
// the window, the image the device gets and the file saved afterwards hold the same value.
#include "devicerecords.h"
#include "editorundertest.h"
#include "globalpresetinterface.h"
#include "keyedit.h"
#include "keytab.h"
#include "mainwindow.h"
#include "miditab.h"
#include "modlines.h"
#include "presetinterface.h"
#include "setlist.h"
#include "testbundle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// File name of the preset store, read back from the presets path after a save or an import to see
// what was written.
const QString storeFile = QStringLiteral("Vantelo.json");

// Parses the file's bytes as JSON and turns the document into a map, so a file whose top level is
// not a JSON object gives an empty map.
QVariantMap readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestBundle::readFile(path)).toVariant().toMap();
}

// Serializes the map as a JSON object and writes it through TestBundle, so the editor later reads
// exactly this map from disk.
void writeJson(const QString &path, const QVariantMap &map)
{
    TestBundle::writeFile(path, QJsonDocument::fromVariant(map).toJson());
}

// Takes the map by value, so the caller's map is untouched; every key in changes overrides the
// same key. Example: merged({a:1, b:2}, {b:3}) gives {a:1, b:3}, so the innermost merge in the
// preset test lets the tested key win over alongside.
QVariantMap merged(QVariantMap map, const QVariantMap &changes)
{
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}

// A value as the comparisons tell values apart: a number of any type, a text, or anything else.
QString described(const QVariant &value)
{
    // Int, LongLong and Double all become "number", so a spin box's 127 equals a parsed 127.0,
    // while "5" stays "text \"5\"" apart from number 5. Any other type is shown with its type
    // name, e.g. a bool as "bool true".
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QStringLiteral("number %1").arg(value.toDouble());
    case QMetaType::QString:
        return QStringLiteral("text \"%1\"").arg(value.toString());
    default:
        return QStringLiteral("%1 %2").arg(QLatin1String(value.typeName()), value.toString());
    }
}

// Holds nullptr rather than being invalid, so writeJson stores an explicit JSON null under the
// key; missing instead makes the test drop the key altogether.
const QVariant null = QVariant::fromValue(nullptr);
// A kept value of a table row that the preset lacks: the key is left out of it.
const QVariant missing;

} // namespace

// Each test writes the bundle's files through EditorUnderTest's static helpers first, then starts
// the editor, drives its widgets and reads back the files it saved. init and cleanup give every
// data row its own bundle and editor.
class TestShownValues : public QObject
{
    Q_OBJECT

private:
    // Owned by the test; it is reset in cleanup, so no editor outlives its row.
    std::unique_ptr<EditorUnderTest> editor;
    // Non-owning pointer returned by start() or startConnected(); cleanup clears it together with
    // the editor that made it.
    MainWindow *window = nullptr;

    // The mode whose radio button of the group is checked, empty when none is.
    QString checkedMode(const QString &prefix, const QStringList &modes) const
    {
        // Button names are prefix plus mode, e.g. "noteMode" and "Legato" give "noteModeLegato".
        // The list order decides which mode is returned, and the first checked one wins.
        for (const QString &mode : modes) {
            if (editor->find<QRadioButton>(prefix + mode)->isChecked()) {
                return mode;
            }
        }
        return QString();
    }

    // What the window shows under a preset value key.
    QVariant shownValue(const QString &key) const
    {
        // The two mode keys are shown by radio groups rather than one field named by the key, so
        // they are answered as text before any field lookup.
        if (key == QLatin1String("settings_note_mode")) {
            return checkedMode(QStringLiteral("noteMode"), {"Normal", "Legato", "Toggle", "Hold"});
        }
        if (key == QLatin1String("settings_key_safety_mode")) {
            return checkedMode(QStringLiteral("keySafety"), {"SingleKey", "MultiKey"});
        }
        QWidget *field = nullptr;
        if (key.startsWith(QLatin1String("modline"))) {
            // For "modline3_gain", mid(7, 1) is "3", giving modlineRows[2], and mid(9) is "gain",
            // the child's name. Only one-digit row numbers parse here.
            const int row = key.mid(7, 1).toInt();
            field = window->midiTab->modlineRows[row - 1]->findChild<QWidget *>(key.mid(9));
        } else if (key.startsWith(QLatin1String("key"))) {
            // For "key01_note1", mid(3, 2) is "01", giving keyEdits[0], and mid(6) is "note1". The
            // key number must have two digits.
            const int footKey = key.mid(3, 2).toInt();
            field = window->keyTab->keyEdits[footKey - 1]->findChild<QWidget *>(key.mid(6));
        } else {
            // Other keys, such as "voice_a_channel" or "preset_displayname_1", are taken as object
            // names searched across the editor.
            field = editor->find<QWidget>(key);
        }
        // Menus compare as their text and decimal boxes as doubles; every remaining field is read
        // as an integer spin box.
        if (auto *menu = qobject_cast<QComboBox *>(field)) {
            return menu->currentText();
        }
        if (auto *decimals = qobject_cast<QDoubleSpinBox *>(field)) {
            return decimals->value();
        }
        return qobject_cast<QSpinBox *>(field)->value();
    }

    // What the Settings tab shows under a settings key: a sensitivity, or 1 or 0 for a check box.
    QVariant shownSetting(const QString &key) const
    {
        // A check box gives the int 1 or 0. A slider's position is read as hundredths, e.g. 123
        // gives 1.23.
        if (auto *box = qobject_cast<QCheckBox *>(editor->find<QWidget>(key))) {
            return box->isChecked() ? 1 : 0;
        }
        return editor->find<QSlider>(key)->value() / 100.0;
    }

    // Wraps one preset in a list for recordsOf, giving the device bytes the editor would build for
    // just that preset.
    static QByteArray recordOf(const QVariantMap &preset)
    {
        return EditorUnderTest::recordsOf({preset});
    }

private Q_SLOTS:
    // Runs before every data row, so each row starts from a bundle reset by freshBundle and a
    // newly made EditorUnderTest.
    void init()
    {
        EditorUnderTest::freshBundle();
        editor = std::make_unique<EditorUnderTest>();
    }

    // Runs after every row, even a failing one, so the next row's init never finds an editor or
    // window left over.
    void cleanup()
    {
        editor.reset();
        window = nullptr;
    }

    void presetValuesShowAsTheyAreKeptAndSent_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<QVariant>("shown");
        // The preset shown before: what a field that ignores the kept value would still show.
        QTest::addColumn<QVariantMap>("before");
        // Further values of the preset, for fields that depend on them.
        QTest::addColumn<QVariantMap>("alongside");

        // One odd value: key and kept go into the preset under test, shown is what the field must
        // display, and before is merged into the preset shown first.
        struct Case
        {
            const char *name;
            QString key;
            QVariant kept;
            QVariant shown;
            QVariantMap before;
            QVariantMap alongside;
        };
        // Makes modline 3 a CC row with a voice A source, so its gain, offset, minimum, maximum
        // and CC number are the row's live values.
        const QVariantMap ccRow {{"modline3_destination", "CC"}, {"modline3_source_a", "Pressure"}};
        // The expected values trace the field limits, e.g. note 999 shows 127, 61.6 rounds to 62,
        // gain 1.234 shows 1.23 at two decimals, and offset 128 shows 127 at the top of its signed
        // byte. A missing key shows the default, e.g. note 60 or channel 1.
        const QList<Case> cases {
            {"note above its range", "key01_note1", 999, 127, {}, {}},
            {"note below its range", "key07_note3", -5, -1, {}, {}},
            {"fractional note", "key02_note2", 61.6, 62, {}, {}},
            {"note as a text of a number", "key03_note1", "70", 70, {}, {}},
            {"note as a text of no number", "key03_note1", "sixty", 0, {}, {}},
            {"note as null", "key04_note1", null, 0, {}, {}},
            {"note as an object", "key05_note2", QVariantMap {{"a", 1}}, 0, {}, {}},
            {"channel above its range", "voice_a_channel", 99, 16, {}, {}},
            {"channel below its range", "voice_a_channel", 0, 1, {}, {}},
            {"channel as a text of a number", "voice_a_channel", "5", 5, {}, {}},
            {"channel as a text of no number", "voice_a_channel", "five", 1, {}, {}},
            {"channel as a text of a fraction", "voice_a_channel", "2.5", 1, {}, {}},
            {"voice B channel below its range", "voice_b_channel", -3, 0, {}, {}},
            {"bank above its range", "voice_a_bank", 200, 127, {}, {}},
            {"bank below its range", "voice_b_bank", -7, -1, {}, {}},
            {"program change above its range", "voice_a_programchange", 128, 127, {}, {}},
            {"bend range below its range", "voice_a_bend_range", 0, 1, {}, {}},
            {"bend range above its range", "voice_b_bend_range", 24, 12, {}, {}},
            {"fractional bend range", "voice_a_bend_range", 2.5, 3, {}, {}},
            {"transpose above its range", "voice_b_transpose", 13, 12, {}, {}},
            {"transpose below its range", "voice_a_transpose", -99, -12, {}, {}},
            {"transpose as true", "voice_a_transpose", true, 1, {}, {}},
            {"unknown note mode", "settings_note_mode", "Bogus", "Normal", {{"settings_note_mode", "Hold"}}, {}},
            {"note mode as a number", "settings_note_mode", 3, "Normal", {{"settings_note_mode", "Legato"}}, {}},
            {"note mode in lower case", "settings_note_mode", "hold", "Normal", {{"settings_note_mode", "Toggle"}}, {}},
            {"note mode as null", "settings_note_mode", null, "Normal", {{"settings_note_mode", "Hold"}}, {}},
            {"unknown key safety", "settings_key_safety_mode", "Both", "SingleKey",
                {{"settings_key_safety_mode", "MultiKey"}}, {}},
            {"display character the display lacks", "preset_displayname_1", "K", "D", {{"preset_displayname_1", "Z"}},
                {}},
            {"display character in lower case", "preset_displayname_3", "a", "L", {{"preset_displayname_3", "Z"}}, {}},
            {"display character as a number", "preset_displayname_2", 5, "5", {{"preset_displayname_2", "Z"}}, {}},
            {"display character as null", "preset_displayname_4", null, "", {{"preset_displayname_4", "Z"}}, {}},
            {"display character as true", "preset_displayname_4", true, "T", {{"preset_displayname_4", "Z"}}, {}},
            {"velocity row without its destination", "modline1_destination", "Off", "Note", {}, {}},
            {"velocity row without its voice A source", "modline1_source_a", "Off", "Velocity",
                {{"modline1_source_a", "Velocity (Inverted)"}}, {}},
            {"velocity row with a voice B source of another row", "modline1_source_b", "Pressure", "Off",
                {{"modline1_source_b", "Velocity"}, {"voice_b_channel", 2}}, {}},
            {"destination of the velocity row on another row", "modline3_destination", "Note", "Off",
                {{"modline3_destination", "Bend"}}, {}},
            {"unknown source", "modline3_source_b", "Sideways", "Off", {{"modline3_source_b", "Tilt"}}, ccRow},
            {"source as null", "modline3_source_a", null, "Off", {{"modline3_source_a", "Tilt"}},
                {{"modline3_destination", "CC"}}},
            {"unknown table", "modline3_table", "Wavy", "Linear", {{"modline3_table", "Sine"}}, {}},
            {"gain above its range", "modline3_gain", 1234.5, 999.99, {}, ccRow},
            {"gain below its range", "modline3_gain", -5000, -999.0, {}, ccRow},
            {"gain finer than its decimals", "modline3_gain", 1.234, 1.23, {}, ccRow},
            {"gain as a text of a number", "modline3_gain", "2.25", 2.25, {}, ccRow},
            {"gain as a text of no number", "modline3_gain", "x", 0.0, {}, ccRow},
            {"offset just above its range", "modline3_offset", 128, 127, {}, ccRow},
            {"offset just below its range", "modline3_offset", -129, -128, {}, ccRow},
            {"offset above its range", "modline3_offset", 5000, 127, {}, ccRow},
            {"offset below its range", "modline3_offset", -1000, -128, {}, ccRow},
            {"minimum below its range", "modline3_min", -4, 0, {}, ccRow},
            {"minimum as a list", "modline3_min", QVariantList {1}, 0, {}, ccRow},
            {"maximum above its range", "modline3_max", 300, 127, {}, ccRow},
            {"CC number above its range", "modline3_cc_number", 500, 127, {}, ccRow},
            {"CC number of none on a CC row", "modline3_cc_number", -1, 0, {}, ccRow},
            {"CC number above its range on a row that is off", "modline5_cc_number", 500, 127, {}, {}},
            {"missing note", "key01_note1", missing, 60, {}, {}},
            {"missing channel", "voice_a_channel", missing, 1, {{"voice_a_channel", 9}}, {}},
            {"missing note mode", "settings_note_mode", missing, "Normal", {{"settings_note_mode", "Hold"}}, {}},
            {"missing key safety", "settings_key_safety_mode", missing, "SingleKey",
                {{"settings_key_safety_mode", "MultiKey"}}, {}},
            {"missing display character", "preset_displayname_2", missing, "F", {{"preset_displayname_2", "Z"}}, {}},
            {"missing table", "modline3_table", missing, "Linear", {{"modline3_table", "Sine"}}, ccRow},
            {"missing gain", "modline4_gain", missing, 1.0, {{"modline4_gain", 3.5}}, {}},
            {"missing CC number on a CC row", "modline3_cc_number", missing, 20, {{"modline3_cc_number", 90}}, ccRow},
        };
        // Each case runs once per source, with rows named like "note above its range: imported".
        // The source text must match the literals the test function compares against.
        for (const char *source : {"in the store", "imported", "cleared to"}) {
            for (const Case &c : cases) {
                QTest::addRow("%s: %s", c.name, source)
                    << QString(source) << c.key << c.kept << c.shown << c.before << c.alongside;
            }
        }
    }

    void presetValuesShowAsTheyAreKeptAndSent()
    {
        QFETCH(QString, source);
        QFETCH(QString, key);
        QFETCH(QVariant, kept);
        QFETCH(QVariant, shown);
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, alongside);
        // The preset shown first is the base "Before" preset with the row's before values on top.
        // The odd preset layers alongside and then the tested key over the base "Odd" preset.
        const QVariantMap shownBefore = merged(EditorUnderTest::preset("Before", 40), before);
        QVariantMap odd = merged(EditorUnderTest::preset("Odd", 45), merged(alongside, {{key, kept}}));
        // An invalid kept value stands for a missing key, so the key is removed rather than
        // written, which sets these rows apart from the null rows.
        if (!kept.isValid()) {
            odd.remove(key);
        }
        // The temporary directory and the import file inside it are deleted when dir goes out of
        // scope at the end of the row.
        const QTemporaryDir dir;
        const QString importedFile = dir.filePath("Odd.vantelopreset");
        int shownIndex = 1;
        // Only the store source puts the odd preset in the store. For the other sources the store
        // holds just "Before", so the odd values can reach the window only through import or Clear
        // Preset.
        if (source == "in the store") {
            EditorUnderTest::writeStore({shownBefore, odd});
        } else {
            EditorUnderTest::writeStore({shownBefore});
        }
        // The same odd map is written both as the import file and as the blank preset, so all
        // three sources read identical values.
        writeJson(importedFile, odd);
        writeJson(TestBundle::presetsPath("Blank.vantelopreset"), odd);

        // Started only after every file is written, so the editor reads them at startup.
        window = editor->start();
        if (source == "in the store") {
            // Index 1 is the odd preset, second in the store.
            editor->find<QComboBox>("presetmenu")->setCurrentIndex(1);
        } else if (source == "imported") {
            // Queues the path before the action fires, so the import's file dialog answers with
            // importedFile.
            editor->answerFileDialogs({importedFile});
            editor->menuAction("Import Preset")->trigger();
        } else {
            // Clear Preset loads the blank preset into the current slot, so the shown preset stays
            // at index 0 instead of 1.
            editor->menuAction("Clear Preset")->trigger();
            shownIndex = 0;
        }
        // Confirms the odd preset is the one shown before any field is read.
        QCOMPARE(window->presetInterface->currentPresetIndex, shownIndex);

        // Compared through described, so a kept double and an int spin box count as equal when
        // their numbers match.
        QCOMPARE(described(shownValue(key)), described(shown));
        // The preset is kept as it shows: nothing of a preset read from a file is left unsaved.
        if (source != "cleared to") {
            // Only the file-read sources are held to a clean state here; every source is checked
            // clean after the save below.
            QVERIFY(!window->presetDirty);
        }
        // The saved preset is looked up under the store name for the shown index, e.g.
        // "Preset_001" for index 1, as the V1.0 test reads it.
        editor->find<QToolButton>("save")->click();
        const QVariantMap saved = readJson(TestBundle::presetsPath(storeFile))
                                      .value(window->presetInterface->slotGetPresetStringFromInt(shownIndex))
                                      .toMap();
        // The file must hold the shown value, not the kept one.
        QCOMPARE(described(saved.value(key)), described(shown));
        // Putting the window's value back into the saved preset must not change the device record,
        // so the device would get exactly what is shown.
        QCOMPARE(recordOf(saved), recordOf(merged(saved, {{key, shownValue(key)}})));
        QVERIFY(!window->presetDirty);
    }

    // Sensitivities are expected at slider steps, e.g. 1.234 shows 1.23, and within their limits:
    // global stops at 5.0 and select at 2.55. For switches the table expects 2, -1 and "yes" to
    // show 1, and 0.25 and null to show 0.
    void settingsShowAsTheyAreKeptAndSent_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("sensitivity above its range") << "globalSensitivity" << QVariant(7.5) << QVariant(5.0);
        QTest::newRow("sensitivity below its range") << "selectSensitivity" << QVariant(-1) << QVariant(0.0);
        QTest::newRow("select sensitivity above its range") << "selectSensitivity" << QVariant(2.56) << QVariant(2.55);
        QTest::newRow("select sensitivity far above its range")
            << "selectSensitivity" << QVariant(5.0) << QVariant(2.55);
        QTest::newRow("sensitivity finer than a slider step")
            << "globalSensitivity" << QVariant(1.234) << QVariant(1.23);
        QTest::newRow("sensitivity as a text of a number") << "globalSensitivity" << QVariant("2.5") << QVariant(2.5);
        QTest::newRow("sensitivity as a text of no number") << "selectSensitivity" << QVariant("fast") << QVariant(0.0);
        QTest::newRow("switch above 1") << "velocityOverride" << QVariant(2) << QVariant(1);
        QTest::newRow("switch below 0") << "midiVolume" << QVariant(-1) << QVariant(1);
        QTest::newRow("switch as a fraction") << "velocityOverride" << QVariant(0.25) << QVariant(0);
        QTest::newRow("switch as a text") << "midiVolume" << QVariant("yes") << QVariant(1);
        QTest::newRow("switch as null") << "velocityOverride" << null << QVariant(0);
    }

    void settingsShowAsTheyAreKeptAndSent()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, kept);
        QFETCH(QVariant, shown);
        // Only the row's key departs from these four defaults.
        const QVariantMap defaults {
            {"globalSensitivity", 0.5}, {"selectSensitivity", 0.5}, {"midiVolume", 0}, {"velocityOverride", 0}};
        EditorUnderTest::writeSettings(merged(defaults, {{key, kept}}));
        // A one-preset store so the editor starts with a preset to show.
        EditorUnderTest::writeStore({EditorUnderTest::preset("Only")});

        window = editor->start();

        // Read once and reused below, so the image check uses what the window showed at startup.
        const QVariant shownOnScreen = shownSetting(key);
        QCOMPARE(described(shownOnScreen), described(shown));

        // Another setting's edit has the settings file written, at the latest when the window closes.
        const QString edited = key == "midiVolume" ? "velocityOverride" : "midiVolume";
        editor->find<QCheckBox>(edited)->click();
        editor->quit();
        // The settings live under the file's "Global" object.
        const QVariantMap saved = readJson(TestBundle::presetsPath("settings.json")).value("Global").toMap();
        // Proves the file was written after the click, so the next checks read fresh contents.
        QCOMPARE(saved.value(edited), QVariant(1));
        QCOMPARE(described(saved.value(key)), described(shown));
        // Putting the on-screen value into the saved settings leaves the device's settings image
        // unchanged.
        QCOMPARE(EditorUnderTest::settingsImageOf(saved),
            EditorUnderTest::settingsImageOf(merged(saved, {{key, shownOnScreen}})));
    }

    // The report's own example, to the device: what the window shows is what the device gets.
    void importedPresetReachesTheDeviceAsShown()
    {
        // Three out-of-range values in one imported preset: note 999, channel 99 and an unknown
        // note mode.
        const QVariantMap odd = merged(EditorUnderTest::preset("Odd"),
            {{"key01_note1", 999}, {"voice_a_channel", 99}, {"settings_note_mode", "Bogus"}});
        const QTemporaryDir dir;
        const QString importedFile = dir.filePath("Odd.vantelopreset");
        writeJson(importedFile, odd);
        // The preset shown first uses Hold, so a shown "Normal" must come from the imported
        // preset.
        EditorUnderTest::writeStore({merged(EditorUnderTest::preset("Before"), {{"settings_note_mode", "Hold"}})});
        // startConnected yields a null window if it fails, and QVERIFY stops the test before it is
        // used.
        window = editor->startConnected();
        QVERIFY(window);

        editor->answerFileDialogs({importedFile});
        editor->menuAction("Import Preset")->trigger();
        // The odd preset goes into the first setlist slot, so the update sends it.
        auto *firstSlot = window->setlistTab->findChild<QComboBox *>("setlistmenu0");
        firstSlot->setCurrentIndex(firstSlot->findText("Odd"));
        QCOMPARE(shownValue("key01_note1"), QVariant(127));
        // The key's text field names note 127 as "G8".
        QCOMPARE(window->keyTab->keyEdits[0]->findChild<QLineEdit *>("lineEdit1")->text(), QString("G8"));
        QCOMPARE(shownValue("voice_a_channel"), QVariant(16));
        QCOMPARE(shownValue("settings_note_mode"), QVariant("Normal"));
        QVERIFY(!window->presetDirty);

        // Waits both for one preset record and for sending to end, so the rejected list is
        // complete before it is checked.
        editor->find<QToolButton>("update")->click();
        QTRY_COMPARE(editor->device->presetRecords.size(), 1);
        QTRY_VERIFY(!window->isSending);
        const QByteArray record = editor->device->presetRecords.first();
        // Byte by byte the record holds what the window shows: note 127, channel 16 and note mode
        // 0 for "Normal".
        QCOMPARE(quint8(record.at(SCENE::Key_1)), quint8(127));
        QCOMPARE(quint8(record.at(SCENE::Voice_Settings_A + VOICE_SETTINGS::Channel)), quint8(16));
        QCOMPARE(quint8(record.at(SCENE::Note_Mode)), quint8(0));
        // An empty list means the device took every byte it got.
        QCOMPARE(editor->device->rejected, QStringList());
    }

    // The fields whose byte holds less than a spin box or slider could show: at and beyond their
    // limits, the device gets what the window shows (the offset a signed byte, the select
    // sensitivity hundredths).
    void byteFieldsReachTheDeviceAsShown_data()
    {
        QTest::addColumn<QVariant>("keptOffset");
        QTest::addColumn<int>("shownOffset");
        QTest::addColumn<QVariant>("keptSensitivity");
        QTest::addColumn<int>("shownPosition");
        // The offset is held at -128 to 127 (a signed byte) and the select sensitivity at 0 to 255
        // hundredths. For example 2.56 becomes 255, and -0.01 becomes 0.
        QTest::newRow("at their upper limits") << QVariant(127) << 127 << QVariant(2.55) << 255;
        QTest::newRow("at their lower limits") << QVariant(-128) << -128 << QVariant(0.0) << 0;
        QTest::newRow("just above their ranges") << QVariant(128) << 127 << QVariant(2.56) << 255;
        QTest::newRow("just below their ranges") << QVariant(-129) << -128 << QVariant(-0.01) << 0;
        QTest::newRow("far above their ranges") << QVariant(999) << 127 << QVariant(5.0) << 255;
        QTest::newRow("far below their ranges") << QVariant(-200) << -128 << QVariant(-5.0) << 0;
    }

    void byteFieldsReachTheDeviceAsShown()
    {
        QFETCH(QVariant, keptOffset);
        QFETCH(int, shownOffset);
        QFETCH(QVariant, keptSensitivity);
        QFETCH(int, shownPosition);
        // Modline 3 is the first CC row: it goes to the record's CC1 slot.
        const QVariantMap preset = merged(EditorUnderTest::preset("Odd"),
            {{"modline3_destination", "CC"}, {"modline3_source_a", "Pressure"}, {"modline3_offset", keptOffset}});
        // Store, setlist and settings are all written before start, so the connected editor reads
        // the odd values at startup.
        EditorUnderTest::writeStore({preset});
        EditorUnderTest::writeSetlist({"Odd"});
        EditorUnderTest::writeSettings({{"globalSensitivity", 1.0}, {"selectSensitivity", keptSensitivity},
            {"midiVolume", 0}, {"velocityOverride", 0}});
        window = editor->startConnected();
        QVERIFY(window);

        // Besides the fields, the editor's in-memory preset map and global settings must already
        // hold the limited values before anything is sent.
        QCOMPARE(shownValue("modline3_offset"), QVariant(shownOffset));
        QCOMPARE(editor->find<QSlider>("selectSensitivity")->value(), shownPosition);
        QCOMPARE(window->presetInterface->jsonMasterMap.value("Preset_000").toMap().value("modline3_offset"),
            QVariant(shownOffset));
        // qRound after multiplying absorbs floating error, e.g. 2.55 * 100 comes out just under
        // 255 and rounds to 255.
        QCOMPARE(qRound(window->globalPresetInterface->globalSettings().value("selectSensitivity").toDouble() * 100),
            shownPosition);

        editor->find<QToolButton>("update")->click();
        QTRY_COMPARE(editor->device->presetRecords.size(), 1);
        QTRY_VERIFY(!window->isSending);
        const QByteArray record = editor->device->presetRecords.first();
        // The byte is read as signed, so 0x80 gives -128 rather than 128.
        QCOMPARE(int(qint8(record.at(SCENE::CC1 + MODLINE::Offset))), shownOffset);
        // The settings byte is read unsigned, so 255 stays 255.
        QCOMPARE(int(quint8(editor->device->settingsImage.at(STANDALONE_SETTINGS::Select_Sensitivity))), shownPosition);
        QCOMPARE(editor->device->rejected, QStringList());
    }

    // A version 1.0 collection's values go through the same fields.
    void versionOneImportKeepsWhatTheWindowShows()
    {
        // Wraps each value in a one-element list, the form this collection uses for its leaves.
        const auto leaf = [](const QVariant &value) { return QVariantList {value}; };
        // Channel 99, transpose -40, an unknown note mode and display character "W" are expected
        // to show as 16, -12, "Normal" and "D".
        const QVariantMap data {
            {"Voice_Settings_A::", QVariantMap {{"Channel", leaf(99)}, {"Transpose", leaf(-40)}}},
            // Voice B off, as the velocity modline without a voice B source has it shown.
            {"Voice_Settings_B::", QVariantMap {{"Channel", leaf(0)}}},
            {"Note_Mode", leaf("Bogus")},
            {"Alphanum_Display::", QVariantMap {{"Display_Slot_1", leaf("W")}}},
        };
        // The single preset is nested as presets, then bank, then "old", with its name and data.
        const QVariantMap collection {{"presets",
            QVariantMap {{"bank", QVariantMap {{"old", QVariantMap {{"name", leaf("Old")}, {"data", data}}}}}}}};
        const QTemporaryDir dir;
        // Has the same file name as the store but sits in the temporary directory, so the bundle's
        // store is not overwritten.
        const QString collectionFile = dir.filePath("Vantelo.json");
        writeJson(collectionFile, collection);
        EditorUnderTest::writeStore({merged(EditorUnderTest::preset("Before"), {{"settings_note_mode", "Hold"}})});
        window = editor->start();

        editor->answerFileDialogs({collectionFile});
        editor->menuAction("Import All Presets from V1.0")->trigger();
        // Waits until the imported preset is current at index 1, after "Before" at index 0.
        QTRY_COMPARE(window->presetInterface->currentPresetIndex, 1);

        // No save click comes first, so the import alone must have written the preset to the
        // store.
        const QVariantMap saved = readJson(TestBundle::presetsPath(storeFile)).value("Preset_001").toMap();
        const QVariantMap expected {{"voice_a_channel", 16}, {"voice_a_transpose", -12},
            {"settings_note_mode", "Normal"}, {"preset_displayname_1", "D"}};
        // Each value must match in the window and in the store; these compare the variants
        // themselves rather than through described.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QCOMPARE(shownValue(it.key()), it.value());
            QCOMPARE(saved.value(it.key()), it.value());
        }
        QVERIFY(!window->presetDirty);
    }
};

// QTEST_MAIN builds main to run the class's test slots. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestShownValues)
#include "tst_shownvalues.moc"
