/*
 * Tests the Note Entry tab, its on-screen keyboard, its key editors of five note slots each, and
 * its copy, paste, clear and transpose buttons, against a real preset store. Each test builds a
 * NoteEntry, loads a preset through the store's recall, and drives the tab with simulated clicks
 * or spin box values. It then compares the editor fields, the store's working copy, the tab's note
 * collections, the lit keyboard keys and the logged store writes. A slot holding -1 is empty
 * throughout.
 */
#include "keyedit.h"
#include "keytab.h"
#include "presetinterface.h"
#include "selectallspinbox.h"

#include <QFrame>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
// keyIndex is zero-based and is printed plus one, padded to two digits, while row is one-based and
// printed as given; noteKey(6, 3) gives "key07_note3".
QString noteKey(int keyIndex, int row)
{
    return QStringLiteral("key%1_note%2").arg(keyIndex + 1, 2, 10, QLatin1Char('0')).arg(row);
}

// The Note Entry tab on its page with a real preset store, wired as the main window wires it;
// every value that reaches the store is logged as "key01_note2=64", in arrival order.
class NoteEntry {
public:
    // The probe, when given, runs within a recall after the tab and before the key editors.
    explicit NoteEntry(const std::function<void()>& betweenTabAndEditors = nullptr)
    {
        // The string forms let one pair of texts connect both the tab and every editor to the same
        // recall signal.
        const char* recallSignal = SIGNAL(signalRecallPreset(QVariantMap, QVariantMap));
        const char* recallSlot = SLOT(slotRecallPreset(QVariantMap, QVariantMap));
        page.resize(745, 525);
        tab = new KeyTab(&page);
        // Qt calls slots in connection order, so the tab's recall runs first, then the probe, then
        // the editors; the probe test depends on this order.
        QObject::connect(&store, recallSignal, tab, recallSlot);
        if (betweenTabAndEditors) {
            // The probe ignores the signal's arguments, and the page as context ends the
            // connection when the page goes.
            QObject::connect(&store, &PresetInterface::signalRecallPreset, &page, betweenTabAndEditors);
        }
        // Every editor gets the same recall, each picking its own key's notes from the preset
        // maps.
        for (KeyEdit* keyEdit : tab->keyEdits) {
            QObject::connect(&store, recallSignal, keyEdit, recallSlot);
        }
        for (KeyEdit* keyEdit : tab->keyEdits) {
            // The store's slot is connected before the logging lambda, so the store already holds
            // a value when its line is logged.
            QObject::connect(keyEdit, SIGNAL(signalStoreValue(QString, QVariant, int)), &store,
                SLOT(slotStoreValue(QString, QVariant, int)));
            // Editors also ask the store to recheck its saved state after storing.
            QObject::connect(keyEdit, SIGNAL(signalCheckSavedState()), &store, SLOT(slotCheckSaveState()));
            // Logging only the integer, so expected lists read as "name=number".
            QObject::connect(
                keyEdit, &KeyEdit::signalStoreValue, &page, [this](const QString& name, const QVariant& value, int) {
                    stores << QStringLiteral("%1=%2").arg(name).arg(value.toInt());
                });
        }
        // The page must be shown for simulated clicks to land and for grabs to render.
        page.show();
    }

    // Makes the default preset, with the given notes over it, the saved and current preset 0.
    void load(const QVariantMap& notes)
    {
        // Entries in notes override or add to the defaults key by key.
        QVariantMap preset = store.defaultPresetMap;
        for (auto it = notes.constBegin(); it != notes.constEnd(); ++it) {
            preset.insert(it.key(), it.value());
        }
        // Setting both the saved map and its working copy makes the recalled preset start clean.
        store.jsonMasterMap.insert(QStringLiteral("Preset_000"), preset);
        store.jsonMasterMapCopy = store.jsonMasterMap;
        // Every recall-connected slot runs here, in the order set up in the constructor.
        store.slotRecallPreset(0);
        // Writes caused by the recall itself are dropped, so stores holds only what the test does
        // afterwards.
        stores.clear();
    }

    // The five notes of one key, over the default preset.
    void load(int keyIndex, const QList<int>& notes)
    {
        // Rows are one-based; any slot not given keeps its default value.
        QVariantMap preset;
        for (int row = 0; row < notes.size(); ++row) {
            preset.insert(noteKey(keyIndex, row + 1), notes.at(row));
        }
        load(preset);
    }

    // Selection is made as a user would, by clicking the editor's child frame named "frame".
    void select(int keyIndex)
    {
        QTest::mouseClick(tab->keyEdits[keyIndex]->findChild<QFrame*>(QStringLiteral("frame")), Qt::LeftButton,
            Qt::NoModifier, QPoint(3, 128));
    }

    // Fails at the click if the tab has no tool button by that object name.
    void clickButton(const char* name)
    {
        QTest::mouseClick(tab->findChild<QToolButton*>(QLatin1String(name)), Qt::LeftButton);
    }

    void clickKeyboard(int note)
    {
        QTest::mouseClick(tab->keyboardKeys[note], Qt::LeftButton);
    }

    // Reads the spin boxes "note1" to "noteN" of one editor, in slot order.
    QList<int> fields(int keyIndex) const
    {
        QList<int> values;
        for (int row = 1; row <= KeyEdit::numNotes; ++row) {
            values << tab->keyEdits[keyIndex]->findChild<SelectAllSpinBox*>(QStringLiteral("note%1").arg(row))->value();
        }
        return values;
    }

    // What the store's working preset holds for one key.
    QList<int> stored(int keyIndex) const
    {
        // Reads the working copy, which is where stored values land; a missing key reads as 0.
        const QVariantMap preset = store.jsonMasterMapCopy.value(QStringLiteral("Preset_000")).toMap();
        QList<int> values;
        for (int row = 1; row <= KeyEdit::numNotes; ++row) {
            values << preset.value(noteKey(keyIndex, row)).toInt();
        }
        return values;
    }

    // Returned in ascending note order, so a note held in two slots appears once.
    QList<int> litNotes() const
    {
        QList<int> lit;
        for (int note = 0; note < KeyTab::numKeyboardKeys; ++note) {
            if (tab->keyboardKeys[note]->isChecked()) {
                lit << note;
            }
        }
        return lit;
    }

    PresetInterface store;
    QWidget page;
    KeyTab* tab;
    QStringList stores;
};

// Five -1s: a key with every slot empty.
QList<int> blank()
{
    return { -1, -1, -1, -1, -1 };
}
} // namespace

class TestKeyTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyboardIsLaidOutAsPianoKeys_data();
    void keyboardIsLaidOutAsPianoKeys();
    void startsWithFirstKeySelectedAndPasteDisabled();
    void selectingAKeyShowsItsNotes();
    void typedNoteLightsOnKeyboard();
    void keyboardClickEditsTheSelectedKey_data();
    void keyboardClickEditsTheSelectedKey();
    void fiveLitNotesBlockASixth();
    void transposeStaysInRange_data();
    void transposeStaysInRange();
    void copyPastesSlotsAsTheyAre();
    void copyOfAnEmptyKeyClearsWherePasted();
    void clearKeyEmptiesOnlyTheSelectedKey();
    void clearAllKeysStoresEveryHeldNoteInKeyOrder();
    void recallResetsBeforeTheEditorsLoad();
    void recallShowsTheSelectedKeyOfTheNewPreset();
    void drawsLitKeysInTheAccentColour();
};

// White keys sit at y 400 and black keys at y 345, every key 7 by 50 pixels.
void TestKeyTab::keyboardIsLaidOutAsPianoKeys_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("lowest C") << 0 << QRect(25, 400, 7, 50);
    QTest::newRow("first black") << 1 << QRect(28, 345, 7, 50);
    QTest::newRow("E then F") << 5 << QRect(52, 400, 7, 50);
    QTest::newRow("middle C") << 60 << QRect(340, 400, 7, 50);
    QTest::newRow("highest black") << 126 << QRect(685, 345, 7, 50);
    QTest::newRow("highest") << 127 << QRect(691, 400, 7, 50);
}

void TestKeyTab::keyboardIsLaidOutAsPianoKeys()
{
    QFETCH(int, note);
    QFETCH(QRect, geometry);

    // A fresh fixture for each row, so no row sees another's state.
    NoteEntry entry;
    QToolButton* key = entry.tab->keyboardKeys[note];
    QCOMPARE(key->objectName(), QStringLiteral("keyboardKey%1").arg(note));
    QCOMPARE(key->geometry(), geometry);
    QVERIFY(key->isCheckable());
}

// Before any recall nothing is lit, and paste stays disabled while nothing has been copied.
void TestKeyTab::startsWithFirstKeySelectedAndPasteDisabled()
{
    NoteEntry entry;
    QCOMPARE(entry.tab->selectedKeyNum, 0);
    QVERIFY(entry.tab->keyEdits[0]->keySelected);
    QVERIFY(!entry.tab->findChild<QToolButton*>(QStringLiteral("pasteKeyButton"))->isEnabled());
    QVERIFY(entry.litNotes().isEmpty());

    // The start-up recall of an empty store shows the default preset: foot key 1 plays middle C.
    entry.store.slotRecallPreset(0);
    // Only the selected key 0's note is lit, and the recall writes nothing back to the store.
    QCOMPARE(entry.litNotes(), QList<int> { 60 });
    QVERIFY(entry.stores.isEmpty());
}

void TestKeyTab::selectingAKeyShowsItsNotes()
{
    NoteEntry entry;
    entry.load({ { noteKey(4, 1), 64 }, { noteKey(4, 2), 67 }, { noteKey(4, 3), 71 } });

    // Key 4's notes replace key 0's on the keyboard once key 4 is selected.
    entry.select(4);

    QCOMPARE(entry.tab->selectedKeyNum, 4);
    for (KeyEdit* keyEdit : entry.tab->keyEdits) {
        // Exactly one editor reports selection, the one whose keyInstance is 4.
        QCOMPARE(keyEdit->keySelected, keyEdit->keyInstance == 4);
    }
    QCOMPARE(entry.litNotes(), QList<int>({ 64, 67, 71 }));
    QVERIFY(entry.stores.isEmpty());
}

void TestKeyTab::typedNoteLightsOnKeyboard()
{
    NoteEntry entry;
    entry.load(0, { 60, -1, -1, -1, -1 });

    // Setting a value directly takes the same path as typing: the editor stores it and the tab
    // lights it.
    entry.tab->keyEdits[0]->findChild<SelectAllSpinBox*>(QStringLiteral("note2"))->setValue(67);

    QCOMPARE(entry.litNotes(), QList<int>({ 60, 67 }));
    QCOMPARE(entry.tab->keyNoteCollections.at(0), QList<int>({ 60, 67, -1, -1, -1 }));
    QCOMPARE(entry.stores, QStringList { "key01_note2=67" });
}

void TestKeyTab::keyboardClickEditsTheSelectedKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("expectedStores");
    QTest::addColumn<QList<int>>("lit");

    // Each row gives the key, its slots before, the keyboard note clicked, the slots after, the
    // store writes expected in order, and the lit notes.
    QTest::newRow("free slot takes the note")
        << 0 << QList<int> { 60, -1, -1, -1, -1 } << 64 << QList<int> { 60, 64, -1, -1, -1 }
        << QStringList { "key01_note2=64" } << QList<int> { 60, 64 };
    // Clicking a lit note removes it and later notes move up one slot; only the slots that changed
    // are written, note2 then note3.
    QTest::newRow("lit note leaves, gap closes")
        << 0 << QList<int> { 60, 64, 67, -1, -1 } << 64 << QList<int> { 60, 67, -1, -1, -1 }
        << QStringList { "key01_note2=67", "key01_note3=-1" } << QList<int> { 60, 67 };
    // The new note fills the first free slot, then gaps close in slot order: 65 moves from slot 4
    // to 3 and slot 4 empties, while slot 5 was already empty and is not written.
    QTest::newRow("typed gaps close in slot order")
        << 6 << QList<int> { -1, 62, -1, 65, -1 } << 70 << QList<int> { 70, 62, 65, -1, -1 }
        << QStringList { "key07_note1=70", "key07_note3=65", "key07_note4=-1" } << QList<int> { 62, 65, 70 };
    // Clicking a note held twice removes only its first occurrence.
    QTest::newRow("note held twice leaves once")
        << 0 << QList<int> { 60, 60, 64, -1, -1 } << 60 << QList<int> { 60, 64, -1, -1, -1 }
        << QStringList { "key01_note2=64", "key01_note3=-1" } << QList<int> { 60, 64 };
    // With all five slots full a new note is refused even though only four distinct notes are lit,
    // and nothing is written.
    QTest::newRow("full slots with a note held twice")
        << 0 << QList<int> { 60, 60, 64, 65, 67 } << 70 << QList<int> { 60, 60, 64, 65, 67 } << QStringList()
        << QList<int> { 60, 64, 65, 67 };
    QTest::newRow("five distinct notes, a sixth refused")
        << 12 << QList<int> { 60, 62, 64, 65, 67 } << 70 << QList<int> { 60, 62, 64, 65, 67 } << QStringList()
        << QList<int> { 60, 62, 64, 65, 67 };
}

void TestKeyTab::keyboardClickEditsTheSelectedKey()
{
    QFETCH(int, key);
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, expectedStores);
    QFETCH(QList<int>, lit);

    NoteEntry entry;
    entry.load(key, before);
    entry.select(key);

    // The selected key takes the edit; the keyboard shows only that key's notes.
    entry.clickKeyboard(clicked);

    // Fields, store and tab collection must all agree with the expected slots.
    QCOMPARE(entry.stores, expectedStores);
    QCOMPARE(entry.fields(key), after);
    QCOMPARE(entry.stored(key), after);
    QCOMPARE(entry.tab->keyNoteCollections.at(key), after);
    QCOMPARE(entry.litNotes(), lit);
}

void TestKeyTab::fiveLitNotesBlockASixth()
{
    NoteEntry entry;
    entry.load(0, { 60, -1, -1, -1, -1 });
    // Key 0 is selected from the start, so these clicks fill its slots 2 to 5 in turn.
    for (int note : { 62, 64, 65, 67 }) {
        entry.clickKeyboard(note);
    }
    QCOMPARE(entry.fields(0), QList<int>({ 60, 62, 64, 65, 67 }));
    for (QToolButton* key : entry.tab->keyboardKeys) {
        // At five lit notes each unlit key stops being checkable, so a sixth cannot be clicked on.
        QCOMPARE(key->isCheckable(), key->isChecked());
    }

    // Removing a lit note frees a slot, and the remaining notes close up towards slot 1.
    entry.clickKeyboard(62);

    QCOMPARE(entry.fields(0), QList<int>({ 60, 64, 65, 67, -1 }));
    for (QToolButton* key : entry.tab->keyboardKeys) {
        QVERIFY(key->isCheckable());
    }
}

void TestKeyTab::transposeStaysInRange_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("expectedStores");

    // Transposing is clamped per slot: 127 stays and 126 rises to it, so only slot 2 is written.
    QTest::newRow("up at the top") << QByteArray("transposeUpButton") << QList<int> { 127, 126, -1, -1, -1 }
                                   << QList<int> { 127, 127, -1, -1, -1 } << QStringList { "key01_note2=127" };
    QTest::newRow("down at the bottom") << QByteArray("transposeDownButton") << QList<int> { 0, 5, -1, -1, -1 }
                                        << QList<int> { 0, 4, -1, -1, -1 } << QStringList { "key01_note2=4" };
    // Empty slots stay -1 and are not written.
    QTest::newRow("up keeps gaps") << QByteArray("transposeUpButton") << QList<int> { 60, -1, 64, -1, -1 }
                                   << QList<int> { 61, -1, 65, -1, -1 }
                                   << QStringList { "key01_note1=61", "key01_note3=65" };
    // Notes already at 0 stay, others move down one, and duplicates are kept rather than merged;
    // only changed slots are written.
    QTest::newRow("down keeps duplicates")
        << QByteArray("transposeDownButton") << QList<int> { 1, 0, 1, 0, 72 } << QList<int> { 0, 0, 0, 0, 71 }
        << QStringList { "key01_note1=0", "key01_note3=0", "key01_note5=71" };
}

void TestKeyTab::transposeStaysInRange()
{
    QFETCH(QByteArray, button);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, expectedStores);

    NoteEntry entry;
    entry.load(0, before);

    // Key 0 is selected by default, so the buttons act on it.
    entry.clickButton(button.constData());

    QCOMPARE(entry.stores, expectedStores);
    QCOMPARE(entry.stored(0), after);
    // Expected lit notes: the distinct non-empty notes in ascending order, matching how litNotes
    // reports them.
    QList<int> lit = after;
    lit.removeAll(-1);
    std::sort(lit.begin(), lit.end());
    lit.erase(std::unique(lit.begin(), lit.end()), lit.end());
    QCOMPARE(entry.litNotes(), lit);
}

void TestKeyTab::copyPastesSlotsAsTheyAre()
{
    NoteEntry entry;
    // Key 1's slot 4 is not given, so it keeps the default value, which the later comparisons show
    // is -1.
    entry.load({ { noteKey(1, 1), 61 }, { noteKey(1, 2), -1 }, { noteKey(1, 3), 63 }, { noteKey(1, 5), 65 } });
    QToolButton* paste = entry.tab->findChild<QToolButton*>(QStringLiteral("pasteKeyButton"));

    entry.select(1);
    entry.clickButton("copyKeyButton");
    QVERIFY(paste->isEnabled());
    entry.select(8);
    entry.clickButton("pasteKeyButton");

    // Paste copies slots as they stand, with no gap closing, and writes only slots whose value
    // changes.
    QCOMPARE(entry.stores, QStringList({ "key09_note1=61", "key09_note3=63", "key09_note5=65" }));
    QCOMPARE(entry.stored(8), QList<int>({ 61, -1, 63, -1, 65 }));
    // Copying leaves the source key untouched.
    QCOMPARE(entry.stored(1), QList<int>({ 61, -1, 63, -1, 65 }));
    QCOMPARE(entry.litNotes(), QList<int>({ 61, 63, 65 }));

    // The buffer outlives a recall.
    entry.load(QVariantMap());
    QVERIFY(paste->isEnabled());
    QCOMPARE(entry.tab->copiedKeyNotes, QList<int>({ 61, -1, 63, -1, 65 }));
}

void TestKeyTab::copyOfAnEmptyKeyClearsWherePasted()
{
    NoteEntry entry;
    entry.load(2, blank());
    entry.select(2);
    entry.clickButton("copyKeyButton");
    // An empty key still fills the copy buffer, as five -1s.
    QCOMPARE(entry.tab->copiedKeyNotes, blank());

    entry.select(3);
    entry.clickButton("pasteKeyButton");

    // Only the first slot changes, so the target's default held a note there and nothing else.
    QCOMPARE(entry.stores, QStringList { "key04_note1=-1" });
    QCOMPARE(entry.stored(3), blank());
}

void TestKeyTab::clearKeyEmptiesOnlyTheSelectedKey()
{
    NoteEntry entry;
    entry.load(5, { 65, 69, 72, -1, -1 });
    entry.select(5);

    entry.clickButton("clearKeyButton");

    // Only the three held slots are written, each as -1.
    QCOMPARE(entry.stores, QStringList({ "key06_note1=-1", "key06_note2=-1", "key06_note3=-1" }));
    QCOMPARE(entry.stored(5), blank());
    // The neighbouring key keeps its default note.
    QCOMPARE(entry.stored(4), QList<int>({ 64, -1, -1, -1, -1 }));
    QVERIFY(entry.litNotes().isEmpty());
}

void TestKeyTab::clearAllKeysStoresEveryHeldNoteInKeyOrder()
{
    NoteEntry entry;
    // Key 2 gains a note in slot 3 and key 11's first slot is emptied over the defaults.
    entry.load({ { noteKey(2, 3), 50 }, { noteKey(11, 1), -1 } });
    entry.select(6);

    entry.clickButton("clearAllKeysButton");

    QStringList expected;
    // Writes come key by key and slot by slot within a key, and only for slots that held a note;
    // the list assumes each default key holds only slot 1.
    for (int keyIndex = 0; keyIndex < KeyTab::numKeys; ++keyIndex) {
        if (keyIndex != 11) {
            expected << noteKey(keyIndex, 1) + QStringLiteral("=-1");
        }
        if (keyIndex == 2) {
            expected << noteKey(2, 3) + QStringLiteral("=-1");
        }
    }
    QCOMPARE(entry.stores, expected);
    for (int keyIndex = 0; keyIndex < KeyTab::numKeys; ++keyIndex) {
        QCOMPARE(entry.stored(keyIndex), blank());
    }
    // Clearing all keys leaves the selection where it was.
    QCOMPARE(entry.tab->selectedKeyNum, 6);
    QVERIFY(entry.tab->keyEdits[6]->keySelected);
    QVERIFY(entry.litNotes().isEmpty());
}

void TestKeyTab::recallResetsBeforeTheEditorsLoad()
{
    // Starts non-empty so that a probe that never ran fails the isEmpty check.
    QList<int> litAtReset { -1 };
    QList<QList<int>> collectionsAtReset;
    // The probe is built before entry exists, so it reaches the fixture through this pointer, set
    // just after.
    NoteEntry* entryPointer = nullptr;
    NoteEntry entry([&] {
        litAtReset = entryPointer->litNotes();
        collectionsAtReset = entryPointer->tab->keyNoteCollections;
    });
    entryPointer = &entry;
    entry.load(0, { 60, 64, 67, -1, -1 });
    QCOMPARE(entry.litNotes(), QList<int>({ 60, 64, 67 }));

    // A second recall of the same preset, with the probe now capturing state between the tab and
    // the editors.
    entry.store.slotRecallPreset(0);

    // By the time the probe runs the tab has unlit every key and blanked every key's collection.
    QVERIFY(litAtReset.isEmpty());
    QCOMPARE(collectionsAtReset.size(), KeyTab::numKeys);
    for (const QList<int>& collection : qAsConst(collectionsAtReset)) {
        QCOMPARE(collection, blank());
    }
    // The editors then load, and the selected key's notes light again.
    QCOMPARE(entry.litNotes(), QList<int>({ 60, 64, 67 }));
    QVERIFY(entry.stores.isEmpty());
}

void TestKeyTab::recallShowsTheSelectedKeyOfTheNewPreset()
{
    NoteEntry entry;
    entry.load(6, { 66, -1, -1, -1, -1 });
    entry.select(6);
    // The spy starts after the first load, so it sees only the second recall.
    QSignalSpy dirty(&entry.store, &PresetInterface::signalPresetDirty);

    // The selected key 6 now holds different notes in the new preset.
    entry.load(6, { 54, 78, -1, -1, 90 });

    QCOMPARE(entry.tab->selectedKeyNum, 6);
    QCOMPARE(entry.litNotes(), QList<int>({ 54, 78, 90 }));
    QCOMPARE(entry.tab->keyNoteCollections.at(6), QList<int>({ 54, 78, -1, -1, 90 }));
    // The recall reports the preset clean exactly once, and the editors loading values do not mark
    // it dirty.
    QCOMPARE(dirty.count(), 1);
    QCOMPARE(dirty.first().at(0).toBool(), false);
}

void TestKeyTab::drawsLitKeysInTheAccentColour()
{
    NoteEntry entry;
    entry.load(0, { 60, 61, -1, -1, -1 });
    // The page must be on screen for the grab to show painted keys.
    QVERIFY(QTest::qWaitForWindowExposed(&entry.page));

    const QImage image = entry.page.grab().toImage();
    // Samples the pixel at the centre of a keyboard key's geometry.
    auto colourOf = [&](int note) { return image.pixelColor(entry.tab->keyboardKeys[note]->geometry().center()); };
    // Lit white key 60 and lit black key 61 share the accent colour; unlit keys keep their white
    // or grey.
    QCOMPARE(colourOf(60), QColor(0, 174, 239));
    QCOMPARE(colourOf(61), QColor(0, 174, 239));
    QCOMPARE(colourOf(62), QColor(Qt::white));
    QCOMPARE(colourOf(63), QColor(88, 88, 88));
}

QTEST_MAIN(TestKeyTab)
#include "tst_keytab.moc"
