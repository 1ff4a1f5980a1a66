#ifndef KEYEDIT_H
#define KEYEDIT_H

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class SelectAllSpinBox;
class Ui_keyEditForm;

// Where a note or a foot key sits in a piano octave: the foot keys are numbered like the
// pitch classes from C, so both the key editors and the on-screen keyboard place themselves
// with the same two rules.
namespace PianoLayout {
// Pitch classes C#, D#, F#, G# and A# (bits 1, 3, 6, 8 and 10).
constexpr int blackKeyMask = 1354;

constexpr bool isBlackKey(int note)
{
    return (blackKeyMask >> (note % 12)) & 1;
}

// The number of white keys below the note: the column it stands in (or after, for a black key).
constexpr int whiteKeysBelow(int note)
{
    int blackKeys = 0;
    for (int lower = 0; lower < note; ++lower) {
        blackKeys += isBlackKey(lower) ? 1 : 0;
    }
    return note - blackKeys;
}
} // namespace PianoLayout

// The editor of one foot key on the "Note Entry" tab: five note fields (a MIDI note number or
// -1, shown as "off") with the note's name beside each.
class KeyEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int numNotes = 5;

    KeyEdit(QWidget* parent, int index);
    ~KeyEdit() override;

    QWidget* keyEditWidget;
    const int keyInstance;
    QStringList noteNameList;
    QStringList octaveNameList;
    bool keySelected;
    Ui_keyEditForm* ui;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalSelectedKeyNum(int selectedKeyInstance);
    void signalSelectedKeyNotes(int keyInstance, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive);
    void signalChangeNoteSelection(
        int keyInstance, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive);

public Q_SLOTS:
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotSelectKey();
    void slotDeselectKey();
    QString slotSetKeyName(int num);
    void slotPopulateKeyNameLists();
    void slotSelectKeysFromKeyboard(
        int selectedKey, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive);
    void slotChangeNoteSelection();

private:
    // The note fields and read-outs in row order, note1 / lineEdit1 first.
    QList<SelectAllSpinBox*> noteFields() const;
    QList<QLineEdit*> readOuts() const;
    QString valueKey(const QString& fieldName) const;
    void placeOnTab();
    void setFrameStyle(const QString& style);
    using NotesSignal = void (KeyEdit::*)(int, int, int, int, int, int);
    // Sends this key's index and the five fields' current values through the given signal.
    void emitNotes(NotesSignal notesSignal);
};

#endif // KEYEDIT_H
