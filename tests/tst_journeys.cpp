// The editor used from start to end as its user does, against the real main window with the
// simulated Vantelo: first starts, building and sending a setlist, the preset files and the
// clipboard, a firmware update, and quitting while work is still under way.
#include "devicerecords.h"
#include "editorundertest.h"
#include "globalpresetinterface.h"
#include "importexporthandler.h"
#include "keyedit.h"
#include "keytab.h"
#include "mainwindow.h"
#include "menuitems.h"
#include "miditab.h"
#include "modlines.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "scriptedfilechooser.h"
#include "sendendwatch.h"
#include "setlist.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// End-to-end tests that drive one MainWindow through EditorUnderTest and check three things after
// each user step: the window's widgets, the JSON files in the test bundle, and the records the
// simulated device received. Before each test, init builds a fresh bundle and a new editor, and
// cleanup tears both down. Each test stages the files it needs and then calls start or
// startConnected, which sets window. The helpers below all read window, so they work only after a
// start, and again after each restart. Widgets are found by object name, so renaming a widget
// breaks these lookups.
const QString emptySlot = QStringLiteral("[EMPTY]");
// Names of the shipped store's presets, in the order the preset menu is expected to list them;
// buildASetlistAndSendIt appends its new preset to this list.
const QStringList shippedPresets {
    QStringLiteral("Middle C Octave"), QStringLiteral("Bass Pedals"), QStringLiteral("Major Chords")};
// Path fixed at build time from the VANTELO_TEST_FIXTURES macro; both version 1.0 import tests
// read it.
const QString v1Collection = QStringLiteral(VANTELO_TEST_FIXTURES "/v1_collection.json");

// Data that does not parse to a JSON object comes back as an empty map, which tests compare
// against QVariantMap() to mean a store with no presets.
QVariantMap readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestBundle::readFile(path)).toVariant().toMap();
}

} // namespace

// QtTest runs each private slot as one test, with init before it and cleanup after it, so no test
// sees files or windows from another. A slot with a _data partner runs once per data row.
class TestJourneys : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and destroyed in cleanup; quit followed by start on the same editor
    // simulates a restart within one test.
    std::unique_ptr<EditorUnderTest> editor;
    // Not owned here. It is replaced by every start or startConnected and set back to null in
    // cleanup, so a pointer from an earlier run is never reused.
    MainWindow *window = nullptr;

    // A failing QVERIFY here records the failure and returns from this helper only, so the calling
    // test goes on.
    void startConnected()
    {
        window = editor->startConnected();
        QVERIFY(window);
        // Key clicks in type need an active window to reach their field.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Types into a field as the user does: it takes the focus, its text is replaced, Return ends it.
    void type(QWidget *field, const QString &text)
    {
        // Focus arrives through the event loop, so the next line retries until the field really
        // has it.
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->hasFocus());
        // Ctrl+A selects the old text so the typed characters replace it instead of adding to it;
        // Return then ends the edit the way a user would.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static void choose(QComboBox *menu, const QString &text)
    {
        // findText matches the whole text exactly, so "Lead" never picks "Lead Live"; a missing
        // entry fails with that text as the message.
        const int index = menu->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        menu->setCurrentIndex(index);
    }

    QComboBox *slotMenu(int slot)
    {
        // Setlist slots are zero-based, from setlistmenu0 to setlistmenu63; a name that is not
        // found gives null.
        return window->setlistTab->findChild<QComboBox *>(QStringLiteral("setlistmenu%1").arg(slot));
    }

    template <typename T> T *keyField(int key, const char *field)
    {
        // key is one-based (1 to 13 in fieldsNotShowing) and is not range-checked before it
        // indexes keyEdits.
        return window->keyTab->keyEdits[key - 1]->findChild<T *>(QLatin1String(field));
    }

    template <typename T> T *modlineField(int row, const char *field)
    {
        // row is one-based, like key in keyField; row 3 is modlineRows[2].
        return window->midiTab->modlineRows[row - 1]->findChild<T *>(QLatin1String(field));
    }

    QVariantMap savedPreset(const QString &name)
    {
        // Reads the saved store, not the edited copy. The loop does not stop at the first hit, so
        // when two presets share a name the last one wins; no match gives an empty map.
        QVariantMap found;
        for (const QVariant &preset : qAsConst(window->presetInterface->jsonMasterMap)) {
            if (preset.toMap().value(QStringLiteral("preset_name")).toString() == name) {
                found = preset.toMap();
            }
        }
        return found;
    }

    QVariantMap workingPreset(const QString &name)
    {
        // Searches jsonMasterMapCopy rather than jsonMasterMap, in index order through
        // slotGetPresetStringFromInt, and returns the first preset with that name or an empty map.
        PresetInterface *store = window->presetInterface;
        for (int i = 0; i < store->slotGetNumPresetsInJson(); ++i) {
            const QVariantMap preset = store->jsonMasterMapCopy.value(store->slotGetPresetStringFromInt(i)).toMap();
            if (preset.value(QStringLiteral("preset_name")).toString() == name) {
                return preset;
            }
        }
        return QVariantMap();
    }

    // The default preset as the window shows it: its modline 1 has no voice B source, so the
    // window turns voice B off to agree.
    static QVariantMap defaultPresetAsShown(const QString &name)
    {
        QVariantMap preset = PresetStoreKit::defaultPreset(name);
        // preset_name and every other key stay as defaultPreset gives them; only voice B's channel
        // is overridden.
        preset.insert(QStringLiteral("voice_b_channel"), 0);
        return preset;
    }

    // The value keys whose fields do not show the preset's value; the modline rows' CC numbers
    // are left out, as their fields cannot show the -1 of rows 1 and 2.
    QStringList fieldsNotShowing(const QVariantMap &preset)
    {
        // Each mismatch is added as "key: shown value", so an empty result means every compared
        // field agrees with the preset.
        QStringList differing;
        const auto compare = [&](const QString &name, const QVariant &shown) {
            if (shown != preset.value(name)) {
                differing << QStringLiteral("%1: %2").arg(name, shown.toString());
            }
        };
        // 13 keys times 5 notes gives 65 spin boxes. Key numbers are padded to two digits: key 3,
        // note 2 gives key03_note2.
        for (int key = 1; key <= 13; ++key) {
            for (int note = 1; note <= 5; ++note) {
                // The first arg fills %1 with the padded key and the second fills %2 with the note
                // number.
                compare(QStringLiteral("key%1_note%2").arg(key, 2, 10, QLatin1Char('0')).arg(note),
                    keyField<QSpinBox>(key, qPrintable(QStringLiteral("note%1").arg(note)))->value());
            }
        }
        // The spin boxes carry the preset key names themselves, for example voice_a_bend_range, so
        // one name serves as both lookup and key.
        for (const char *voice : {"voice_a_", "voice_b_"}) {
            for (const char *field : {"bank", "bend_range", "channel", "programchange", "transpose"}) {
                const QString name = QLatin1String(voice) + QLatin1String(field);
                compare(name, editor->find<QSpinBox>(name)->value());
            }
        }
        // Display name menus are compared by their text, not their index.
        for (int n = 1; n <= 4; ++n) {
            const QString name = QStringLiteral("preset_displayname_%1").arg(n);
            compare(name, editor->find<QComboBox>(name)->currentText());
        }
        // Returns the suffix of the first checked radio button, such as Legato for noteModeLegato,
        // or an empty string when none of the listed buttons is checked.
        const auto checkedMode = [&](const QString &prefix, const QStringList &modes) {
            for (const QString &mode : modes) {
                if (editor->find<QRadioButton>(prefix + mode)->isChecked()) {
                    return mode;
                }
            }
            return QString();
        };
        compare("settings_note_mode", checkedMode("noteMode", {"Normal", "Legato", "Toggle", "Hold"}));
        compare("settings_key_safety_mode", checkedMode("keySafety", {"SingleKey", "MultiKey"}));
        // Each of the six rows compares four menus by text, three spin boxes and the gain.
        for (int row = 1; row <= 6; ++row) {
            const QString prefix = QStringLiteral("modline%1_").arg(row);
            for (const char *menu : {"destination", "source_a", "source_b", "table"}) {
                compare(prefix + menu, modlineField<QComboBox>(row, menu)->currentText());
            }
            for (const char *field : {"min", "max", "offset"}) {
                compare(prefix + field, modlineField<QSpinBox>(row, field)->value());
            }
            // Gain lives in a QDoubleSpinBox, so it is compared as a double.
            compare(prefix + "gain", modlineField<QDoubleSpinBox>(row, "gain")->value());
        }
        return differing;
    }

    QList<QVariantMap> savedPresets(const QStringList &names)
    {
        // Order and repeats are kept, so a setlist that names a preset twice expects its record
        // twice; an unknown name adds an empty map.
        QList<QVariantMap> presets;
        for (const QString &name : names) {
            presets << savedPreset(name);
        }
        return presets;
    }

    void saveAs(const QString &name)
    {
        // Every step must finish within its click: by the time save returns, the dialog and its
        // overlay must already be hidden.
        editor->find<QToolButton>("saveas")->click();
        QVERIFY(window->saveAsDialog->isVisible());
        QTest::keyClicks(window->saveAsDialog->findChild<QLineEdit *>(QStringLiteral("name")), name);
        EditorUnderTest::button(window->saveAsDialog, "save")->click();
        QVERIFY(!window->saveAsDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
    }

    void selectPreset(const QString &name)
    {
        choose(editor->find<QComboBox>("presetmenu"), name);
        // The store's current index has to follow the menu at once, with no wait, for the later
        // edits to land on the chosen preset.
        QCOMPARE(window->presetInterface->currentPresetIndex, editor->find<QComboBox>("presetmenu")->currentIndex());
    }

    void send()
    {
        // A disabled button would make click do nothing, so it is checked first.
        auto *sendButton = editor->find<QToolButton>("update");
        QVERIFY(sendButton->isEnabled());
        sendButton->click();
        // The send has to have ended by the time click returns; the tests rely on this to read the
        // device's records right after.
        QVERIFY(!window->isSending);
    }

    QStringList setlistFileSlots()
    {
        // The setlist file is an object keyed "0" to "63"; a missing key reads as an empty string,
        // so it shows up as a difference from filled().
        const QVariantMap file = readJson(TestBundle::presetsPath(QStringLiteral("setlist.json")));
        QStringList texts;
        for (int slot = 0; slot < 64; ++slot) {
            texts << file.value(QString::number(slot)).toString();
        }
        return texts;
    }

    static QStringList filled(QStringList names)
    {
        // Pads with emptySlot up to 64 entries and leaves a longer list as it is; three names give
        // three entries followed by 61 "[EMPTY]".
        while (names.size() < 64) {
            names << emptySlot;
        }
        return names;
    }

private Q_SLOTS:
    void init()
    {
        // The bundle is reset before the editor is built, so the new editor never sees files from
        // the last test; each test stages its own resources before start.
        EditorUnderTest::freshBundle();
        editor = std::make_unique<EditorUnderTest>();
    }

    void cleanup()
    {
        // The editor goes first; window is then cleared so no stale pointer is kept.
        editor.reset();
        window = nullptr;
    }

    // The build ships a starter store and the settings; the setlist is made at the first start.
    void firstStartOfTheStagedBundle()
    {
        // Staging puts the shipped store and settings in place but no setlist, as the next check
        // shows.
        EditorUnderTest::stageShippedResources();
        const QByteArray shippedStore = TestBundle::readFile(TestBundle::presetsPath("Vantelo.json"));
        QVERIFY(!QFile::exists(TestBundle::presetsPath("setlist.json")));

        window = editor->start();

        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), shippedPresets);
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentIndex(), 0);
        // The setlist file exists after start, but its content is empty.
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("setlist.json")), QByteArray());
        for (int slot = 0; slot < 64; ++slot) {
            QCOMPARE(slotMenu(slot)->currentIndex(), -1);
            // Each slot menu holds one entry more than the store: the empty choice plus one per
            // preset, three shipped presets giving four.
            QCOMPARE(slotMenu(slot)->count(), 1 + shippedPresets.size());
        }
        QCOMPARE(editor->find<QSlider>("globalSensitivity")->value(), 100);
        QCOMPARE(editor->find<QSlider>("selectSensitivity")->value(), 100);
        QVERIFY(!editor->find<QCheckBox>("midiVolume")->isChecked());
        QVERIFY(!editor->find<QCheckBox>("velocityOverride")->isChecked());
        // An empty style sheet means no unsaved edit; buildASetlistAndSendIt shows it turning red
        // after an edit.
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().isEmpty());
        QCOMPARE(editor->find<QLabel>("connected")->text(), QString("IS NOT CONNECTED"));

        editor->quit();
        // Starting and quitting without edits must leave the shipped store byte for byte as it
        // was.
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("Vantelo.json")), shippedStore);
    }

    void firstStartWithoutAStore()
    {
        EditorUnderTest::stageShippedResources();
        // Only the store is removed; the settings stay staged, as the slider default shows.
        QVERIFY(QFile::remove(TestBundle::presetsPath("Vantelo.json")));

        window = editor->start();

        QCOMPARE(editor->find<QComboBox>("presetmenu")->count(), 0);
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("Vantelo.json")), QByteArray());
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("setlist.json")), QByteArray());
        for (int slot = 0; slot < 64; ++slot) {
            QCOMPARE(slotMenu(slot)->currentIndex(), -1);
        }
        QCOMPARE(editor->find<QSlider>("globalSensitivity")->value(), 100);
        // Nothing to edit: the commands that need a preset do nothing.
        editor->find<QToolButton>("save")->click();
        editor->menuAction("Copy Preset")->trigger();
        // Copy had no preset to put on the clipboard, so Paste stays disabled.
        QVERIFY(!window->pasteAction->isEnabled());
        // The save click above must not have written a preset into the empty store.
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("Vantelo.json")), QByteArray());
    }

    // With no preset at all, save as is where the first one comes from: the default preset under
    // the typed name, current at once and kept; the same once the last preset is deleted.
    void saveAsMakesTheFirstPresetOfAnEmptyStore()
    {
        EditorUnderTest::stageShippedResources();
        QVERIFY(QFile::remove(TestBundle::presetsPath("Vantelo.json")));
        window = editor->start();
        QCOMPARE(editor->find<QComboBox>("presetmenu")->count(), 0);

        // Save as on an empty store stores the default preset under the typed name instead of
        // copying a current one.
        saveAs("Gig Chords");
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), QStringList {"Gig Chords"});
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentIndex(), 0);
        QCOMPARE(window->presetInterface->currentPresetIndex, 0);
        // D and 60 are the values the default preset shows, so the new preset carries the
        // default's content.
        QCOMPARE(editor->find<QComboBox>("preset_displayname_1")->currentText(), QString("D"));
        QCOMPARE(keyField<QSpinBox>(13, "note1")->value(), 60);
        // The single preset is keyed Preset_000.
        QCOMPARE(readJson(TestBundle::presetsPath("Vantelo.json")),
            (QVariantMap {{"Preset_000", defaultPresetAsShown("Gig Chords")}}));
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().isEmpty());

        // delete_2 is the confirming button of the delete dialog; after it the store is empty
        // again.
        editor->find<QToolButton>("deletepreset")->click();
        EditorUnderTest::button(window->deleteDialog, "delete_2")->click();
        QCOMPARE(editor->find<QComboBox>("presetmenu")->count(), 0);
        saveAs("Second Start");
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), QStringList {"Second Start"});

        // The restart checks that the second save as reached disk and that index 0 is current
        // again.
        editor->quit();
        window = editor->start();
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), QStringList {"Second Start"});
        QCOMPARE(window->presetInterface->currentPresetIndex, 0);
    }

    void saveAsKeepsTheEditsMadeWithoutAPreset_data()
    {
        // Both rows run the same body; the flag only changes how the empty store is reached.
        QTest::addColumn<bool>("deleteTheLastPreset");
        QTest::newRow("started with an empty store") << false;
        QTest::newRow("after deleting the last preset") << true;
    }

    // With no preset the window shows the default preset and keeps what the user changes in it;
    // save as stores it with those changes. Until then the store file holds no preset.
    void saveAsKeepsTheEditsMadeWithoutAPreset()
    {
        QFETCH(bool, deleteTheLastPreset);
        EditorUnderTest::stageShippedResources();
        const QString storeFile = TestBundle::presetsPath("Vantelo.json");
        // The "Only" preset is written solely for the row that deletes it; the other row starts
        // with no preset.
        EditorUnderTest::writeStore(
            deleteTheLastPreset ? QList<QVariantMap> {EditorUnderTest::preset("Only", 40)} : QList<QVariantMap> {});
        window = editor->start();
        if (deleteTheLastPreset) {
            editor->find<QToolButton>("deletepreset")->click();
            EditorUnderTest::button(window->deleteDialog, "delete_2")->click();
        }
        QCOMPARE(editor->find<QComboBox>("presetmenu")->count(), 0);
        QCOMPARE(readJson(storeFile), QVariantMap());
        // Snapshot of the empty store's bytes, so it can be shown later that edits made with no
        // preset write nothing.
        const QByteArray emptyStore = TestBundle::readFile(storeFile);
        // With no preset the window must show exactly the default preset.
        QCOMPARE(fieldsNotShowing(defaultPresetAsShown("DefaultPreset")), QStringList());

        // The three edits are spread over the key tab, the display name menu and the MIDI tab, so
        // all of them must survive a tab change.
        type(keyField<QSpinBox>(3, "note2"), "67");
        choose(editor->find<QComboBox>("preset_displayname_1"), "G");
        // Showing the MIDI tab recalls the preset: the note is still there.
        window->tabArea->setCurrentIndex(1);
        type(editor->find<QSpinBox>("voice_a_channel"), "5");
        // Expected content: the default as shown plus the three edits.
        QVariantMap edited = defaultPresetAsShown("DefaultPreset");
        edited.insert("key03_note2", 67);
        edited.insert("preset_displayname_1", "G");
        edited.insert("voice_a_channel", 5);
        QCOMPARE(fieldsNotShowing(edited), QStringList());
        // The edits are held only in the window; the store file is untouched until save as.
        QCOMPARE(TestBundle::readFile(storeFile), emptyStore);

        saveAs("Gig Chords");
        // Save as adds only the name; every edit made before it must be in the stored preset.
        edited.insert("preset_name", "Gig Chords");
        QCOMPARE(readJson(storeFile), (QVariantMap {{"Preset_000", edited}}));
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), QStringList {"Gig Chords"});
        QCOMPARE(window->presetInterface->currentPresetIndex, 0);
        QCOMPARE(fieldsNotShowing(edited), QStringList());
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().isEmpty());
    }

    void firstStartWithoutThePresetsFolder()
    {
        // Removing the whole presets folder makes every store, settings and setlist file missing
        // at once.
        QVERIFY(QDir(TestBundle::presetsPath(QString())).removeRecursively());
        // The import source is placed in the resources folder, outside the removed one.
        const QString presetFile = TestBundle::resourcesPath() + "Solo.vantelopreset";
        TestBundle::writeFile(presetFile, QJsonDocument::fromVariant(EditorUnderTest::preset("Solo")).toJson());
        // LogCapture collects logged messages so the warnings can be checked by their text.
        LogCapture log;

        window = editor->start();
        for (const char *warning :
            {"WARNING: Vantelo Editor JSON Not Found", "WARNING: Settings JSON not found", "Setlist Not Found"}) {
            QVERIFY2(log.messages.contains(warning), warning);
        }
        QCOMPARE(editor->find<QComboBox>("presetmenu")->count(), 0);

        // Every command that writes a file says that it could not, and the editor goes on. An
        // import the store file cannot take adds no preset.
        editor->answerFileDialogs({presetFile});
        // The import reads Solo but cannot write the store, so the preset menu stays empty.
        editor->menuAction("Import Preset")->trigger();
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), QStringList());
        QVERIFY(log.messages.contains("Vantelo Editor JSON Not Found"));
        editor->menuAction("Clear Setlist")->trigger();
        // The slots still show [EMPTY] in the window even though the setlist file cannot be
        // written.
        QCOMPARE(slotMenu(0)->currentText(), QString("[EMPTY]"));
        QVERIFY(log.messages.contains("Setlist not found on write"));
        editor->menuAction("Clear Preset")->trigger();
        QVERIFY(log.messages.contains("Blank JSON not found"));
        // Changing a setting gives quit something to write, so its failure message can be checked.
        editor->find<QCheckBox>("midiVolume")->click();
        editor->quit();
        QVERIFY(log.messages.contains("Settings not found on write"));

        // No failed write may create the folder again.
        QVERIFY(!QFileInfo::exists(TestBundle::presetsPath(QString())));
        // The resources folder still holds only the import source, so no failed write put a file
        // there instead.
        QCOMPARE(QDir(TestBundle::resourcesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList {"Solo.vantelopreset"});
    }

    // From the shipped store to the device: a preset made by save as and edited on both preset
    // tabs, the global settings, a setlist with a gap, and the send.
    void buildASetlistAndSendIt()
    {
        EditorUnderTest::stageShippedResources();
        startConnected();

        // Save as copies the current preset, Major Chords, under the new name, which then becomes
        // the current preset.
        selectPreset("Major Chords");
        saveAs("Stage Chords");
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentText(), QString("Stage Chords"));

        // Key 1 note 2 and key 5 note 3 are checked again below in the device record.
        type(keyField<QSpinBox>(1, "note2"), "64");
        type(keyField<QSpinBox>(5, "note3"), "79");
        choose(editor->find<QComboBox>("preset_displayname_1"), "S");
        window->tabArea->setCurrentIndex(1);
        type(editor->find<QSpinBox>("voice_a_channel"), "3");
        // Each click shows one more modline row; the loop stops once row 3, index 2, is visible.
        while (!window->midiTab->modlineRows[2]->isVisible()) {
            editor->find<QToolButton>("addmodline")->click();
        }
        choose(modlineField<QComboBox>(3, "destination"), "CC");
        choose(modlineField<QComboBox>(3, "source_a"), "Pressure");
        type(modlineField<QSpinBox>(3, "cc_number"), "11");
        // A red save button marks unsaved edits; saving clears it.
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().contains("background:red"));
        editor->find<QToolButton>("save")->click();
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().isEmpty());

        // Tab 3 is Settings and tab 2 is Setlist, as the tab texts in
        // updateCompleteLeavesTheDeviceConnected show.
        window->tabArea->setCurrentIndex(3);
        editor->find<QSlider>("globalSensitivity")->setValue(150);
        editor->find<QCheckBox>("velocityOverride")->click();

        window->tabArea->setCurrentIndex(2);
        // Slots 0, 2 and 5 are chosen, which leaves gaps at 1, 3 and 4.
        choose(slotMenu(0), "Stage Chords");
        choose(slotMenu(2), "Bass Pedals");
        choose(slotMenu(5), "Middle C Octave");
        send();

        const QStringList sent {"Stage Chords", "Bass Pedals", "Middle C Octave"};
        // The file closes the gaps: the three names move to slots 0 to 2 in order and the
        // remaining 61 slots are empty.
        QCOMPARE(setlistFileSlots(), filled(sent));
        const QVariantMap settings = window->globalPresetInterface->globalSettings();
        // The slider value is stored divided by 100: 150 becomes 1.5.
        QCOMPARE(settings.value("globalSensitivity").toDouble(), 1.5);
        QCOMPARE(editor->device->settingsImage, EditorUnderTest::settingsImageOf(settings));
        // Records are compared in setlist order against the saved presets, so unsaved edits would
        // fail here.
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets(sent)));
        QCOMPARE(editor->device->rejected, QStringList());

        // What the user set, read back from the device's own records.
        const QByteArray stage = editor->device->presetRecords.value(0);
        // Note indices within a key count from zero: note 2 of key 1 is at Key_1 + 1.
        QCOMPARE(quint8(stage.at(SCENE::Key_1 + 1)), quint8(64));
        // Key 5 starts four keys after Key_1, so note 3 is at Key_1 + 4 × notesPerKey + 2.
        QCOMPARE(quint8(stage.at(SCENE::Key_1 + 4 * SCENE::notesPerKey + 2)), quint8(79));
        QCOMPARE(stage.at(SCENE::Display_Slot_1), 'S');
        QCOMPARE(quint8(stage.at(SCENE::Voice_Settings_A + VOICE_SETTINGS::Channel)), quint8(3));
        // Modline row 3 in the window lands in the record's first CC modline, CC1 and CtlNum1, so
        // the CC number 11 typed into that row is found there.
        QCOMPARE(quint8(stage.at(SCENE::CC1 + MODLINE::Source_A)), quint8(3));
        QCOMPARE(quint8(stage.at(SCENE::CtlNum1)), quint8(11));
        const QByteArray global = editor->device->settingsImage;
        // 00 01 80 00 read big-endian is 98304, which is 1.5 × 65536.
        QCOMPARE(global.mid(STANDALONE_SETTINGS::Global_Sensitivity, 4), QByteArray::fromHex("00018000"));
        // The flags byte reads 0x04 after velocityOverride alone was turned on.
        QCOMPARE(quint8(global.at(STANDALONE_SETTINGS::flags)), quint8(0x04));

        // The next start finds everything as it was sent.
        editor->quit();
        window = editor->start();
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")), shippedPresets + QStringList {"Stage Chords"});
        // Bass Pedals was chosen for slot 2, but the compacted file moved it to slot 1.
        QCOMPARE(slotMenu(1)->currentText(), QString("Bass Pedals"));
        QCOMPARE(editor->find<QSlider>("globalSensitivity")->value(), 150);
        QVERIFY(editor->find<QCheckBox>("velocityOverride")->isChecked());
    }

    // A version 1.0 collection, single preset files out and back in, the clipboard, deleting a
    // preset the setlist names, and the send that follows.
    void importExportCopyPasteDeleteAndSendAgain()
    {
        EditorUnderTest::stageShippedResources();
        startConnected();
        // QTemporaryDir removes the exported file when the test ends.
        QTemporaryDir exports;

        // The chooser answers file dialogs in order from its answers list; its pointer is kept so
        // more answers can be set later.
        ScriptedFileChooser *files = editor->answerFileDialogs({v1Collection});
        // The spy shows that the import reported its progress at least once.
        QSignalSpy progress(window->importExportHandler, SIGNAL(signalImportingPresetNum(QString)));
        editor->menuAction("Import All Presets from V1.0")->trigger();
        QVERIFY(!progress.isEmpty());
        // By the time trigger returns, the import has ended and closed its dialog and overlay.
        QVERIFY(!window->importOldFoundDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        const QStringList imported {"Lead", "Pad", "Solo"};
        for (const QString &name : imported) {
            QVERIFY2(menuItems(editor->find<QComboBox>("presetmenu")).contains(name), qPrintable(name));
        }

        selectPreset("Lead");
        const QString exported = exports.filePath("Lead Live.vantelopreset");
        // The same path answers both the export's save dialog and the import's open dialog.
        files->answers = QStringList {exported, exported};
        editor->menuAction("Export Preset")->trigger();
        editor->menuAction("Import Preset")->trigger();
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentText(), QString("Lead Live"));
        // The file holds Lead as shown, with the corrections its recall made to the version 1.0 preset.
        QVariantMap leadLive = savedPreset("Lead Live");
        // With the name set back, the exported and re-imported preset must equal Lead's entry in
        // the working copy.
        leadLive.insert("preset_name", "Lead");
        QCOMPARE(leadLive, workingPreset("Lead"));

        selectPreset("Pad");
        editor->menuAction("Copy Preset")->trigger();
        // Paste to New names the copy after its source with the suffix "copy1".
        editor->menuAction("Paste Preset to New")->trigger();
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentText(), QString("Pad copy1"));
        // Pasting over a preset is an edit like any other: it shows, and revert takes it back.
        selectPreset("Solo");
        // Pasting over Solo keeps Solo's name in the menu but marks an unsaved edit.
        editor->menuAction("Paste Preset")->trigger();
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().contains("background:red"));
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentText(), QString("Solo"));
        editor->find<QToolButton>("revert")->click();
        // After revert, the working copy's entry for the current preset is named Solo again.
        const QString soloKey
            = window->presetInterface->slotGetPresetStringFromInt(window->presetInterface->currentPresetIndex);
        QCOMPARE(
            window->presetInterface->jsonMasterMapCopy.value(soloKey).toMap().value("preset_name"), QVariant("Solo"));

        window->tabArea->setCurrentIndex(2);
        // Lead fills slots 0 and 3, so the same preset is sent twice.
        choose(slotMenu(0), "Lead");
        choose(slotMenu(1), "Pad copy1");
        choose(slotMenu(2), "Lead Live");
        choose(slotMenu(3), "Lead");
        choose(slotMenu(4), "Bass Pedals");
        send();
        QCOMPARE(editor->device->presetRecords.join(),
            EditorUnderTest::recordsOf(savedPresets({"Lead", "Pad copy1", "Lead Live", "Lead", "Bass Pedals"})));

        selectPreset("Lead");
        // Deleting Lead empties the two slots that named it; Lead Live stays, since names are
        // matched whole.
        editor->find<QToolButton>("deletepreset")->click();
        EditorUnderTest::button(window->deleteDialog, "delete_2")->click();
        QVERIFY(!menuItems(editor->find<QComboBox>("presetmenu")).contains("Lead"));
        QCOMPARE(slotMenu(0)->currentText(), emptySlot);
        QCOMPARE(slotMenu(3)->currentText(), emptySlot);
        QCOMPARE(slotMenu(2)->currentText(), QString("Lead Live"));

        send();
        const QStringList left {"Pad copy1", "Lead Live", "Bass Pedals"};
        // The next send and the setlist file close the gaps the delete left, giving three names in
        // their old order.
        QCOMPARE(setlistFileSlots(), filled(left));
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets(left)));
        QCOMPARE(editor->device->rejected, QStringList());
    }

    void firmwareUpdateThroughAReconnection()
    {
        EditorUnderTest::stageFirmwareFile();
        // value(2) is the third earlier firmware, or a default-built entry when the list has fewer
        // than three.
        editor->device->firmware = VanteloFirmware::earlier().value(2);
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead")});
        EditorUnderTest::writeSetlist({"Lead"});
        startConnected();

        // The out-of-date dialog appears only after the connection's replies arrive, so the check
        // retries.
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QCOMPARE(
            window->fwoodDialog->findChild<QLabel *>("oodLabel")->text(), QString("Your firmware is out of date."));
        QCOMPARE(window->fwoodDialog->findChild<QLabel *>("found")->text(),
            QString::fromLatin1(editor->device->firmware.version));
        // The spy is made before the update starts so the device's return after the load cannot be
        // missed.
        QSignalSpy cameBack(editor->device.get(), &SimulatedVantelo::cameBack);
        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        QVERIFY(window->fwProgressDialog->isVisible());
        // The device's return is awaited for at most five seconds, and the firmware must have been
        // loaded exactly once.
        QVERIFY(cameBack.wait(5000));
        QCOMPARE(editor->device->firmwareLoads, 1);
        QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 5000);
        QVERIFY(!window->fwProgressDialog->isVisible());
        EditorUnderTest::button(window->fwUpdateCompleteDialog, "ok")->click();
        QVERIFY(!window->overlay->isVisible());

        // Unplugged and plugged in again, the updated device is simply connected.
        const int queries = editor->device->queriesReceived;
        editor->device->unplug();
        QTRY_COMPARE(editor->find<QLabel>("connected")->text(), QString("IS NOT CONNECTED"));
        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        QTRY_VERIFY(editor->device->queriesReceived > queries);
        // The about dialog must report the device's version after the update, and reconnecting
        // must not offer the update again.
        QTRY_COMPARE(window->aboutDialog->findChild<QLabel *>("found")->text(), QString("28"));
        QVERIFY(!window->fwoodDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        send();
        // Only Lead is in the setlist, so only its record is expected.
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets({"Lead"})));
    }

    // Confirmed complete, the update leaves the device connected as before: what it overwrote on
    // the device is marked to be sent again, every send after it is offered and clears the marks
    // of what it carried, and later changes are marked again.
    void updateCompleteLeavesTheDeviceConnected()
    {
        EditorUnderTest::stageFirmwareFile();
        // last() gives the newest of the earlier firmwares, which must still be out of date.
        editor->device->firmware = VanteloFirmware::earlier().last();
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead"), EditorUnderTest::preset("Bass", 36)});
        EditorUnderTest::writeSetlist({"Lead"});
        startConnected();
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QSignalSpy cameBack(editor->device.get(), &SimulatedVantelo::cameBack);
        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        QVERIFY(cameBack.wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 5000);
        EditorUnderTest::button(window->fwUpdateCompleteDialog, "ok")->click();

        // A leading * on a tab's text marks data to be sent again.
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        QCOMPARE(window->tabArea->tabText(3), QString("*Settings"));
        QCOMPARE(editor->find<QLabel>("connected")->text(), QString("IS CONNECTED"));
        // Both sends must clear the marks and carry the same single record, so the send after the
        // first is offered as well.
        for (int sendAfterTheUpdate = 0; sendAfterTheUpdate < 2; ++sendAfterTheUpdate) {
            send();
            QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
            QCOMPARE(window->tabArea->tabText(3), QString("Settings"));
            QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets({"Lead"})));
        }
        QVERIFY(window->firmwareAction->isEnabled());
        // A new setlist choice marks the Setlist tab again, and the next send carries both
        // presets.
        choose(slotMenu(1), "Bass");
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        send();
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets({"Lead", "Bass"})));
        QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
    }

    // Closing the window while a send waits for the device: the saved preset, the compacted
    // setlist and the settings are all on disk; an edit never saved is dropped.
    void quitDuringASend()
    {
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead", 60), EditorUnderTest::preset("Bass", 36)});
        // Lead is in slot 1 behind an empty slot, so the file written at quit shows the
        // compaction.
        EditorUnderTest::writeSetlist({"[EMPTY]", "Lead"});
        startConnected();
        // Bass is edited and then left by selecting Lead; the restart below finds Bass unchanged
        // on disk.
        selectPreset("Bass");
        type(keyField<QSpinBox>(2, "note1"), "40");
        selectPreset("Lead");
        // This Lead edit is still current when the send starts, and the restart finds it on disk.
        type(keyField<QSpinBox>(1, "note1"), "62");
        window->tabArea->setCurrentIndex(3);
        editor->find<QCheckBox>("midiVolume")->click();

        // The window closes at the send's end, its three seconds, and no fixed time more.
        bool keptOpenByTheSend = false;
        // The timer fires 500 ms into the send; close must be refused then and the window must
        // stay visible.
        QTimer::singleShot(500, window, [this, &keptOpenByTheSend] {
            QVERIFY(window->isSending);
            keptOpenByTheSend = !window->close() && window->isVisible();
        });
        QSignalSpy closePorts(window, &MainWindow::signalClosePorts);
        // The watch receives a predicate that is true until the ports close, that is, until the
        // send's end.
        const SendEndWatch watch(*window, [&closePorts] { return closePorts.isEmpty(); });
        // Stays -1 if the ports never close.
        qint64 closedAtSendMs = -1;
        connect(window, &MainWindow::signalClosePorts, this,
            [this, &closedAtSendMs] { closedAtSendMs = window->sysexManager->sendElapsedMs(); });
        // The click returns only after the send and the delayed close are done.
        editor->find<QToolButton>("update")->click();
        QVERIFY(keptOpenByTheSend);
        QVERIFY2(closedAtSendMs >= 3000, qPrintable(QString::number(closedAtSendMs)));
        QVERIFY2(watch.looksAfterTheEnd() <= 1, qPrintable(QString::number(watch.looksAfterTheEnd())));
        QVERIFY(!window->isVisible());
        // The compacted setlist holds only Lead, so only its record reaches the device.
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(savedPresets({"Lead"})));
        editor->quit();

        window = editor->start();
        QCOMPARE(savedPreset("Lead").value("key01_note1").toInt(), 62);
        QCOMPARE(savedPreset("Bass").value("key02_note1").toInt(),
            EditorUnderTest::preset("Bass").value("key02_note1").toInt());
        QCOMPARE(setlistFileSlots(), filled({"Lead"}));
        QVERIFY(editor->find<QCheckBox>("midiVolume")->isChecked());
    }

    void quitDuringTheSettingsWriteDelay()
    {
        // The starting values differ from the ones set below, so the check shows that the new
        // values were written.
        EditorUnderTest::writeSettings({{"globalSensitivity", 1.0}, {"midiVolume", 0}});
        window = editor->start();
        window->tabArea->setCurrentIndex(3);
        // 321 on the slider is stored as 3.21.
        editor->find<QSlider>("globalSensitivity")->setValue(321);
        editor->find<QCheckBox>("midiVolume")->click();
        // Quit must write the pending settings at once instead of dropping them.
        editor->quit();

        const QVariantMap global = readJson(TestBundle::presetsPath("settings.json")).value("Global").toMap();
        QCOMPARE(global.value("globalSensitivity").toDouble(), 3.21);
        QCOMPARE(global.value("midiVolume").toInt(), 1);
    }

    // The version 1.0 import lets the window work between presets, so it can be closed then:
    // the import still ends, and every preset it read is in the store.
    void quitDuringAVersion1Import()
    {
        window = editor->start();
        editor->answerFileDialogs({v1Collection});
        // A zero-delay timer fires at the first event loop pass inside the import, so the window
        // is closed while the import runs.
        QTimer::singleShot(0, window, [this] { window->close(); });
        editor->menuAction("Import All Presets from V1.0")->trigger();
        // The import still finishes inside trigger, and the window stays closed.
        QVERIFY(!window->isVisible());
        editor->quit();

        window = editor->start();
        // Only the first three entries are compared, and they must be the collection's presets in
        // order.
        QCOMPARE(menuItems(editor->find<QComboBox>("presetmenu")).mid(0, 3), (QStringList {"Lead", "Pad", "Solo"}));
    }
};

// Creates the application and runs every private slot of TestJourneys; the moc include after it is
// needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
