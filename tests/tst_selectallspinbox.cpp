// The editor's integer field: the whole text selected on focus and kept through the click that
// gave the focus, and the O key that switches an "off" field off.
#include "selectallspinbox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest>

namespace {

// A key press with the text a keyboard would give it, as the field receives it from Qt.
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The event carries both the key code and the text, because the field may react to either. The
    // "with control" row sends Key_O with empty text.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

// Each test starts from a fresh window in which the neighbour spin box holds focus. A field made
// later is therefore unfocused until the test gives it focus, and focusing it is a real change of
// focus.
class tst_SelectAllSpinBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void isRecognisedByItsClassName();
    void focusSelectsAllWhateverTheReason_data();
    void focusSelectsAllWhateverTheReason();
    void clickThatFocusesKeepsTheSelection();
    void firstPressAfterTabbingInIsSwallowedOnce();
    void arrowClickArmsWithoutDisarming();
    void doubleClickPassesToTheText();
    void oKeySwitchesAnOffFieldOff_data();
    void oKeySwitchesAnOffFieldOff();
    void otherKeysAndOtherTextsBehaveAsAPlainSpinBox_data();
    void otherKeysAndOtherTextsBehaveAsAPlainSpinBox();

private:
    // A field as the forms make them: text centred, no step buttons unless asked for.
    SelectAllSpinBox* makeField(QAbstractSpinBox::ButtonSymbols buttons = QAbstractSpinBox::NoButtons);
    // Finds the spin box's inner line edit by the object name the spin box gives it.
    QLineEdit* textOf(QAbstractSpinBox* field) const;
    // A point on the text, away from its first character, where a plain click would put the cursor.
    QPoint onText(QAbstractSpinBox* field) const;

    QWidget* window = nullptr;
    QSpinBox* neighbour = nullptr;
};

void tst_SelectAllSpinBox::init()
{
    window = new QWidget;
    window->resize(200, 100);
    neighbour = new QSpinBox(window);
    neighbour->setGeometry(10, 60, 80, 26);
    window->show();
    // The hasFocus checks need an active window, because focus in an inactive window does not show
    // in hasFocus.
    QVERIFY(QTest::qWaitForWindowActive(window));
    neighbour->setFocus();
}

void tst_SelectAllSpinBox::cleanup()
{
    delete window;
}

SelectAllSpinBox* tst_SelectAllSpinBox::makeField(QAbstractSpinBox::ButtonSymbols buttons)
{
    auto* field = new SelectAllSpinBox(window);
    // Above the neighbour at y 60, so clicks aimed at the field do not land on the neighbour.
    field->setGeometry(10, 10, 80, 26);
    field->setAlignment(Qt::AlignCenter);
    field->setButtonSymbols(buttons);
    // The wide range keeps 123 and 124, the values used by the selection tests, valid.
    field->setRange(-999, 999);
    field->setValue(123);
    field->show();
    return field;
}

QLineEdit* tst_SelectAllSpinBox::textOf(QAbstractSpinBox* field) const
{
    return field->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"));
}

QPoint tst_SelectAllSpinBox::onText(QAbstractSpinBox* field) const
{
    const QLineEdit* edit = textOf(field);
    return QPoint(edit->width() / 2 + 4, edit->height() / 2);
}

void tst_SelectAllSpinBox::isRecognisedByItsClassName()
{
    SelectAllSpinBox* field = makeField();
    QCOMPARE(field->metaObject()->className(), "SelectAllSpinBox");
    // A new field starts disarmed.
    QVERIFY(!field->selectAllOnNextPress);
}

void tst_SelectAllSpinBox::focusSelectsAllWhateverTheReason_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("tab") << int(Qt::TabFocusReason);
    QTest::newRow("back tab") << int(Qt::BacktabFocusReason);
    QTest::newRow("mouse") << int(Qt::MouseFocusReason);
    QTest::newRow("program") << int(Qt::OtherFocusReason);
    QTest::newRow("window active again") << int(Qt::ActiveWindowFocusReason);
}

void tst_SelectAllSpinBox::focusSelectsAllWhateverTheReason()
{
    QFETCH(int, reason);
    SelectAllSpinBox* field = makeField();
    // Each focus reason, not only tab or mouse, must select the whole text and arm the field.
    field->setFocus(Qt::FocusReason(reason));
    QVERIFY(field->hasFocus());
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("123"));
    QVERIFY(field->selectAllOnNextPress);

    // Typing replaces the whole value.
    QTest::keyClicks(field, QStringLiteral("7"));
    QCOMPARE(field->text(), QStringLiteral("7"));
}

void tst_SelectAllSpinBox::clickThatFocusesKeepsTheSelection()
{
    SelectAllSpinBox* field = makeField();
    // The click on the line edit gives focus with the mouse reason. The press that belongs to that
    // same click must leave the whole text selected and disarm the field.
    QTest::mouseClick(textOf(field), Qt::LeftButton, Qt::NoModifier, onText(field));
    QVERIFY(field->hasFocus());
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("123"));
    QVERIFY(!field->selectAllOnNextPress);

    // The next click is the line edit's again: it places the cursor.
    QTest::mouseClick(textOf(field), Qt::LeftButton, Qt::NoModifier, onText(field));
    QVERIFY(textOf(field)->selectedText().isEmpty());
}

void tst_SelectAllSpinBox::firstPressAfterTabbingInIsSwallowedOnce()
{
    SelectAllSpinBox* field = makeField();
    field->setFocus(Qt::TabFocusReason);
    // Clearing the selection stands for anything that happened between focus and the press.
    textOf(field)->deselect();

    // Whatever came between, the first press only selects everything again; a right press too.
    QTest::mouseClick(textOf(field), Qt::RightButton, Qt::NoModifier, onText(field));
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("123"));
    QVERIFY(!field->selectAllOnNextPress);
}

void tst_SelectAllSpinBox::arrowClickArmsWithoutDisarming()
{
    SelectAllSpinBox* field = makeField(QAbstractSpinBox::UpDownArrows);
    // The option mirrors the field, so the style reports where it draws the up arrow.
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.buttonSymbols = field->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field);

    // The click goes to the field itself, not to the line edit. It steps 123 to 124 and gives
    // focus, but the press on the arrow must not disarm the field.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, up.center());
    QCOMPARE(field->value(), 124);
    QVERIFY(field->hasFocus());
    QVERIFY(field->selectAllOnNextPress);

    QTest::mouseClick(textOf(field), Qt::LeftButton, Qt::NoModifier, onText(field));
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("124"));
    QVERIFY(!field->selectAllOnNextPress);
}

void tst_SelectAllSpinBox::doubleClickPassesToTheText()
{
    SelectAllSpinBox* field = makeField();
    // With the prefix the text reads "ch 123". The point 12 pixels from the right edge lies on the
    // digits, so the word selected is "123" and not the prefix.
    field->setPrefix(QStringLiteral("ch "));
    field->setFocus(Qt::TabFocusReason);

    // A double click is no press: the line edit selects the word under it, and the field stays armed.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(textOf(field)->width() - 12, 10), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(textOf(field), &doubleClick);
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("123"));
    QVERIFY(field->selectAllOnNextPress);
}

void tst_SelectAllSpinBox::oKeySwitchesAnOffFieldOff_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("changes");
    QTest::newRow("to -1") << -1 << 60 << int(Qt::NoModifier) << QStringLiteral("o") << -1 << 1;
    QTest::newRow("with shift") << -1 << 60 << int(Qt::ShiftModifier) << QStringLiteral("O") << -1 << 1;
    QTest::newRow("with control") << -1 << 60 << int(Qt::ControlModifier) << QString() << -1 << 1;
    // The minimum is 0 here, so switching off means setting the value to 0, where the special text
    // is shown.
    QTest::newRow("raised to the minimum") << 0 << 5 << int(Qt::NoModifier) << QStringLiteral("o") << 0 << 1;
    // The value is already at the minimum, so no valueChanged signal is expected.
    QTest::newRow("already off") << -1 << -1 << int(Qt::NoModifier) << QStringLiteral("o") << -1 << 0;
}

void tst_SelectAllSpinBox::oKeySwitchesAnOffFieldOff()
{
    QFETCH(int, minimum);
    QFETCH(int, start);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(int, changes);
    SelectAllSpinBox* field = makeField();
    // This replaces the -999 to 999 range that makeField set. The minimum is the value at which
    // "off" is shown.
    field->setRange(minimum, 127);
    field->setSpecialValueText(QStringLiteral("off"));
    field->setValue(start);
    field->setFocus();
    // Clearing the selection lets the last check prove that the O key selects "off" again.
    textOf(field)->deselect();
    // The spy counts valueChanged signals, so switching a field off must emit exactly once, and
    // pressing O on a field that is already off must emit nothing.
    QSignalSpy changed(field, SIGNAL(valueChanged(int)));

    pressKey(field, Qt::Key_O, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(field->value(), expected);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(field->text(), QStringLiteral("off"));
    QCOMPARE(textOf(field)->selectedText(), QStringLiteral("off"));
}

void tst_SelectAllSpinBox::otherKeysAndOtherTextsBehaveAsAPlainSpinBox_data()
{
    QTest::addColumn<QString>("specialText");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    // "Off" differs from "off" only in case, and the field must treat it as plain text, so the O
    // key must not switch it off.
    QTest::newRow("O with Off") << QStringLiteral("Off") << int(Qt::Key_O) << QStringLiteral("o");
    QTest::newRow("O with no text") << QString() << int(Qt::Key_O) << QStringLiteral("o");
    QTest::newRow("digit with off") << QStringLiteral("off") << int(Qt::Key_7) << QStringLiteral("7");
    QTest::newRow("up with off") << QStringLiteral("off") << int(Qt::Key_Up) << QString();
    QTest::newRow("minus with off") << QStringLiteral("off") << int(Qt::Key_Minus) << QStringLiteral("-");
}

void tst_SelectAllSpinBox::otherKeysAndOtherTextsBehaveAsAPlainSpinBox()
{
    QFETCH(QString, specialText);
    QFETCH(int, key);
    QFETCH(QString, text);
    SelectAllSpinBox* field = makeField();
    QSpinBox plain(window);
    // SelectAllSpinBox converts to QSpinBox by static_cast, so both boxes fit one list and get the
    // same setup and the same key.
    for (QSpinBox* box : { static_cast<QSpinBox*>(field), &plain }) {
        box->setRange(-1, 127);
        box->setSpecialValueText(specialText);
        box->setValue(60);
        box->selectAll();
        pressKey(box, key, Qt::NoModifier, text);
    }
    QCOMPARE(field->text(), plain.text());
    QCOMPARE(field->value(), plain.value());
    // No row may switch a field off, so the value must never reach the minimum of -1.
    QVERIFY(field->value() != -1);
}

QTEST_MAIN(tst_SelectAllSpinBox)
#include "tst_selectallspinbox.moc"
