#include "keyedit.h"
#include "ui_keyedit.h"

#include "selectallspinbox.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
// Black keys stand in the upper row, 29 pixels right of the white key to their lower left.
constexpr int keyColumnWidth = 64;
constexpr int blackKeyLeft = 15;
constexpr int blackKeyTop = 35;
constexpr int whiteKeyLeft = 50;
constexpr int whiteKeyTop = 180;
constexpr int keyWidth = 58;
constexpr int keyHeight = 133;

// Light fields with dark text; the black key and the selected key differ only in their image.
QString lightKeyStyle(const char* image)
{
    return QStringLiteral("QSpinBox{font:9pt'Droid Sans Mono';border:none;background-color:rgb(242, 242, 242);"
                          "color:rgb(65,65,65);padding-left: 2px}QSpinBox:focus{border:none;outline:none;}"
                          "QLineEdit{font:9pt'Droid Sans Mono';border:none;background-color:rgb(242, 242, 242);"
                          "color:rgb(65,65,65);padding:1px1px1px3px;}QFrame{background-color:transparent;"
                          "border:none;image:url(:/ui/ui_images/%1)}")
        .arg(QLatin1String(image));
}

QString blackKeyStyle()
{
    return lightKeyStyle("key_edit_background_black.png");
}

QString selectedKeyStyle()
{
    return lightKeyStyle("key_edit_background_blue.png");
}

// Written out whole: its text differs from the light style's in more than the colours.
QString whiteKeyStyle()
{
    return QStringLiteral("QSpinBox{font:9pt'Droid Sans Mono';border:none;background-color:rgb(65,65,65);"
                          "color:rgb(242, 242, 242);padding-left: 2px;}QSpinBox:focus{border:none;outline:none;}"
                          "QLineEdit{font:9pt'Droid Sans Mono';border:none;background-color:rgb(65,65,65);"
                          "color:rgb(242, 242, 242);padding:1px1px1px3px;}QFrame{background-color:transparent;"
                          "border:none;image:url(:/ui/ui_images/key_edit_background_white.png)}");
}
} // namespace

KeyEdit::KeyEdit(QWidget* parent, int index)
    : QWidget(parent)
    , keyEditWidget(new QWidget(this))
    , keyInstance(index)
    , keySelected(false)
    , ui(new Ui_keyEditForm)
{
    setObjectName(QStringLiteral("key%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    ui->setupUi(keyEditWidget);
    placeOnTab();
    slotPopulateKeyNameLists();
    // Foot key 1 starts selected; nothing listens yet, so its reports go nowhere.
    if (keyInstance == 0) {
        slotSelectKey();
    }
    for (SelectAllSpinBox* field : noteFields()) {
        field->installEventFilter(this);
    }
    for (QLineEdit* readOut : readOuts()) {
        readOut->installEventFilter(this);
    }
}

KeyEdit::~KeyEdit()
{
    delete ui;
}

void KeyEdit::placeOnTab()
{
    const int column = PianoLayout::whiteKeysBelow(keyInstance) * keyColumnWidth;
    if (PianoLayout::isBlackKey(keyInstance)) {
        setGeometry(column + blackKeyLeft, blackKeyTop, keyWidth, keyHeight);
        setStyleSheet(blackKeyStyle());
    } else {
        setGeometry(column + whiteKeyLeft, whiteKeyTop, keyWidth, keyHeight);
        setStyleSheet(whiteKeyStyle());
    }
}

QList<SelectAllSpinBox*> KeyEdit::noteFields() const
{
    return { ui->note1, ui->note2, ui->note3, ui->note4, ui->note5 };
}

QList<QLineEdit*> KeyEdit::readOuts() const
{
    return { ui->lineEdit1, ui->lineEdit2, ui->lineEdit3, ui->lineEdit4, ui->lineEdit5 };
}

QString KeyEdit::valueKey(const QString& fieldName) const
{
    return QStringLiteral("%1_%2").arg(objectName(), fieldName);
}

void KeyEdit::emitNotes(NotesSignal notesSignal)
{
    Q_EMIT(this->*notesSignal)
    (keyInstance, ui->note1->value(), ui->note2->value(), ui->note3->value(), ui->note4->value(), ui->note5->value());
}

bool KeyEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        slotSelectKey();
    } else if (event->type() == QEvent::MouseButtonPress) {
        slotSelectKey();
        // A click on a read-out edits the note beside it.
        const int row = readOuts().indexOf(qobject_cast<QLineEdit*>(watched));
        if (row >= 0) {
            noteFields().at(row)->setFocus(Qt::OtherFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyEdit::mousePressEvent(QMouseEvent* event)
{
    // Only the key's own area selects: the form container reaches beyond it.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        slotSelectKey();
    }
    event->accept();
}

void KeyEdit::slotConnectElements()
{
    for (SelectAllSpinBox* field : noteFields()) {
        connect(field, SIGNAL(valueChanged(int)), this, SLOT(slotValueChanged()));
    }
}

void KeyEdit::slotDisconnectElements()
{
    for (SelectAllSpinBox* field : noteFields()) {
        disconnect(field, SIGNAL(valueChanged(int)), this, SLOT(slotValueChanged()));
    }
}

void KeyEdit::slotValueChanged()
{
    const QList<SelectAllSpinBox*> fields = noteFields();
    const int row = fields.indexOf(qobject_cast<SelectAllSpinBox*>(sender()));
    if (row < 0) {
        return;
    }
    SelectAllSpinBox* field = fields.at(row);
    const int note = field->value();
    readOuts().at(row)->setText(slotSetKeyName(note));
    emitNotes(&KeyEdit::signalChangeNoteSelection);
    Q_EMIT signalStoreValue(valueKey(field->objectName()), QVariant(note), -1);
    Q_EMIT signalCheckSavedState();
}

void KeyEdit::slotRecallPreset(QVariantMap preset, QVariantMap)
{
    slotDisconnectElements();
    const QList<SelectAllSpinBox*> fields = noteFields();
    const QList<QLineEdit*> names = readOuts();
    for (SelectAllSpinBox* field : fields) {
        field->setValue(preset.value(valueKey(field->objectName())).toInt());
    }
    // The names follow what the fields hold once their range has clamped the stored numbers.
    for (int row = 0; row < numNotes; ++row) {
        names.at(row)->setText(slotSetKeyName(fields.at(row)->value()));
    }
    slotConnectElements();
    if (keySelected) {
        slotSelectKey();
    }
}

void KeyEdit::slotSelectKey()
{
    keySelected = true;
    setFrameStyle(selectedKeyStyle());
    Q_EMIT signalSelectedKeyNum(keyInstance);
    emitNotes(&KeyEdit::signalSelectedKeyNotes);
}

void KeyEdit::slotDeselectKey()
{
    keySelected = false;
    setFrameStyle(QString());
}

void KeyEdit::setFrameStyle(const QString& style)
{
    // Setting a style sheet polishes the frame's children again even when it is unchanged, and a
    // recall selects one key and deselects twelve.
    if (ui->frame->styleSheet() != style) {
        ui->frame->setStyleSheet(style);
    }
}

QString KeyEdit::slotSetKeyName(int num)
{
    // -1 is an empty slot; nothing outside the MIDI range has a name either.
    if (num < 0 || num > 127) {
        return QString();
    }
    return QStringLiteral("%1%2").arg(noteNameList.value(num % 12), octaveNameList.value(num / 12));
}

void KeyEdit::slotPopulateKeyNameLists()
{
    noteNameList << QStringLiteral("C") << QStringLiteral("C#") << QStringLiteral("D") << QStringLiteral("D#")
                 << QStringLiteral("E") << QStringLiteral("F") << QStringLiteral("F#") << QStringLiteral("G")
                 << QStringLiteral("G#") << QStringLiteral("A") << QStringLiteral("A#") << QStringLiteral("B");
    octaveNameList << QStringLiteral("-2") << QStringLiteral("-1") << QStringLiteral("0") << QStringLiteral("1")
                   << QStringLiteral("2") << QStringLiteral("3") << QStringLiteral("4") << QStringLiteral("5")
                   << QStringLiteral("6") << QStringLiteral("7") << QStringLiteral("8");
}

void KeyEdit::slotSelectKeysFromKeyboard(
    int selectedKey, int noteOne, int noteTwo, int noteThree, int noteFour, int noteFive)
{
    if (selectedKey != keyInstance) {
        return;
    }
    // Connected fields: each one that really changes is stored like a typed edit, note1 first.
    const QList<int> notes = { noteOne, noteTwo, noteThree, noteFour, noteFive };
    const QList<SelectAllSpinBox*> fields = noteFields();
    for (int row = 0; row < numNotes; ++row) {
        fields.at(row)->setValue(notes.at(row));
    }
}

void KeyEdit::slotChangeNoteSelection()
{
    emitNotes(&KeyEdit::signalChangeNoteSelection);
}
