#ifndef KEYTAB_H
#define KEYTAB_H

#include <QList>
#include <QVariantMap>
#include <QWidget>

class KeyEdit;
class QToolButton;
class Ui_keyTabForm;

// The "Note Entry" tab: thirteen key editors laid out as one piano octave, a 128-key keyboard
// that shows and edits the selected foot key's notes, and copy, paste, clear and transpose.
// It stores nothing itself: every change goes to the key editor concerned, which stores it.
class KeyTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int numKeys = 13;
    static constexpr int numKeyboardKeys = 128;

    explicit KeyTab(QWidget* parent = nullptr);
    ~KeyTab() override;

    QWidget* keyTabWidget;
    KeyEdit* keyEdits[numKeys];
    QToolButton* keyboardKeys[numKeyboardKeys];
    int selectedKeyNum;
    QList<int> blankNoteCollection;
    // Five slots per foot key, in the order of its note fields; -1 is an empty slot.
    QList<QList<int>> keyNoteCollections;
    // Empty until the first copy, then always five slots.
    QList<int> copiedKeyNotes;
    Ui_keyTabForm* ui;

Q_SIGNALS:
    void signalSetSelectionsFromKeyboard(
        int selectedKey, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive);

public Q_SLOTS:
    void slotConnectButtons();
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotReleaseSelectedKeys(int selectedKeyNum);
    void slotSetKeyboardFromSelection(
        int keyInstance, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive);
    void slotCountKeyboardSelections();
    void slotSetSelectionsFromKeyboard();
    void slotReorderKeyNoteCollection();
    void slotCopyKey();
    void slotPasteKey();
    void slotUpdatePasteAvailability();
    void slotClearKey();
    void slotClearAllKeys();
    void slotTransposeUp();
    void slotTransposeDown();

private:
    void addKeyEditor(int index);
    void addKeyboardKey(int note);
    // Lights exactly the notes held in the list, with every keyboard key checkable again first.
    void showOnKeyboard(const QList<int>& notes);
    // Sends a key's collection to its editor, which stores every field that changes.
    void sendCollection(int keyIndex);
    // Applies the change to every filled slot of the selected key and sends the result.
    void transposeSelectedKey(int step);
};

#endif // KEYTAB_H
