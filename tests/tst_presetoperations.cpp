// Adding, removing and naming presets: save as, delete, renumbering and the unique-name rule.
#include "presetinterface.h"
#include "presetstorekit.h"
#include "testbundle.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds a minimal saved preset with only a name and key01_note1 at 60, so the tests can tell the
// saved 60 apart from edited values such as 72, 50 or 51.
QVariantMap named(const QString &name)
{
    return {{QStringLiteral("preset_name"), name}, {QStringLiteral("key01_note1"), 60}};
}

// Follows master[key].preset_name. A missing key, or a preset without a name, gives an empty
// string, because each step reads an invalid QVariant as empty.
QString nameAt(const QVariantMap &master, const QString &key)
{
    return master.value(key).toMap().value(QStringLiteral("preset_name")).toString();
}

} // namespace

// Qt Test calls init before each test function and data row, so each case builds its own
// PresetInterface after TestBundle::reset.
class TestPresetOperations : public QObject
{
    Q_OBJECT

private:
    // Sets the maps directly and reads no file. slotUpdateJSONPath runs first so that later writes
    // have a path. Names go to consecutive keys from slotGetPresetStringFromInt. The working copy
    // is set equal to the saved map, so the store starts with no unsaved edits.
    void fill(PresetInterface &store, const QStringList &names)
    {
        store.slotUpdateJSONPath();
        for (int i = 0; i < names.size(); ++i) {
            store.jsonMasterMap.insert(store.slotGetPresetStringFromInt(i), named(names.at(i)));
        }
        store.jsonMasterMapCopy = store.jsonMasterMap;
    }

    // Empties the store as the data row says (at start-up, or by deleting its last preset) and
    // gives the row's current preset index.
    int emptyStoreOfRow(PresetInterface &store)
    {
        // QFETCH reads the calling test's current data row, so only tests whose table has the
        // names, current and deleteFirst columns may call this helper.
        QFETCH(QStringList, names);
        QFETCH(int, current);
        QFETCH(bool, deleteFirst);
        PresetStoreKit::fill(store, names);
        store.currentPresetIndex = current;
        // In the "after deleting the last preset" row, one preset at index 0 is deleted, which
        // leaves both maps empty and the index at -1, as the "only" row of
        // deleteRenumbersAndShowsTheFirstPreset expects.
        if (deleteFirst) {
            store.slotDeletePreset();
        }
        // Returns the row's index, not store.currentPresetIndex, so callers recall 0 or -1 as the
        // row says even after the deletion changed the index.
        return current;
    }

private Q_SLOTS:
    void init()
    {
        TestBundle::reset();
    }

    // Preset A is recalled and its working copy edited from 60 to 72 before save as, so the test
    // can see where the edit ends up.
    void saveAsAddsTheEditedCopyAndRevertsTheOriginal()
    {
        PresetInterface store;
        fill(store, {"A", "B", "C"});
        store.slotRecallPreset(0);
        store.slotStoreValue("key01_note1", 72, -1);

        // Records the order in which the signals are emitted. The expected list shows that save as
        // first recalls the original A, clears the dirty mark, then announces the addition and
        // selects menu entry 3.
        QStringList order;
        connect(&store, &PresetInterface::signalRecallPreset, this, [&](QVariantMap preset, QVariantMap) {
            order << QStringLiteral("recall %1").arg(preset.value("preset_name").toString());
        });
        connect(&store, &PresetInterface::signalPresetDirty, this,
                [&](bool dirty) { order << QStringLiteral("dirty %1").arg(dirty); });
        connect(&store, &PresetInterface::signalAddOrRemovePreset, this, [&] { order << "add/remove"; });
        connect(&store, &PresetInterface::signalPresetMenu, this,
                [&](int index) { order << QStringLiteral("menu %1").arg(index); });
        store.slotSavePresetAs("A copy1");

        // "menu 3" is the new preset's index, one past the three filled presets at 0 to 2.
        QCOMPARE(order, (QStringList{"recall A", "dirty 0", "add/remove", "menu 3"}));
        QCOMPARE(store.slotGetNumPresetsInJson(), 4);
        const QVariantMap copy = store.jsonMasterMap.value("Preset_003").toMap();
        QCOMPARE(copy.value("preset_name"), QVariant("A copy1"));
        QCOMPARE(copy.value("key01_note1"), QVariant(72));
        // The new preset holds the edit in both maps, while Preset_000's working copy is back at
        // the saved 60 and the current index stays on A.
        QCOMPARE(store.jsonMasterMapCopy.value("Preset_003"), QVariant(copy));
        QCOMPARE(store.jsonMasterMapCopy.value("Preset_000").toMap().value("key01_note1"), QVariant(60));
        QCOMPARE(store.currentPresetIndex, 0);
        // Save as writes the store file, so the file's content matches the saved map.
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    // Three ways to an empty store: never filled with index 0, never filled with index -1, or
    // filled with one preset that is then deleted.
    void saveAsWithoutCurrentPresetAddsTheDefaultPreset_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("empty store at start-up") << QStringList{} << 0 << false;
        QTest::newRow("empty store, no index") << QStringList{} << -1 << false;
        QTest::newRow("after deleting the last preset") << QStringList{"A"} << 0 << true;
    }

    void saveAsWithoutCurrentPresetAddsTheDefaultPreset()
    {
        PresetInterface store;
        // The return value is not needed here: save as is checked the same way whatever the row's
        // index.
        emptyStoreOfRow(store);
        QSignalSpy added(&store, &PresetInterface::signalAddOrRemovePreset);
        QSignalSpy menu(&store, &PresetInterface::signalPresetMenu);

        store.slotSavePresetAs("Gig Chords");

        QVariantMap expected = PresetStoreKit::defaultPreset("Gig Chords");
        // The only preset is the default preset under the given name at Preset_000. The two maps
        // agree and the file is written.
        QCOMPARE(store.jsonMasterMap, (QVariantMap{{"Preset_000", expected}}));
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
        QCOMPARE(added.size(), 1);
        QCOMPARE(menu.size(), 1);
        // Exactly one add signal and one menu signal, selecting entry 0, the new preset.
        QCOMPARE(menu.at(0).at(0).toInt(), 0);
    }

    void emptyStoreShowsAndKeepsTheEditedDefaultPreset_data()
    {
        // Runs the same three empty-store rows.
        saveAsWithoutCurrentPresetAddsTheDefaultPreset_data();
    }

    // With no preset the editors are shown the default preset and their edits are kept with it,
    // outside the store file, until save as adds it.
    void emptyStoreShowsAndKeepsTheEditedDefaultPreset()
    {
        PresetInterface store;
        const int current = emptyStoreOfRow(store);
        // The file's bytes before any edit, so the test can check that showing and editing the
        // default preset writes nothing.
        const QByteArray emptyStoreFile = TestBundle::readFile(store.jsonPath);
        QVariantMap shown;
        connect(&store, &PresetInterface::signalRecallPreset, this, [&](QVariantMap preset) { shown = preset; });

        // With nothing stored, recalling either row index shows the default preset named
        // DefaultPreset.
        store.slotRecallPreset(current);
        QCOMPARE(shown, PresetStoreKit::defaultPreset("DefaultPreset"));

        // Index -1 targets the shown preset. With no preset these edits stay with the default
        // preset and go into neither map.
        store.slotStoreValue("key03_note2", 67, -1);
        store.slotStoreValue("voice_a_channel", 5, -1);
        // Recalling -1 shows the edited default again, with both edits in it.
        store.slotRecallPreset(-1);
        QVariantMap edited = PresetStoreKit::defaultPreset("DefaultPreset");
        edited.insert("key03_note2", 67);
        edited.insert("voice_a_channel", 5);
        QCOMPARE(shown, edited);
        QVERIFY(store.jsonMasterMap.isEmpty());
        QVERIFY(store.jsonMasterMapCopy.isEmpty());
        QCOMPARE(TestBundle::readFile(store.jsonPath), emptyStoreFile);

        store.slotSavePresetAs("Gig Chords");
        // Save as adds the edited default under the new name, so both earlier edits land in
        // Preset_000.
        edited.insert("preset_name", "Gig Chords");
        QCOMPARE(store.jsonMasterMap, (QVariantMap{{"Preset_000", edited}}));
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);

        // Once it is gone again, the editors start over from the default preset.
        store.slotRecallPreset(0);
        // Deleting the only preset empties the store again. The next recall shows the plain
        // default, so the earlier edits do not come back.
        store.slotDeletePreset();
        store.slotRecallPreset(0);
        QCOMPARE(shown, PresetStoreKit::defaultPreset("DefaultPreset"));
    }

    // With no preset, SAVE is marked for an edit and only for one: what the editors correct while
    // the default preset is first shown (they turn its voice B off) belongs to the preset.
    void emptyStoreMarksOnlyEdits_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<bool>("correctedWhenShown");
        QTest::addColumn<bool>("edited");
        QTest::newRow("shown") << false << false << false;
        QTest::newRow("shown with a correction") << false << true << false;
        QTest::newRow("edited") << false << false << true;
        QTest::newRow("corrected, then edited") << false << true << true;
        // The rows with deleteFirst all correct the shown preset, so the first recall after the
        // last preset is deleted is also checked for not being marked.
        QTest::newRow("last preset deleted, corrected") << true << true << false;
        QTest::newRow("last preset deleted, corrected, then edited") << true << true << true;
    }

    void emptyStoreMarksOnlyEdits()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(bool, correctedWhenShown);
        QFETCH(bool, edited);
        PresetInterface store;
        PresetStoreKit::fill(store, deleteFirst ? QStringList{"A"} : QStringList{});
        if (deleteFirst) {
            store.slotRecallPreset(0);
            store.slotDeletePreset();
        }
        if (correctedWhenShown) {
            // The lambda runs on every signalRecallPreset, including the later recall of -1. It
            // stores voice_b_channel 0 while the default is shown, and the test expects that store
            // never to mark SAVE.
            connect(&store, &PresetInterface::signalRecallPreset, this,
                    [&store] { store.slotStoreValue("voice_b_channel", 0, -1); });
        }
        // The spy is made after setup, so only the recalls and checks below count.
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);

        store.slotRecallPreset(0);
        // Unmarked after the first showing, even in rows where the correction stored a value
        // during the recall.
        QCOMPARE(dirty.last().at(0), QVariant(false));
        if (edited) {
            store.slotStoreValue("key03_note2", 67, -1);
            // The edit's mark is read after slotCheckSaveState, as the last value the spy
            // recorded.
            store.slotCheckSaveState();
            QCOMPARE(dirty.last().at(0), QVariant(true));
        }
        // A later recall (another tab shown) keeps the mark as it was.
        store.slotRecallPreset(-1);
        // After showing the preset again, the mark is true only in rows with a real edit.
        QCOMPARE(dirty.last().at(0), QVariant(edited));
    }

    // SAVE without a preset asks for a name and writes nothing; REVERT brings back the default
    // preset, unmarked. The store file stays as it was.
    void emptyStoreSaveAsksForANameAndRevertShowsTheDefaultPreset_data()
    {
        saveAsWithoutCurrentPresetAddsTheDefaultPreset_data();
    }

    void emptyStoreSaveAsksForANameAndRevertShowsTheDefaultPreset()
    {
        PresetInterface store;
        const int current = emptyStoreOfRow(store);
        const QByteArray emptyStoreFile = TestBundle::readFile(store.jsonPath);
        QVariantMap shown;
        connect(&store, &PresetInterface::signalRecallPreset, this, [&](QVariantMap preset) { shown = preset; });
        // Counts the requests for a name; save as must not add to it.
        QSignalSpy needsName(&store, &PresetInterface::signalSaveNeedsName);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        store.slotRecallPreset(current);
        store.slotStoreValue("key03_note2", 67, -1);

        // SAVE with no preset emits signalSaveNeedsName once, adds nothing to the map and leaves
        // the edit marked.
        store.slotSavePreset();
        QCOMPARE(needsName.size(), 1);
        store.slotCheckSaveState();
        QCOMPARE(dirty.last().at(0), QVariant(true));
        QVERIFY(store.jsonMasterMap.isEmpty());

        // REVERT shows the plain default preset and clears the mark; neither it nor SAVE touched
        // the file.
        store.slotRevertPreset();
        QCOMPARE(shown, PresetStoreKit::defaultPreset("DefaultPreset"));
        QCOMPARE(dirty.last().at(0), QVariant(false));
        QCOMPARE(TestBundle::readFile(store.jsonPath), emptyStoreFile);
        // The edit is gone: save as adds the default preset.
        store.slotSavePresetAs("Fresh");
        QCOMPARE(store.jsonMasterMap, (QVariantMap{{"Preset_000", PresetStoreKit::defaultPreset("Fresh")}}));
        // Still one request: save as takes its name as an argument and does not ask.
        QCOMPARE(needsName.size(), 1);
    }

    // A save as the store file does not take leaves the empty store's edits marked, also once the
    // preset is shown again.
    void emptyStoreSaveAsNotKeptStaysMarked()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {});
        // Points the store at a path inside a folder that does not exist, so save as cannot write
        // the store file.
        store.jsonPath = TestBundle::presetsPath(QStringLiteral("no such folder/Vantelo.json"));
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        store.slotRecallPreset(0);
        store.slotStoreValue("key03_note2", 67, -1);

        store.slotSavePresetAs("Gig Chords");
        // The preset is not added when the file cannot be written: the map stays empty.
        QVERIFY(store.jsonMasterMap.isEmpty());
        store.slotRecallPreset(-1);
        QCOMPARE(dirty.last().at(0), QVariant(true));
        // The edit stays shown and marked after recalling -1.
        QCOMPARE(store.shownPreset().value("key03_note2"), QVariant(67));
    }

    void deleteRenumbersAndShowsTheFirstPreset_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("indexAfter");
        // Deleting B at index 1 renumbers C to Preset_001, and the index stays 1, now on C.
        QTest::newRow("middle") << QStringList{"A", "B", "C"} << 1 << QStringList{"A", "C"} << 1;
        // Deleting the last preset, C at index 2, moves the index back to 1, now on B.
        QTest::newRow("last") << QStringList{"A", "B", "C"} << 2 << QStringList{"A", "B"} << 1;
        QTest::newRow("only") << QStringList{"A"} << 0 << QStringList{} << -1;
        // Even with nothing to delete, the signals below are expected once each.
        QTest::newRow("empty store") << QStringList{} << -1 << QStringList{} << -1;
    }

    void deleteRenumbersAndShowsTheFirstPreset()
    {
        QFETCH(QStringList, names);
        QFETCH(int, current);
        QFETCH(QStringList, remaining);
        QFETCH(int, indexAfter);
        PresetInterface store;
        fill(store, names);
        store.currentPresetIndex = current;
        QSignalSpy added(&store, &PresetInterface::signalAddOrRemovePreset);
        QSignalSpy menu(&store, &PresetInterface::signalPresetMenu);

        store.slotDeletePreset();

        QCOMPARE(store.currentPresetIndex, indexAfter);
        QCOMPARE(store.slotGetNumPresetsInJson(), remaining.size());
        for (int i = 0; i < remaining.size(); ++i) {
            // The remaining names must sit at consecutive keys from Preset_000, in their old
            // order.
            QCOMPARE(nameAt(store.jsonMasterMap, store.slotGetPresetStringFromInt(i)), remaining.at(i));
        }
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
        QCOMPARE(added.size(), 1);
        QCOMPARE(menu.size(), 1);
        // After any deletion the menu selects entry 0.
        QCOMPARE(menu.at(0).at(0).toInt(), 0);
    }

    void deleteKeepsOtherPresetsUnsavedEdits()
    {
        PresetInterface store;
        fill(store, {"A", "B", "C"});
        // Edits go to presets 0 and 2 by index, without recalling them.
        store.slotStoreValue("key01_note1", 50, 0);
        store.slotStoreValue("key01_note1", 51, 2);
        store.currentPresetIndex = 1;
        // Deleting the middle preset moves C's working copy, with its unsaved 51, to Preset_001.
        // The saved map there holds C's saved 60, so edits move with their preset and are not
        // saved by the deletion.
        store.slotDeletePreset();
        QCOMPARE(store.jsonMasterMapCopy.value("Preset_000").toMap().value("key01_note1"), QVariant(50));
        QCOMPARE(store.jsonMasterMapCopy.value("Preset_001").toMap().value("key01_note1"), QVariant(51));
        QCOMPARE(store.jsonMasterMap.value("Preset_001").toMap().value("key01_note1"), QVariant(60));
    }

    void renumberingLeavesKeysBeyondTheCount()
    {
        // Keys 000, 001 and 003: three presets, the lists take an empty map for 002.
        PresetInterface store;
        fill(store, {"A", "B"});
        store.jsonMasterMap.insert("Preset_003", named("D"));
        store.jsonMasterMapCopy = store.jsonMasterMap;
        // The lists run up to the count of presets, three here, so the missing Preset_002 gives
        // the empty third entry.
        store.slotPopulatePresetLists();
        QCOMPARE(store.savedPresetList.size(), 3);
        QVERIFY(store.savedPresetList.at(2).isEmpty());

        store.currentPresetIndex = 0;
        // The result below: B moves to Preset_000, Preset_001 takes the empty map read for the
        // missing key, and Preset_003, past the count, stays where it is.
        store.slotDeletePreset();
        QCOMPARE(store.jsonMasterMap.keys(), (QStringList{"Preset_000", "Preset_001", "Preset_003"}));
        QCOMPARE(nameAt(store.jsonMasterMap, "Preset_000"), QString("B"));
        QVERIFY(store.jsonMasterMap.value("Preset_001").toMap().isEmpty());
        QCOMPARE(nameAt(store.jsonMasterMap, "Preset_003"), QString("D"));
    }

    void addingBeyondTheKeySchemeIsRefused()
    {
        PresetInterface store;
        store.slotUpdateJSONPath();
        // Fills every key up to maxPresets; the expected message gives that count as 1000.
        for (int i = 0; i < PresetInterface::maxPresets; ++i) {
            store.jsonMasterMap.insert(store.slotGetPresetStringFromInt(i), named(QString::number(i)));
        }
        store.jsonMasterMapCopy = store.jsonMasterMap;
        store.currentPresetIndex = 5;
        QSignalSpy added(&store, &PresetInterface::signalAddOrRemovePreset);
        // The refusal is logged with this exact text; QTest::ignoreMessage also fails the test if
        // it is not logged.
        QTest::ignoreMessage(QtDebugMsg, "The preset store is full: 1000 presets; no preset added");
        store.slotSavePresetAs("one too many");
        QCOMPARE(added.size(), 0);
        QCOMPARE(store.jsonMasterMap.size(), PresetInterface::maxPresets);
        // slotGetPresetStringFromInt(1000) gives an empty key (see masterMapKeys), and the refused
        // save as must not store a preset under it.
        QVERIFY(!store.jsonMasterMap.contains(QString()));
    }

    void uniqueName_data()
    {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("result");
        // A proposed name that is already saved gets " copy" and a number.
        QTest::newRow("first copy") << QStringList{"A"} << "A" << "A copy1";
        QTest::newRow("second copy") << QStringList{"A", "A copy1"} << "A" << "A copy2";
        QTest::newRow("count taken") << QStringList{"A", "A copy2"} << "A" << "A copy3";
        // The number is one above the highest copy number in use (copy1 and copy3 give copy4), and
        // gaps are not filled.
        QTest::newRow("no gap filling") << QStringList{"A", "A copy1", "A copy3"} << "A" << "A copy4";
        QTest::newRow("copy of a copy") << QStringList{"A", "A copy1"} << "A copy1" << "A copy2";
        // A trailing " copyN" is stripped first. If the stripped name is free it is used as is, so
        // "B copy3" becomes "B".
        QTest::newRow("stripped, no match") << QStringList{"A"} << "B copy3" << "B";
        QTest::newRow("stripped, match") << QStringList{"B"} << "B copy3" << "B copy1";
        QTest::newRow("no presets") << QStringList{} << "B copy3" << "B copy3";
        // " copy" with no number is not stripped, so "A copy" stays as proposed.
        QTest::newRow("bare copy") << QStringList{"A"} << "A copy" << "A copy";
        // The placeholder words become lower-case names: "[DEFAULT]" becomes "default" and
        // "[EMPTY]" becomes "empty", and then they are numbered like any other name.
        QTest::newRow("default") << QStringList{"default"} << "[DEFAULT]" << "default copy1";
        QTest::newRow("empty slot word") << QStringList{"A"} << "[EMPTY]" << "empty";
        QTest::newRow("empty slot word, empty taken") << QStringList{"empty"} << "[EMPTY]" << "empty copy1";
        QTest::newRow("empty slot word, no presets") << QStringList{} << "[EMPTY]" << "empty";
        QTest::newRow("copy of the empty slot word") << QStringList{"A"} << "[EMPTY] copy2" << "empty";
        // Only the last suffix is stripped: "A copy1 copy2" becomes "A copy1", which is saved, so
        // it gets copy1 of its own.
        QTest::newRow("stripped proposal taken") << QStringList{"A copy1"} << "A copy1 copy2" << "A copy1 copy1";
        // A name with percent signs keeps them as written in the result.
        QTest::newRow("percent signs") << QStringList{"%2"} << "%2" << "%2 copy1";
        // Blanks at either end go first: a padded twin is numbered as a twin is.
        QTest::newRow("padded beside its twin") << QStringList{"Bass Pedals"} << " Bass Pedals " << "Bass Pedals copy1";
        QTest::newRow("padded alone") << QStringList{"A"} << "\tBass Pedals  " << "Bass Pedals";
        QTest::newRow("padded copy") << QStringList{"A", "A copy1"} << " A copy1 " << "A copy2";
        // Two blanks before the suffix are still stripped, and the result has a single blank
        // before "copy1".
        QTest::newRow("two blanks before the copy, beside its twin")
            << QStringList{"Lead"} << "Lead  copy1" << "Lead copy1";
        QTest::newRow("two blanks before the copy, alone") << QStringList{"A"} << "Lead  copy1" << "Lead";
        // A blank or empty proposal becomes "empty", numbered if "empty" is saved.
        QTest::newRow("blank") << QStringList{"A"} << "   " << "empty";
        QTest::newRow("blank, empty taken") << QStringList{"empty"} << "   " << "empty copy1";
        QTest::newRow("empty") << QStringList{"A"} << "" << "empty";
        QTest::newRow("empty, no presets") << QStringList{} << "" << "empty";
    }

    void uniqueName()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, proposed);
        QFETCH(QString, result);
        PresetInterface store;
        fill(store, saved);
        // The proposal is checked against the names filled into the store.
        QCOMPARE(store.slotAppendSuffixToNewPresetName(proposed), result);
    }

    void uniqueNameUsesSavedNamesOnly()
    {
        PresetInterface store;
        fill(store, {"A"});
        // Only the working copy of preset 0 is renamed to B. The saved map still says A, so B
        // counts as free.
        store.slotStoreValue("preset_name", "B", 0);
        store.currentPresetIndex = 0;
        QCOMPARE(store.slotAppendSuffixToNewPresetName("B"), QString("B"));
    }

    void getPresetMapReadsTheWorkingCopy()
    {
        PresetInterface store;
        fill(store, {"A"});
        // getPresetMap returns the working copy, edits included.
        store.slotStoreValue("preset_name", "edited", 0);
        QCOMPARE(store.getPresetMap(0).value("preset_name"), QVariant("edited"));
        // An index with no preset gives an empty map.
        QVERIFY(store.getPresetMap(4).isEmpty());
    }
};

// QTEST_MAIN supplies main(). The class is declared in this .cpp with Q_OBJECT, so its moc output
// is included here.
QTEST_MAIN(TestPresetOperations)
#include "tst_presetoperations.moc"
