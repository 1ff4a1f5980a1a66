/*
 * Builds the Note Entry tab: thirteen KeyEdit editors, a 128-key checkable keyboard, and copy,
 * paste, clear and transpose buttons. It keeps keyNoteCollections as a mirror of each editor's
 * five note fields. The editors report their fields through two signals, and each report
 * overwrites that key's mirror and relights the keyboard. Keyboard clicks and the buttons change
 * the mirror of selectedKeyNum and push it back through signalSetSelectionsFromKeyboard. Every
 * editor receives that signal, but only the one whose index matches acts on it.
 */
#include "keytab.h"
#include "ui_keytab.h"

#include "keyedit.h"

#include <QToolButton>

namespace {
constexpr int tabWidth = 745;
constexpr int tabHeight = 525;
constexpr int lowestNote = 0;
constexpr int highestNote = 127;
constexpr int emptySlot = -1;

// A keyboard key's object name is this prefix and its note number, read back on a click.
const char keyboardKeyPrefix[] = "keyboardKey";
// sizeof counts the terminating zero, so the length leaves it out: "keyboardKey" gives 12 - 1 =
// 11.
constexpr int keyboardKeyPrefixLength = sizeof(keyboardKeyPrefix) - 1;

// The keyboard: white keys in the lower row, black keys in a row of their own above them,
// each black key 6 pixels left of the next white key.
constexpr int keyboardColumnWidth = 9;
constexpr int whiteKeyboardKeyLeft = 25;
constexpr int whiteKeyboardKeyTop = 400;
// Worked through: C# (note 1) has one white key below it, so x = 9 + 19 = 28; D (note 2) also has
// one, so x = 9 + 25 = 34, six pixels to the right of the black key.
constexpr int blackKeyboardKeyLeft = 19;
constexpr int blackKeyboardKeyTop = 345;
constexpr int keyboardKeyWidth = 7;
constexpr int keyboardKeyHeight = 50;

const char whiteKeyboardKeyStyle[]
    = "QToolButton{background:white;border:none;}QToolButton:checked{background:rgb(0,174,239);border:none;}"
      "QToolButton:focus{border:1px solid rgb(0,174,239)};";
const char blackKeyboardKeyStyle[]
    = "QToolButton{background:rgb(88,88,88);border:none;}QToolButton:checked{background:rgb(0,174,239);"
      "border:none;}QToolButton:focus{border:1px solid rgb(0,174,239)};";
} // namespace

KeyTab::KeyTab(QWidget* parent)
    : QWidget(parent)
    , keyTabWidget(new QWidget(this))
    , selectedKeyNum(0)
    , ui(new Ui_keyTabForm)
{
    ui->setupUi(keyTabWidget);
    setGeometry(0, 0, tabWidth, tabHeight);
    // Filled before the editors are added, because addKeyEditor appends a copy of it for each key;
    // every collection therefore starts as five -1 slots.
    for (int slot = 0; slot < KeyEdit::numNotes; ++slot) {
        blankNoteCollection.append(emptySlot);
    }
    // Keys are added in order 0 to 12, so a key's index is also its position in
    // keyNoteCollections. Key 0 selects itself inside its constructor, before these connections
    // exist, and selectedKeyNum starts at 0 to match.
    for (int index = 0; index < numKeys; ++index) {
        addKeyEditor(index);
    }
    for (int note = lowestNote; note <= highestNote; ++note) {
        addKeyboardKey(note);
    }
    slotConnectButtons();
    // Leaves paste disabled until a first copy, since copiedKeyNotes is still empty here.
    slotUpdatePasteAvailability();
}

KeyTab::~KeyTab()
{
    delete ui;
}

void KeyTab::addKeyEditor(int index)
{
    auto* keyEdit = new KeyEdit(keyTabWidget, index);
    keyEdits[index] = keyEdit;
    // From here on, each field edit stores its value and reports the key's notes.
    keyEdit->slotConnectElements();
    keyNoteCollections.append(blankNoteCollection);
    connect(keyEdit, SIGNAL(signalSelectedKeyNum(int)), this, SLOT(slotReleaseSelectedKeys(int)));
    connect(keyEdit, SIGNAL(signalSelectedKeyNotes(int, int, int, int, int, int)), this,
        SLOT(slotSetKeyboardFromSelection(int, int, int, int, int, int)));
    connect(keyEdit, SIGNAL(signalChangeNoteSelection(int, int, int, int, int, int)), this,
        SLOT(slotSetKeyboardFromSelection(int, int, int, int, int, int)));
    // Broadcast: all thirteen editors are connected, and each ignores any index but its own.
    connect(this, SIGNAL(signalSetSelectionsFromKeyboard(int, int, int, int, int, int)), keyEdit,
        SLOT(slotSelectKeysFromKeyboard(int, int, int, int, int, int)));
}

void KeyTab::addKeyboardKey(int note)
{
    auto* key = new QToolButton(keyTabWidget);
    // For example "keyboardKey60"; the number is read back from the name when the key is clicked.
    key->setObjectName(QLatin1String(keyboardKeyPrefix) + QString::number(note));
    const bool black = PianoLayout::isBlackKey(note);
    key->setStyleSheet(QLatin1String(black ? blackKeyboardKeyStyle : whiteKeyboardKeyStyle));
    key->setCheckable(true);
    const int column = keyboardColumnWidth * PianoLayout::whiteKeysBelow(note);
    if (black) {
        key->setGeometry(column + blackKeyboardKeyLeft, blackKeyboardKeyTop, keyboardKeyWidth, keyboardKeyHeight);
    } else {
        key->setGeometry(column + whiteKeyboardKeyLeft, whiteKeyboardKeyTop, keyboardKeyWidth, keyboardKeyHeight);
    }
    // toggled fires on every change of checked state, including the ones showOnKeyboard makes, so
    // the five-note cap is recounted after each. On a click it comes before clicked.
    connect(key, SIGNAL(toggled(bool)), this, SLOT(slotCountKeyboardSelections()));
    connect(key, SIGNAL(clicked()), this, SLOT(slotSetSelectionsFromKeyboard()));
    key->setToolTip(QStringLiteral("Displays all notes set on the currently selected key. Active notes will appear "
                                   "blue.<p>Notes may be added or removed by clicking on the keys."));
    keyboardKeys[note] = key;
}

void KeyTab::slotConnectButtons()
{
    connect(ui->copyKeyButton, SIGNAL(clicked()), this, SLOT(slotCopyKey()));
    connect(ui->copyKeyButton, SIGNAL(clicked()), this, SLOT(slotUpdatePasteAvailability()));
    connect(ui->pasteKeyButton, SIGNAL(clicked()), this, SLOT(slotPasteKey()));
    connect(ui->clearKeyButton, SIGNAL(clicked()), this, SLOT(slotClearKey()));
    connect(ui->clearAllKeysButton, SIGNAL(clicked()), this, SLOT(slotClearAllKeys()));
    connect(ui->transposeUpButton, SIGNAL(clicked()), this, SLOT(slotTransposeUp()));
    connect(ui->transposeDownButton, SIGNAL(clicked()), this, SLOT(slotTransposeDown()));
}

void KeyTab::slotRecallPreset(QVariantMap, QVariantMap)
{
    // The key editors load the notes themselves; the selected one then redraws the keyboard.
    for (QList<int>& notes : keyNoteCollections) {
        // keyTab is connected to the recall before the editors, so this blanking runs first. Only
        // the selected editor reports back afterwards, so the other keys' mirrors stay blank until
        // each one is selected and sends its fields.
        notes = blankNoteCollection;
    }
    showOnKeyboard(blankNoteCollection);
}

void KeyTab::slotReleaseSelectedKeys(int selectedKeyNum)
{
    // Recorded before the others are deselected; the keyboard and the buttons act on this index.
    this->selectedKeyNum = selectedKeyNum;
    for (KeyEdit* keyEdit : keyEdits) {
        if (keyEdit->keyInstance != selectedKeyNum) {
            keyEdit->slotDeselectKey();
        }
    }
}

void KeyTab::slotSetKeyboardFromSelection(
    int keyInstance, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive)
{
    const QList<int> notes = { noteOne, noteTwo, noteThree, noteFour, noteFive };
    // Replaced wholesale with the editor's fields, gaps and all, in field order.
    keyNoteCollections[keyInstance] = notes;
    showOnKeyboard(notes);
}

void KeyTab::showOnKeyboard(const QList<int>& notes)
{
    for (QToolButton* key : keyboardKeys) {
        // A key made uncheckable by a full count ignores setChecked(true), so checkability is
        // restored before anything is lit.
        key->setCheckable(true);
        key->setChecked(false);
    }
    for (int note = lowestNote; note <= highestNote; ++note) {
        // Values outside 0 to 127, such as -1, light nothing.
        keyboardKeys[note]->setChecked(notes.contains(note));
    }
}

void KeyTab::slotCountKeyboardSelections()
{
    int lit = 0;
    for (QToolButton* key : keyboardKeys) {
        lit += key->isChecked() ? 1 : 0;
    }
    // Once five notes are lit no sixth can be: the unlit keys still click but no longer light.
    const bool full = lit >= KeyEdit::numNotes;
    for (QToolButton* key : keyboardKeys) {
        // Lit keys stay checkable so that a click can unlight them. That drops the count below
        // five, and every key becomes checkable again.
        key->setCheckable(!full || key->isChecked());
    }
}

void KeyTab::slotSetSelectionsFromKeyboard()
{
    const QObject* source = sender();
    if (!source) {
        return;
    }
    bool isNumber = false;
    // For example "keyboardKey61" gives 61; any other sender's name fails the number or range
    // test.
    const int note = source->objectName().mid(keyboardKeyPrefixLength).toInt(&isNumber);
    if (!isNumber || note < lowestNote || note > highestNote) {
        return;
    }
    // Already reflects the click's toggle, because toggled comes before clicked.
    const bool lit = keyboardKeys[note]->isChecked();
    QList<int>& notes = keyNoteCollections[selectedKeyNum];
    const int heldAt = notes.indexOf(note);
    // A newly lit note takes the first free slot, or nothing if all five are full. An unlit note
    // that was held empties its slot. Any other combination changes nothing.
    if (heldAt < 0 && lit) {
        const int freeSlot = notes.indexOf(emptySlot);
        if (freeSlot >= 0) {
            notes[freeSlot] = note;
        }
    } else if (heldAt >= 0 && !lit) {
        notes[heldAt] = emptySlot;
    }
    // Called directly, but sender() is still the keyboard key, so the reorder does not send. The
    // collection then goes out once, below.
    slotReorderKeyNoteCollection();
    sendCollection(selectedKeyNum);
    // A click that changed no field leaves the keyboard as the click drew it (a note that found
    // no free slot would stay lit), so it is drawn again from what the key really holds.
    showOnKeyboard(keyNoteCollections.at(selectedKeyNum));
}

void KeyTab::slotReorderKeyNoteCollection()
{
    const QObject* source = sender();
    if (!source) {
        // Acts only during a signal's delivery; a plain direct call from outside a slot leaves the
        // collection as it is.
        return;
    }
    QList<int>& notes = keyNoteCollections[selectedKeyNum];
    QList<int> filled = notes;
    filled.removeAll(emptySlot);
    notes = blankNoteCollection;
    // Compacts without sorting: {-1, 62, -1, 60, -1} becomes {62, 60, -1, -1, -1}.
    for (int slot = 0; slot < filled.size(); ++slot) {
        notes[slot] = filled.at(slot);
    }
    // A keyboard click sends the collection itself once it is in order.
    if (!source->objectName().contains(QLatin1String(keyboardKeyPrefix))) {
        sendCollection(selectedKeyNum);
    }
}

void KeyTab::sendCollection(int keyIndex)
{
    // A copy: the key editor's reports replace the collection while the signal is delivered.
    const QList<int> notes = keyNoteCollections.at(keyIndex);
    Q_EMIT signalSetSelectionsFromKeyboard(keyIndex, notes.at(0), notes.at(1), notes.at(2), notes.at(3), notes.at(4));
}

void KeyTab::slotCopyKey()
{
    // The mirror holds whatever the selected editor last reported.
    copiedKeyNotes = keyNoteCollections.at(selectedKeyNum);
}

void KeyTab::slotPasteKey()
{
    // Nothing has been copied yet.
    if (copiedKeyNotes.size() != KeyEdit::numNotes) {
        return;
    }
    keyNoteCollections[selectedKeyNum] = copiedKeyNotes;
    sendCollection(selectedKeyNum);
}

void KeyTab::slotUpdatePasteAvailability()
{
    // Enabled by the first copy and never disabled afterwards.
    ui->pasteKeyButton->setEnabled(!copiedKeyNotes.isEmpty());
}

void KeyTab::slotClearKey()
{
    keyNoteCollections[selectedKeyNum] = blankNoteCollection;
    sendCollection(selectedKeyNum);
}

void KeyTab::slotClearAllKeys()
{
    for (int keyIndex = 0; keyIndex < numKeys; ++keyIndex) {
        keyNoteCollections[keyIndex] = blankNoteCollection;
        // Thirteen broadcasts, each taken only by the editor with that index.
        sendCollection(keyIndex);
    }
}

void KeyTab::slotTransposeUp()
{
    transposeSelectedKey(1);
}

void KeyTab::slotTransposeDown()
{
    transposeSelectedKey(-1);
}

void KeyTab::transposeSelectedKey(int step)
{
    for (int& note : keyNoteCollections[selectedKeyNum]) {
        if (note != emptySlot) {
            // Clamped rather than dropped: {126, 127, -1, -1, -1} transposed up becomes {127, 127,
            // -1, -1, -1}. Empty slots stay -1.
            note = qBound(lowestNote, note + step, highestNote);
        }
    }
    sendCollection(selectedKeyNum);
}
