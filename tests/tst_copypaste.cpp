// The preset clipboard: copy, paste, paste to new and clear to the blank preset.
#include "copypastehandler.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "testbundle.h"

#include <QSignalSpy>
#include <QtTest>

using PresetStoreKit::presetKey;

// Each test builds its own store and handler, and init() resets the bundle files first, so no test
// sees another's state.
class TestCopyPaste : public QObject
{
    Q_OBJECT

private:
    // Records the handler's and the store's signals in the order they come.
    QStringList recordSignals(CopyPasteHandler &handler, PresetInterface &store)
    {
        events.clear();
        // The connections live as long as the local handler and store, so they end with each test;
        // a second call in one test would record every signal twice.
        connect(&handler, &CopyPasteHandler::signalAddOrRemovePreset, this, [this] { events << "add/remove"; });
        connect(&handler, &CopyPasteHandler::signalPresetMenu, this,
            [this](int index) { events << QStringLiteral("menu %1").arg(index); });
        connect(&handler, &CopyPasteHandler::signalUpdatePasteAvailability, this, [this] { events << "paste"; });
        connect(&store, &PresetInterface::signalRecallPreset, this, [this](QVariantMap preset, QVariantMap) {
            events << QStringLiteral("recall %1").arg(preset.value("preset_name").toString());
        });
        // QString::arg takes the bool as a number, so the expected entries read "dirty 1" for
        // true.
        connect(&store, &PresetInterface::signalPresetDirty, this,
            [this](bool dirty) { events << QStringLiteral("dirty %1").arg(dirty); });
        return events;
    }

    QVariantMap working(PresetInterface &store, int index)
    {
        // jsonMasterMapCopy holds the working copies and jsonMasterMap the saved presets; the
        // tests tell them apart this way.
        return store.jsonMasterMapCopy.value(presetKey(index)).toMap();
    }

    // A preset that lacks two keys and carries one the default preset does not know.
    static QVariantMap incompletePreset()
    {
        QVariantMap preset = PresetStoreKit::defaultPreset("Odd");
        preset.remove("key05_note1");
        preset.remove("modline3_cc_number");
        // key01_note2 is set to a value that the paste must keep, while the two removed keys must
        // be filled in and legacy_colour dropped.
        preset.insert("key01_note2", 48);
        preset.insert("legacy_colour", "blue");
        return preset;
    }

    void writeBlankFile(const QByteArray &content)
    {
        // slotClearPreset() reads this file, so each test that clears writes the content it needs
        // first.
        TestBundle::writeFile(TestBundle::presetsPath("Blank.vantelopreset"), content);
    }

    QStringList events;

private Q_SLOTS:
    void init()
    {
        TestBundle::reset();
    }

    void copyTakesTheWorkingCopyAndEnablesPaste()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        store.slotStoreValue("key01_note1", 72, -1);
        CopyPasteHandler handler(&store);
        QSignalSpy availability(&handler, &CopyPasteHandler::signalUpdatePasteAvailability);

        handler.slotCopyPreset();

        // Exactly one availability signal comes from a single copy.
        QCOMPARE(availability.size(), 1);
        QCOMPARE(handler.copiedPresetMap, working(store, 0));
        QCOMPARE(handler.copiedPresetMap.value("key01_note1"), QVariant(72));
    }

    void pasteToNewAddsSavedPresetsUnderCopyNames()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        // Recording starts after the copy, so the copy's own signal is not in the list.
        recordSignals(handler, store);

        handler.slotPasteNewPreset();
        // The menu index is the new preset's index, 1 after "A"; each paste to new also writes the
        // store file at once.
        QCOMPARE(events, (QStringList {"add/remove", "menu 1"}));
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
        handler.slotPasteNewPreset();
        QCOMPARE(events, (QStringList {"add/remove", "menu 1", "add/remove", "menu 2"}));

        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"A", "A copy1", "A copy2"}));
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
        // After each paste to new, the clipboard carries the new preset's name, and the next paste
        // numbers from it: "A copy1", then "A copy2".
        QCOMPARE(handler.copiedPresetMap.value("preset_name"), QVariant("A copy2"));
    }

    void pasteToNewLeavesOtherEditsUnsaved()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        store.slotRecallPreset(1);
        store.slotStoreValue("key02_note1", 50, -1);

        handler.slotPasteNewPreset();

        QCOMPARE(working(store, 1).value("key02_note1"), QVariant(50));
        // The saved B keeps the value the fill gave it, so paste to new saved only the new preset,
        // not B's edit.
        QCOMPARE(store.jsonMasterMap.value(presetKey(1)).toMap().value("key02_note1"), QVariant(61));
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    void pasteReplacesTheCurrentWorkingCopyOnly()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        store.slotStoreValue("key03_note1", 40, -1);
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        store.slotRecallPreset(1);
        // A snapshot of the file, to show that a plain paste saves nothing.
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        recordSignals(handler, store);

        handler.slotPastePreset();

        QVariantMap copiedValues = working(store, 0);
        copiedValues.insert("preset_name", "B");
        // B's working copy takes every value from A's, including the edit to 40, but keeps its own
        // name.
        QCOMPARE(working(store, 1), copiedValues);
        QCOMPARE(store.jsonMasterMap.value(presetKey(1)).toMap().value("preset_name"), QVariant("B"));
        QCOMPARE(handler.copiedPresetMap.value("preset_name"), QVariant("A"));
        // One recall of B, then two dirty signals set to true.
        QCOMPARE(events, (QStringList {"recall B", "dirty 1", "dirty 1"}));
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    // A preset that took another's name would hide one of the two from every menu, the setlist
    // and the send: the replaced preset keeps its own name.
    void savedPasteKeepsEveryNameOnce()
    {
        const QStringList names {"Middle C Octave", "Bass Pedals", "Major Chords"};
        PresetInterface store;
        PresetStoreKit::fill(store, names);
        store.slotRecallPreset(2);
        store.slotStoreValue("key01_note1", 48, -1);
        store.slotSavePreset();
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        store.slotRecallPreset(1);

        handler.slotPastePreset();
        store.slotSavePreset();

        // After paste and save, the three names are still listed once each and in their order.
        QCOMPARE(PresetStoreKit::savedNames(store), names);
        QVariantMap expected = store.jsonMasterMap.value(presetKey(2)).toMap();
        expected.insert("preset_name", "Bass Pedals");
        // Preset 1 now holds the saved preset 2, edit of 48 included, under its own name.
        QCOMPARE(store.jsonMasterMap.value(presetKey(1)).toMap(), expected);
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    void pasteOverOwnEditsRestoresTheCopy()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        store.slotStoreValue("key01_note1", 30, -1);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);

        handler.slotPastePreset();

        // The clipboard was taken before the edit to 30, so the paste brings the working copy back
        // to the saved preset, and the last dirty signal is false.
        QCOMPARE(working(store, 0), store.jsonMasterMap.value(presetKey(0)).toMap());
        QCOMPARE(dirty.last().at(0), QVariant(false));
    }

    void pastedPresetsGetTheDefaultKeySet_data()
    {
        QTest::addColumn<bool>("toNew");
        QTest::addColumn<QString>("name");
        QTest::newRow("paste") << false << "A";
        // A plain paste keeps the target's name "A"; the test expects paste to new to keep the
        // clipboard's name "Odd".
        QTest::newRow("paste to new") << true << "Odd";
    }

    void pastedPresetsGetTheDefaultKeySet()
    {
        QFETCH(bool, toNew);
        QFETCH(QString, name);
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        CopyPasteHandler handler(&store);
        handler.copiedPresetMap = incompletePreset();
        // LogCapture checks that the paste completes the preset without writing the insert or
        // remove log lines.
        LogCapture log;

        if (toNew) {
            handler.slotPasteNewPreset();
        } else {
            handler.slotPastePreset();
        }

        const QVariantMap pasted = working(store, toNew ? 1 : 0);
        // The keys become exactly the default preset's 142: the two missing keys come back (64 and
        // 20 here) and legacy_colour is gone.
        QCOMPARE(pasted.keys(), store.defaultPresetMap.keys());
        QCOMPARE(pasted.size(), 142);
        QCOMPARE(pasted.value("key05_note1"), QVariant(64));
        QCOMPARE(pasted.value("modline3_cc_number"), QVariant(20));
        QCOMPARE(pasted.value("key01_note2"), QVariant(48));
        QCOMPARE(pasted.value("preset_name"), QVariant(name));
        QVariantMap clipboard = handler.copiedPresetMap;
        clipboard.insert("preset_name", name);
        // The paste also completes and trims the clipboard itself, so it equals the pasted preset
        // apart from the name.
        QCOMPARE(clipboard, pasted);
        QVERIFY(log.startingWith("insert missing").isEmpty());
        QVERIFY(log.startingWith("remove extra").isEmpty());
    }

    void clearLoadsTheBlankPresetUnderTheCurrentName_data()
    {
        QTest::addColumn<QByteArray>("blankFile");
        QTest::addColumn<int>("insertLines");
        QTest::addColumn<int>("key01Note1");

        QFile shipped(QDir::cleanPath(QStringLiteral(VANTELO_TEST_FIXTURES "/../../resources/presets/Blank.vantelopreset")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // The shipped file has every key, so no insert lines are logged and key01_note1 is -1.
        QTest::newRow("shipped blank preset") << shipped.readAll() << 0 << -1;
        // An empty object, broken JSON and an array all act alike: all 142 keys come from the
        // default preset, and key01_note1 becomes 60.
        QTest::newRow("empty object") << QByteArray("{}") << 142 << 60;
        QTest::newRow("not JSON") << QByteArray("{ \"key01_note1\": ") << 142 << 60;
        QTest::newRow("array") << QByteArray("[1, 2]") << 142 << 60;
        // Two known keys are present, so 142 - 2 = 140 insert lines; key01_note1 is 12 from the
        // file, and "extra" is dropped.
        QTest::newRow("partial with extra key")
            << QByteArray(R"({"preset_name": "Blank", "key01_note1": 12, "extra": 1})") << 140 << 12;
    }

    void clearLoadsTheBlankPresetUnderTheCurrentName()
    {
        QFETCH(QByteArray, blankFile);
        QFETCH(int, insertLines);
        QFETCH(int, key01Note1);
        writeBlankFile(blankFile);
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "X"});
        store.slotRecallPreset(1);
        store.slotStoreValue("key02_note3", 70, -1);
        CopyPasteHandler handler(&store);
        handler.copiedPresetMap = PresetStoreKit::defaultPreset("clip");
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);
        LogCapture log;

        handler.slotClearPreset();

        const QVariantMap cleared = working(store, 1);
        QCOMPARE(cleared.keys(), store.defaultPresetMap.keys());
        QCOMPARE(cleared.value("preset_name"), QVariant("X"));
        QCOMPARE(cleared.value("key01_note1").toInt(), key01Note1);
        // The edit of 70 to key02_note3 is gone: every row gives -1 there.
        QCOMPARE(cleared.value("key02_note3").toInt(), -1);
        QCOMPARE(log.startingWith("Blank JSON Found").size(), 1);
        QCOMPARE(log.startingWith("insert missing params from default preset").size(), insertLines);
        // The clear changes only the working copy: the saved name stays "X" and the clipboard
        // stays "clip".
        QCOMPARE(store.jsonMasterMap.value(presetKey(1)).toMap().value("preset_name"), QVariant("X"));
        QCOMPARE(handler.copiedPresetMap.value("preset_name"), QVariant("clip"));
        QVERIFY(!dirty.isEmpty());
    }

    void clearOfTheShippedBlankRemovesEveryNote()
    {
        QFile shipped(QDir::cleanPath(QStringLiteral(VANTELO_TEST_FIXTURES "/../../resources/presets/Blank.vantelopreset")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        writeBlankFile(shipped.readAll());
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        CopyPasteHandler handler(&store);

        handler.slotClearPreset();

        const QVariantMap cleared = working(store, 0);
        QVariantMap expected = PresetStoreKit::defaultPreset("A");
        // The 13 keys times 5 notes make 65 entries set to -1; all other values must equal the
        // default preset's.
        for (int key = 1; key <= 13; ++key) {
            for (int note = 1; note <= 5; ++note) {
                expected.insert(QStringLiteral("key%1_note%2").arg(key, 2, 10, QLatin1Char('0')).arg(note), -1);
            }
        }
        // Comparing key by key makes a failure name the key; the size check that follows rules out
        // extra keys.
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QCOMPARE(cleared.value(it.key()), it.value());
        }
        QCOMPARE(cleared.size(), expected.size());
    }

    void clearWithoutBlankFileChangesNothing()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        store.slotStoreValue("key01_note1", 10, -1);
        const QVariantMap before = store.jsonMasterMapCopy;
        CopyPasteHandler handler(&store);
        QSignalSpy recalls(&store, &PresetInterface::signalRecallPreset);
        // The test also fails if this debug line is not logged, so a missing blank file must be
        // reported.
        QTest::ignoreMessage(QtDebugMsg, "Blank JSON not found");

        handler.slotClearPreset();

        QCOMPARE(store.jsonMasterMapCopy, before);
        QCOMPARE(recalls.size(), 0);
    }

    // With presets but no current one there is nothing to copy, overwrite or clear: no phantom
    // "Preset_00-1" (or out-of-range) entry may appear.
    void commandsNeedACurrentPreset_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("current");
        // Both -1 and 3 lie outside a store that holds only one preset.
        QTest::newRow("index -1") << QStringList {"A"} << -1;
        QTest::newRow("index past the end") << QStringList {"A"} << 3;
    }

    void commandsNeedACurrentPreset()
    {
        QFETCH(QStringList, names);
        QFETCH(int, current);
        // A blank file and a clipboard are set up so that clear and paste would have something to
        // apply if they failed to check the index.
        writeBlankFile("{}");
        PresetInterface store;
        PresetStoreKit::fill(store, names);
        store.currentPresetIndex = current;
        CopyPasteHandler handler(&store);
        handler.copiedPresetMap = PresetStoreKit::defaultPreset("clip");
        QSignalSpy availability(&handler, &CopyPasteHandler::signalUpdatePasteAvailability);
        QSignalSpy recalls(&store, &PresetInterface::signalRecallPreset);
        const QVariantMap before = store.jsonMasterMapCopy;

        handler.slotCopyPreset();
        handler.slotPastePreset();
        handler.slotClearPreset();

        // Copy, paste and clear must each do nothing: no change, no availability signal and no
        // recall.
        QCOMPARE(store.jsonMasterMapCopy, before);
        QCOMPARE(handler.copiedPresetMap.value("preset_name"), QVariant("clip"));
        QCOMPARE(availability.size(), 0);
        QCOMPARE(recalls.size(), 0);
    }

    // With no preset the commands act on the shown default preset with its edits, as on a stored
    // preset's working copy. Only paste to new writes the store file.
    void emptyStoreCommandsActOnTheShownPreset()
    {
        writeBlankFile(R"({"preset_name": "Blank", "key01_note1": 12})");
        PresetInterface store;
        // An empty store. Recalling 0 shows the default preset named "DefaultPreset", which the
        // commands then act on.
        PresetStoreKit::fill(store, {});
        const QByteArray emptyStoreFile = TestBundle::readFile(store.jsonPath);
        QVariantMap shown;
        // The lambda takes only the first argument of the signal; shown is a local captured by
        // reference, and the connection ends with the store.
        connect(&store, &PresetInterface::signalRecallPreset, this, [&](QVariantMap preset) { shown = preset; });
        store.slotRecallPreset(0);
        store.slotStoreValue("key03_note2", 67, -1);
        CopyPasteHandler handler(&store);
        QSignalSpy availability(&handler, &CopyPasteHandler::signalUpdatePasteAvailability);
        QSignalSpy dirty(&store, &PresetInterface::signalPresetDirty);

        handler.slotCopyPreset();
        QVariantMap edited = PresetStoreKit::defaultPreset("DefaultPreset");
        edited.insert("key03_note2", 67);
        // Copy takes the shown preset with its unsaved edit.
        QCOMPARE(handler.copiedPresetMap, edited);
        QCOMPARE(availability.size(), 1);

        handler.slotClearPreset();
        QVariantMap cleared = PresetStoreKit::defaultPreset("DefaultPreset");
        cleared.insert("key01_note1", 12);
        // Clear loads the blank file's 12 into the shown preset and keeps its name; the edit of 67
        // is gone.
        QCOMPARE(shown, cleared);
        QCOMPARE(dirty.last().at(0), QVariant(true));

        handler.slotPastePreset();
        QCOMPARE(shown, edited);
        QCOMPARE(dirty.last().at(0), QVariant(true));
        // Paste brings back the edited preset but still writes nothing to the file.
        QCOMPARE(TestBundle::readFile(store.jsonPath), emptyStoreFile);

        handler.slotPasteNewPreset();
        // Paste to new makes the clipboard the first stored preset and saves it.
        QCOMPARE(store.jsonMasterMap, (QVariantMap{{presetKey(0), edited}}));
        QCOMPARE(store.jsonMasterMapCopy, store.jsonMasterMap);
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    void pasteToNewIntoAFullStoreAddsNothing()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, PresetStoreKit::numberedNames(PresetInterface::maxPresets));
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        QSignalSpy added(&handler, &CopyPasteHandler::signalAddOrRemovePreset);
        QSignalSpy menu(&handler, &CopyPasteHandler::signalPresetMenu);

        // The store is full at maxPresets, so nothing is added, no signal is sent and the file
        // stays the same.
        handler.slotPasteNewPreset();

        QCOMPARE(store.slotGetNumPresetsInJson(), PresetInterface::maxPresets);
        QCOMPARE(added.size(), 0);
        QCOMPARE(menu.size(), 0);
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    void storeChangesWaitForARunningImport()
    {
        writeBlankFile("{}");
        PresetInterface store;
        PresetStoreKit::fill(store, {"A", "B"});
        CopyPasteHandler handler(&store);
        handler.slotCopyPreset();
        store.slotRecallPreset(1);
        const QVariantMap before = store.jsonMasterMapCopy;
        QSignalSpy added(&handler, &CopyPasteHandler::signalAddOrRemovePreset);
        // Setting the flag directly stands for an import in progress; paste, paste to new and
        // clear must all leave the store as it was.
        store.importRunning = true;

        handler.slotPastePreset();
        handler.slotPasteNewPreset();
        handler.slotClearPreset();

        QCOMPARE(store.jsonMasterMapCopy, before);
        QCOMPARE(added.size(), 0);
    }
};

QTEST_MAIN(TestCopyPaste)
#include "tst_copypaste.moc"
