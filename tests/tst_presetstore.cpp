// The preset store: default preset, file read and write, recall, edits, dirty state, save, revert.
#include "editorundertest.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "setlist.h"
#include "storefileproblems.h"
#include "testbundle.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The three values the dirty-state tests change: name, first note and note mode.
QVariantMap preset(const QString &name, int firstNote)
{
    return {{QStringLiteral("preset_name"), name}, {QStringLiteral("key01_note1"), firstNote},
            {QStringLiteral("settings_note_mode"), QStringLiteral("Normal")}};
}

// A preset as the store reads it from a file holding these values: every value the window shows
// that the file lacks is the default preset's. The name and the smoothing have no field.
QVariantMap readAs(const QVariantMap &values)
{
    // Starts from a new PresetInterface's default preset and removes the name and the six modline
    // smooth keys, which reading does not fill in. The file's values are then laid over it. For
    // example, {preset_name A, key01_note1 60} gives the default map without those seven keys,
    // plus name A and note 60.
    QVariantMap preset = PresetInterface().defaultPresetMap;
    preset.remove(QStringLiteral("preset_name"));
    for (int row = 1; row <= 6; ++row) {
        preset.remove(QStringLiteral("modline%1_smooth").arg(row));
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        preset.insert(it.key(), it.value());
    }
    return preset;
}

QByteArray storeText(const QVariantMap &masterMap)
{
    // The indented JSON text QJsonDocument makes from the map. Store files are compared with it
    // byte for byte.
    return QJsonDocument::fromVariant(masterMap).toJson(QJsonDocument::Indented);
}

// Writes the setlist file naming these presets in its first slots, the others empty; its text.
QByteArray writeSetlist(const QStringList &names)
{
    // EditorUnderTest writes the file; reading it back gives the exact bytes to compare later
    // copies with.
    EditorUnderTest::writeSetlist(names);
    return TestBundle::readFile(TestBundle::presetsPath(Setlist::fileName()));
}

// The names of the presets folder's entries that match the pattern.
QStringList presetsFolderEntries(const QString &pattern)
{
    // Counts files and folders alike, without "." and "..", so a folder made in the setlist's
    // place is also listed.
    return QDir(TestBundle::presetsPath(QString())).entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

// The setlist copy's name ends in the same suffix as the store copy's, so the tests build one name
// from the other.
const QString storeSetAsidePrefix = QStringLiteral("Vantelo.json.unreadable-");
const QString setlistKeptPrefix = QStringLiteral("setlist.json.set-aside-");

// The notice of a store set aside, with what it says of the setlist beside it.
QString setAsideNotice(const QString &storeCopy, const QString &ofTheSetlist)
{
    // The setlist sentence is added after arg(), so it is not searched for a %1.
    return QStringLiteral("This file could not be read. It was set aside as %1, and the editor starts it anew.")
               .arg(storeCopy)
        + ofTheSetlist;
}

// What sits at the setlist's path when the store is read: a setlist, nothing, an empty file, or a
// folder.
enum class SetlistBeside { File, None, EmptyFile, FolderInItsPlace };

} // namespace

// QTest::addColumn and QFETCH need the enum registered as a metatype.
Q_DECLARE_METATYPE(SetlistBeside)

class TestPresetStore : public QObject
{
    Q_OBJECT

private:
    // A store read from a file holding the given presets as Preset_000, Preset_001, ...
    void readStore(PresetInterface &store, const QList<QVariantMap> &presets)
    {
        // Writes the presets to the store file and reads them back through slotReadJSON, so the
        // maps hold what reading yields (see readAs), not the values given.
        QVariantMap master;
        for (int i = 0; i < presets.size(); ++i) {
            master.insert(store.slotGetPresetStringFromInt(i), presets.at(i));
        }
        TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("Vantelo.json")), storeText(master));
        store.slotUpdateJSONPath();
        store.slotReadJSON();
    }

    // The store and the setlist in the editor's start-up order: the setlist has read its file
    // when it was made, before the store reads its own and fills the slot menus.
    void startWithSetlist(PresetInterface &store, Setlist &setlist, QComboBox &presetMenu)
    {
        // Connected before the read, so the slot menus are filled from the store once it is read,
        // and before the setlist recalls its slots.
        connect(&store, &PresetInterface::signalPopulateSetlistMenus, &setlist, &Setlist::slotPopulateSetlistMenus);
        store.slotUpdateJSONPath();
        store.slotReadJSON();
        store.slotPopulatePresetMenu(&presetMenu);
        setlist.slotRecallSetlist();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Lets QSignalSpy record the QComboBox pointer argument of signalPopulateSetlistMenus.
        qRegisterMetaType<QComboBox *>();
    }

    void init()
    {
        TestBundle::reset();
    }

    void defaultPresetHoldsEveryKeyWithItsDefault()
    {
        PresetInterface store;
        const QVariantMap &d = store.defaultPresetMap;
        // Pins 142 keys, 31 of them strings.
        QCOMPARE(d.size(), 142);
        int strings = 0;
        for (const QVariant &value : d) {
            strings += value.userType() == QMetaType::QString ? 1 : 0;
        }
        QCOMPARE(strings, 31);

        const QList<QPair<QString, QVariant>> expected = {
            {"preset_name", "DefaultPreset"}, {"preset_displayname_1", "D"}, {"preset_displayname_4", "T"},
            {"settings_note_mode", "Normal"}, {"settings_key_safety_mode", "SingleKey"},
            {"voice_a_channel", 1}, {"voice_b_channel", 2}, {"voice_a_bend_range", 2}, {"voice_b_bend_range", 2},
            {"voice_a_bank", 0}, {"voice_b_programchange", 0}, {"voice_b_transpose", 0},
            {"modline1_destination", "Note"}, {"modline2_destination", "Off"}, {"modline1_source_a", "Velocity"},
            {"modline6_source_a", "Off"}, {"modline3_source_b", "Off"}, {"modline5_table", "Linear"},
            {"modline1_cc_number", -1}, {"modline2_cc_number", -1}, {"modline3_cc_number", 20},
            {"modline4_cc_number", 21}, {"modline5_cc_number", 0}, {"modline6_cc_number", 0},
            {"modline4_gain", 1}, {"modline2_max", 127}, {"modline6_min", 0}, {"modline3_offset", 0},
            {"modline1_smooth", 0}, {"key01_note1", 60}, {"key12_note1", 71}, {"key13_note1", 60},
            {"key07_note3", -1}, {"key13_note5", -1}};
        for (const auto &pair : expected) {
            QVERIFY2(d.contains(pair.first), qPrintable(pair.first));
            QCOMPARE(d.value(pair.first), pair.second);
        }
        // Pins the type as int, not only the value.
        QCOMPARE(d.value("modline1_gain").userType(), int(QMetaType::Int));
    }

    void defaultPresetRebuildKeepsExtraKeys()
    {
        PresetInterface store;
        store.defaultPresetMap.insert("extra", 5);
        store.defaultPresetMap.insert("voice_a_channel", 9);
        // Rebuilding the default preset resets the known keys to their defaults and keeps unknown
        // keys: 142 plus "extra" gives 143.
        store.slotConstructDefaultMap();
        QCOMPARE(store.defaultPresetMap.size(), 143);
        QCOMPARE(store.defaultPresetMap.value("voice_a_channel"), QVariant(1));
        QCOMPARE(store.defaultPresetMap.value("extra"), QVariant(5));
    }

    void masterMapKeys_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::newRow("0") << 0 << "Preset_000";
        QTest::newRow("9") << 9 << "Preset_009";
        QTest::newRow("10") << 10 << "Preset_010";
        QTest::newRow("99") << 99 << "Preset_099";
        QTest::newRow("100") << 100 << "Preset_100";
        QTest::newRow("999") << 999 << "Preset_999";
        QTest::newRow("1000") << 1000 << "";
        // Keys are padded to three digits. Index 1000 gives an empty key, and -1 gives the key
        // pinned here.
        QTest::newRow("-1") << -1 << "Preset_00-1";
    }

    void masterMapKeys()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        PresetInterface store;
        QCOMPARE(store.slotGetPresetStringFromInt(index), key);
    }

    void storePathIsInTheBundle()
    {
        PresetInterface store;
        QVERIFY(store.jsonPath.isEmpty());
        store.slotUpdateJSONPath();
        // Drops the last five characters of the application folder's path, so a path ending in
        // "MacOS" becomes its parent folder with a trailing slash, and adds Resources/presets.
        QCOMPARE(store.jsonPath, QCoreApplication::applicationDirPath().chopped(5) + "Resources/presets/Vantelo.json");
    }

    void missingFileIsCreatedEmpty()
    {
        PresetInterface store;
        store.slotUpdateJSONPath();
        // The read logs this message even when it has to create the missing file.
        QTest::ignoreMessage(QtDebugMsg, "Vantelo Editor JSON Found");
        store.slotReadJSON();
        QVERIFY(QFile::exists(store.jsonPath));
        QVERIFY(store.jsonMasterMap.isEmpty());
        QVERIFY(store.jsonMasterMapCopy.isEmpty());
        QCOMPARE(store.slotGetNumPresetsInJson(), 0);
        QComboBox menu;
        store.slotPopulatePresetMenu(&menu);
        QCOMPARE(menu.count(), 0);
    }

    void unopenableFileKeepsTheMaps()
    {
        // With the resources removed, the store file can be neither opened nor created.
        TestBundle::removeResources();
        PresetInterface store;
        store.slotUpdateJSONPath();
        store.jsonMasterMap.insert("Preset_000", preset("kept", 1));
        QTest::ignoreMessage(QtDebugMsg, "WARNING: Vantelo Editor JSON Not Found");
        // The failed read leaves the maps as they were: the preset put in by hand is still there.
        store.slotReadJSON();
        QCOMPARE(store.jsonMasterMap.size(), 1);
        QTest::ignoreMessage(QtDebugMsg, "Vantelo Editor JSON Not Found");
        store.slotWriteJSON(store.jsonMasterMap);
    }

    void unreadableFileIsKeptAsideAndEmptiesTheStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Both rows hold content that the read does not take: cut-off JSON and a top-level array.
        QTest::newRow("syntax error") << QByteArray("{\"Preset_000\": {\"preset_name\": \"A\"");
        QTest::newRow("array") << QByteArray("[]");
    }

    void unreadableFileIsKeptAsideAndEmptiesTheStore()
    {
        QFETCH(QByteArray, content);
        const QString path = TestBundle::presetsPath("Vantelo.json");
        TestBundle::writeFile(path, content);
        PresetInterface store;
        store.slotUpdateJSONPath();
        QTest::ignoreMessage(QtDebugMsg, "Vantelo Editor JSON Found");
        store.slotReadJSON();
        QVERIFY(store.jsonMasterMap.isEmpty());
        QCOMPARE(store.slotGetNumPresetsInJson(), 0);

        // Exactly one copy is set aside, holding the original bytes.
        const QStringList copies = QDir(TestBundle::presetsPath(QString()))
                                       .entryList({QStringLiteral("Vantelo.json.unreadable-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(copies.first())), content);

        // The next write replaces the store file; the copy still holds what the user had.
        store.slotWriteJSON(store.jsonMasterMap);
        // An empty store is written as an empty JSON object.
        QCOMPARE(TestBundle::readFile(path), QByteArray("{\n}\n"));
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(copies.first())), content);
    }

    // A store set aside leaves the setlist naming presets the editor no longer has: the slots show
    // blank, and the first change writes all 64 of them so. The arrangement is kept beside the
    // store's copy, and the mended store put back with it brings it back.
    void setlistOfAStoreSetAsideOutlivesAChange()
    {
        // One numbered name for each slot of the setlist, all of them saved in the store.
        const QStringList names = PresetStoreKit::numberedNames(Setlist::numSlots);
        QVariantMap master;
        for (int i = 0; i < names.size(); ++i) {
            master.insert(PresetStoreKit::presetKey(i), PresetStoreKit::defaultPreset(names.at(i)));
        }
        const QByteArray wholeStore = storeText(master);
        const QString storePath = TestBundle::presetsPath(QStringLiteral("Vantelo.json"));
        const QString setlistPath = TestBundle::presetsPath(Setlist::fileName());
        // Writes only the first half of the text, so the store cannot be read.
        TestBundle::writeFile(storePath, wholeStore.left(wholeStore.size() / 2));
        const QByteArray arrangement = writeSetlist(names);

        QSignalSpy notices(&StoreFileProblems::instance(), &StoreFileProblems::signalFileProblem);
        {
            Setlist setlist;
            PresetInterface store;
            QComboBox presetMenu;
            startWithSetlist(store, setlist, presetMenu);
            // One slot changed: the setlist writes all 64 slots as they show.
            setlist.setlistMenus.at(5)->setCurrentIndex(0);
        }
        QVERIFY(TestBundle::readFile(setlistPath) != arrangement);

        const QStringList storeCopies = presetsFolderEntries(storeSetAsidePrefix + '*');
        QCOMPARE(storeCopies.size(), 1);
        // The setlist copy's name is its prefix followed by the store copy's suffix.
        const QString setlistCopy = setlistKeptPrefix + storeCopies.first().mid(storeSetAsidePrefix.size());
        QCOMPARE(presetsFolderEntries(setlistKeptPrefix + '*'), QStringList {setlistCopy});
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(setlistCopy)), arrangement);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).toString(), storePath);
        QCOMPARE(notices.first().at(1).toString(),
            setAsideNotice(storeCopies.first(),
                QStringLiteral(" The setlist that names its presets was kept as %1.").arg(setlistCopy)));

        // The user mends the store and puts it back with the setlist's copy.
        TestBundle::writeFile(storePath, wholeStore);
        // The setlist file is replaced by the kept copy, as a user would put it back.
        QVERIFY(QFile::remove(setlistPath));
        QVERIFY(QFile::rename(TestBundle::presetsPath(setlistCopy), setlistPath));
        Setlist setlist;
        PresetInterface store;
        QComboBox presetMenu;
        // The mended store reads without a notice, and the setlist shows every name again.
        startWithSetlist(store, setlist, presetMenu);
        QStringList shown;
        for (const QComboBox *slot : qAsConst(setlist.setlistMenus)) {
            shown.append(slot->currentText());
        }
        QCOMPARE(shown, names);
        QCOMPARE(notices.size(), 1);
    }

    // Only a store set aside keeps the setlist beside it, and only one that holds something; a
    // copy that cannot be made is told, and the store is set aside all the same.
    void storeSetAsideKeepsTheSetlistBesideIt_data()
    {
        QTest::addColumn<bool>("storeReadable");
        QTest::addColumn<SetlistBeside>("setlist");
        QTest::addColumn<bool>("setlistKept");
        QTest::addColumn<QString>("ofTheSetlist");

        // Only this row keeps a copy; its %1 is filled with the copy's name below.
        QTest::newRow("setlist beside it")
            << false << SetlistBeside::File << true << " The setlist that names its presets was kept as %1.";
        QTest::newRow("no setlist") << false << SetlistBeside::None << false << "";
        QTest::newRow("empty setlist") << false << SetlistBeside::EmptyFile << false << "";
        QTest::newRow("folder in the setlist's place")
            << false << SetlistBeside::FolderInItsPlace << false
            << " The setlist that names its presets could not be copied, so it is left as it is: nothing is saved "
               "in setlist.json while the editor runs.";
        // A readable store is not set aside, so the setlist is not copied and no notice is sent.
        QTest::newRow("store readable") << true << SetlistBeside::File << false << "";
    }

    void storeSetAsideKeepsTheSetlistBesideIt()
    {
        QFETCH(bool, storeReadable);
        QFETCH(SetlistBeside, setlist);
        QFETCH(bool, setlistKept);
        QFETCH(QString, ofTheSetlist);

        const QByteArray store = storeText({{QStringLiteral("Preset_000"), preset(QStringLiteral("A"), 60)}});
        TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("Vantelo.json")),
            storeReadable ? store : store.left(store.size() / 2));
        const QString setlistPath = TestBundle::presetsPath(Setlist::fileName());
        QByteArray arrangement;
        switch (setlist) {
        case SetlistBeside::File:
            arrangement = writeSetlist({QStringLiteral("A")});
            break;
        case SetlistBeside::EmptyFile:
            TestBundle::writeFile(setlistPath, QByteArray());
            break;
        case SetlistBeside::FolderInItsPlace:
            // A folder at the setlist path makes the copy fail.
            QVERIFY(QDir().mkdir(setlistPath));
            break;
        case SetlistBeside::None:
            break;
        }

        QSignalSpy notices(&StoreFileProblems::instance(), &StoreFileProblems::signalFileProblem);
        PresetInterface reader;
        reader.slotUpdateJSONPath();
        // The result is read from the folder's entries and the notices, not from the store's maps.
        reader.slotReadJSON();

        const QStringList storeCopies = presetsFolderEntries(storeSetAsidePrefix + '*');
        const QStringList setlistCopies = presetsFolderEntries(setlistKeptPrefix + '*');
        QCOMPARE(storeCopies.size(), storeReadable ? 0 : 1);
        QCOMPARE(setlistCopies.size(), setlistKept ? 1 : 0);
        QCOMPARE(notices.size(), storeReadable ? 0 : 1);
        if (setlistKept) {
            QCOMPARE(setlistCopies.first(), setlistKeptPrefix + storeCopies.first().mid(storeSetAsidePrefix.size()));
            QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(setlistCopies.first())), arrangement);
            // Fills the expected sentence with the copy's actual name.
            ofTheSetlist = ofTheSetlist.arg(setlistCopies.first());
        }
        if (!storeReadable) {
            QCOMPARE(notices.first().at(1).toString(), setAsideNotice(storeCopies.first(), ofTheSetlist));
        }
    }

    void writeReadRoundTripGivesTheIndentedText()
    {
        PresetInterface store;
        store.slotUpdateJSONPath();
        QVariantMap master;
        master.insert("Preset_000", QVariantMap{{"preset_name", "A"}, {"key01_note1", 60}});
        // Writes the given map to the file; the store's own maps are not used.
        store.slotWriteJSON(master);
        const QByteArray expected = "{\n"
                                    "    \"Preset_000\": {\n"
                                    "        \"key01_note1\": 60,\n"
                                    "        \"preset_name\": \"A\"\n"
                                    "    }\n"
                                    "}\n";
        QCOMPARE(TestBundle::readFile(store.jsonPath), expected);
        QVERIFY(store.jsonMasterMap.isEmpty()); // writing never changes the maps

        store.slotReadJSON();
        // Reading fills in the default preset's values, so each preset read back is its readAs
        // form.
        const QVariantMap read{{"Preset_000", readAs(master.value("Preset_000").toMap())}};
        QCOMPARE(store.jsonMasterMap, read);
        QCOMPARE(store.jsonMasterMapCopy, read);
        // Reading leaves the file's bytes as they were.
        QCOMPARE(TestBundle::readFile(store.jsonPath), expected); // reading never rewrites the file
    }

    void readGivesEveryKindOfValue()
    {
        // The presets share their keys in memory; each value is still its own.
        TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("Vantelo.json")),
                              "{\"Preset_000\": {\"preset_name\": \"A\", \"key01_note1\": 60, \"gain\": -2.5,"
                              " \"on\": true, \"none\": null, \"notes\": [1, {\"deep\": {\"x\": \"\u00e9\"}}, []],"
                              " \"nested\": {\"inner\": {\"preset_name\": \"B\"}, \"empty\": {}}},"
                              " \"Preset_001\": {\"preset_name\": \"C\", \"key01_note1\": 61},"
                              " \"Version\": \"2.0\"}");
        PresetInterface store;
        store.slotUpdateJSONPath();
        store.slotReadJSON();

        const QVariantMap deep{{"deep", QVariantMap{{"x", QStringLiteral("\u00e9")}}}};
        const QVariantMap nested{{"inner", QVariantMap{{"preset_name", "B"}}}, {"empty", QVariantMap()}};
        const QVariantMap expected{
            {"Preset_000",
             readAs({{"preset_name", "A"}, {"key01_note1", 60}, {"gain", -2.5}, {"on", true},
                     {"none", QVariant::fromValue(nullptr)}, {"notes", QVariantList{1, deep, QVariantList()}},
                     {"nested", nested}})},
            {"Preset_001", readAs({{"preset_name", "C"}, {"key01_note1", 61}})},
            {"Version", "2.0"}};
        QCOMPARE(store.jsonMasterMap, expected);
        // null is read as a QVariant of type nullptr.
        QCOMPARE(store.jsonMasterMap.value("Preset_000").toMap().value("none").userType(), int(QMetaType::Nullptr));
    }

    void countIncludesAnyKeyNamingPreset()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2)});
        store.jsonMasterMapCopy.insert("MyPreset", QVariantMap());
        store.jsonMasterMapCopy.insert("other", QVariantMap());
        // The count covers keys in the working copy that contain "Preset": "MyPreset" counts and
        // "other" does not, so 2 + 1 = 3.
        QCOMPARE(store.slotGetNumPresetsInJson(), 3);
    }

    void recallEmitsThePresetThenTheDirtyState()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2), preset("C", 3)});
        QList<QString> order;
        QVariantMap recalled;
        // The second argument is the whole working copy, checked on each emission.
        connect(&store, &PresetInterface::signalRecallPreset, this, [&](QVariantMap p, QVariantMap master) {
            order << "recall";
            recalled = p;
            QCOMPARE(master, store.jsonMasterMapCopy);
        });
        connect(&store, &PresetInterface::signalPresetDirty, this, [&](bool dirty) {
            order << QStringLiteral("dirty %1").arg(dirty);
        });

        store.slotRecallPreset(1);
        // The preset is emitted before the dirty state.
        QCOMPARE(order, (QList<QString>{"recall", "dirty 0"}));
        QCOMPARE(recalled.value("preset_name"), QVariant("B"));
        QCOMPARE(store.currentPresetIndex, 1);

        // -1 recalls the current preset again without changing the index.
        store.slotRecallPreset(-1);
        QCOMPARE(store.currentPresetIndex, 1);
        QCOMPARE(recalled.value("preset_name"), QVariant("B"));

        // An index past the end is still stored as current, and an empty preset is emitted.
        store.slotRecallPreset(5);
        QCOMPARE(store.currentPresetIndex, 5);
        QVERIFY(recalled.isEmpty());
    }

    void dirtyStateComparesByValue()
    {
        PresetInterface store;
        readStore(store, {preset("A", 60)});
        store.slotRecallPreset(0);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);

        // Stores into the shown preset, runs the check, and returns the last dirty value, taking
        // it off the spy.
        auto storeAndCheck = [&](const QString &name, const QVariant &value) {
            store.slotStoreValue(name, value, -1);
            store.slotCheckSaveState();
            return dirty.takeLast().at(0).toBool();
        };
        // An int 60 equals the 60 read from the file.
        QVERIFY(!storeAndCheck("key01_note1", 60)); // an int equals the file's number
        QVERIFY(storeAndCheck("settings_note_mode", "Legato"));
        // Going back to the saved value clears the mark.
        QVERIFY(!storeAndCheck("settings_note_mode", "Normal"));
        // modline1_smooth is not read from the file (see readAs), so storing it marks the preset
        // dirty even at 0.
        QVERIFY(storeAndCheck("modline1_smooth", 0)); // a key the saved preset lacks

        store.slotRevertPreset();
        store.jsonMasterMap.insert("Preset_000", readAs({{"preset_name", "A"}, {"key01_note1", 60},
                                                        {"settings_note_mode", "Normal"}, {"only_saved", 1}}));
        store.slotCheckSaveState();
        // A key only the saved preset has does not count as a difference.
        QVERIFY(!dirty.takeLast().at(0).toBool()); // a key only the saved preset has never counts
    }

    void storeValueTargetsTheGivenPreset()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2)});
        store.slotRecallPreset(0);
        // The third argument selects preset 1's working copy. The current index and the saved map
        // stay as they were.
        store.slotStoreValue("key01_note1", 64, 1);
        QCOMPARE(store.currentPresetIndex, 0);
        QCOMPARE(store.jsonMasterMapCopy.value("Preset_001").toMap().value("key01_note1"), QVariant(64));
        QCOMPARE(store.jsonMasterMap.value("Preset_001").toMap().value("key01_note1"), QVariant(2));
    }

    void editsSurviveRecallingAnotherPreset()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2)});
        store.slotRecallPreset(0);
        store.slotStoreValue("key01_note1", 70, -1);
        store.slotRecallPreset(1);
        // Saving preset 1 does not write preset 0's edit; that edit stays in the working copy, so
        // recalling preset 0 marks it dirty.
        store.slotSavePreset(); // saving preset 1 does not carry preset 0's edit to the file

        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        store.slotRecallPreset(0);
        QCOMPARE(dirty.takeLast().at(0).toBool(), true);

        PresetInterface reread;
        reread.slotUpdateJSONPath();
        reread.slotReadJSON();
        // A fresh store reading the file sees preset 0's saved value 1.
        QCOMPARE(reread.jsonMasterMap.value("Preset_000").toMap().value("key01_note1"), QVariant(1));
    }

    void saveWritesTheCurrentPreset()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2)});
        store.slotRecallPreset(1);
        store.slotStoreValue("key01_note1", 72, -1);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        store.slotSavePreset();
        // Saving emits exactly one dirty state, false.
        QCOMPARE(dirty.size(), 1);
        QCOMPARE(dirty.at(0).at(0).toBool(), false);
        QCOMPARE(store.jsonMasterMap, store.jsonMasterMapCopy);
        QCOMPARE(TestBundle::readFile(store.jsonPath), storeText(store.jsonMasterMap));
        QCOMPARE(store.savedPresetList.size(), 2);
        // The saved lists are rebuilt from the saved map, with the saved edit in them.
        QCOMPARE(store.savedPresetList.at(1).value("key01_note1"), QVariant(72));
    }

    void revertRestoresTheSavedPreset()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1)});
        store.slotRecallPreset(0);
        store.slotStoreValue("key01_note1", 99, -1);
        QSignalSpy recalled(&store, &PresetInterface::signalRecallPreset);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        store.slotRevertPreset();
        QCOMPARE(recalled.size(), 1);
        // Revert emits the saved preset once and sets the working copy equal to the saved map.
        QCOMPARE(recalled.at(0).at(0).toMap().value("key01_note1"), QVariant(1));
        QCOMPARE(dirty.takeLast().at(0).toBool(), false);
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
    }

    void revertWithoutCurrentPresetDoesNothing()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1)});
        store.currentPresetIndex = -1;
        QSignalSpy recalled(&store, &PresetInterface::signalRecallPreset);
        store.slotRevertPreset();
        // With index -1 revert emits nothing.
        QCOMPARE(recalled.size(), 0);
    }

    // No operation may invent a preset under a key like "Preset_00-1" or past the end.
    void noPhantomPresets_data()
    {
        QTest::addColumn<int>("presets");
        QTest::addColumn<int>("current");
        // Each row gives an index that has no preset.
        QTest::newRow("no current preset") << 2 << -1;
        QTest::newRow("index past the end") << 2 << 2;
        QTest::newRow("empty store") << 0 << 0;
    }

    void noPhantomPresets()
    {
        QFETCH(int, presets);
        QFETCH(int, current);
        PresetInterface store;
        QList<QVariantMap> list;
        for (int i = 0; i < presets; ++i) {
            list << preset(QStringLiteral("P%1").arg(i), i);
        }
        readStore(store, list);
        const QVariantMap saved = store.jsonMasterMap;
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        store.currentPresetIndex = current;

        // Stores into the current index and into one past the end, then saves and reverts. None of
        // these may add a key to either map or change the file.
        store.slotStoreValue("key01_note1", 5, -1);
        store.slotStoreValue("key01_note1", 5, presets + 3);
        store.slotSavePreset();
        QSignalSpy recalled(&store, &PresetInterface::signalRecallPreset);
        store.slotRevertPreset();
        // Revert emits a recall for any index except -1, even one with no preset.
        QCOMPARE(recalled.size(), current == -1 ? 0 : 1);

        QCOMPARE(store.jsonMasterMap, saved);
        QCOMPARE(store.jsonMasterMapCopy, saved);
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    void presetMenuListsWorkingNamesAndRecallsOnlyOnChoice()
    {
        PresetInterface store;
        readStore(store, {preset("A", 1), preset("B", 2), preset("C", 3)});
        // Renames preset 1 only in the working copy, to show that the menu lists working names.
        store.slotStoreValue("preset_name", "B edited", 1);
        QComboBox menu;
        QSignalSpy recalled(&store, &PresetInterface::signalRecallPreset);
        QSignalSpy setlistMenus(&store, &PresetInterface::signalPopulateSetlistMenus);

        store.slotPopulatePresetMenu(&menu);
        // Filling twice emits the setlist signal twice, with the menu as its argument, and recalls
        // nothing.
        store.slotPopulatePresetMenu(&menu); // a refill does not connect the menu twice
        QCOMPARE(recalled.size(), 0);
        QCOMPARE(setlistMenus.size(), 2);
        QCOMPARE(setlistMenus.at(0).at(0).value<QComboBox *>(), &menu);
        QCOMPARE(menu.count(), 3);
        QCOMPARE(menu.itemText(1), QString("B edited"));
        QCOMPARE(menu.itemData(1), QVariant(0));

        // Choosing entry 2 recalls preset 2 once, so the second fill did not connect the menu a
        // second time.
        menu.setCurrentIndex(2);
        QCOMPARE(recalled.size(), 1);
        QCOMPARE(store.currentPresetIndex, 2);
    }
};

// QTEST_MAIN supplies main(). The class is declared in this .cpp with Q_OBJECT, so its moc output
// is included here.
QTEST_MAIN(TestPresetStore)
#include "tst_presetstore.moc"
