#include "selectallspinbox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

SelectAllSpinBox::SelectAllSpinBox(QWidget *parent)
    : QSpinBox(parent)
    , selectAllOnNextPress(false)
{
    if (QLineEdit *edit = findChild<QLineEdit *>(QStringLiteral("qt_spinbox_lineedit"))) {
        edit->installEventFilter(this);
    }
}

bool SelectAllSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && selectAllOnNextPress) {
        selectAll();
        selectAllOnNextPress = false;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SelectAllSpinBox::keyPressEvent(QKeyEvent *event)
{
    // "off" fields: O switches the field off (-1, which the range lifts to its minimum).
    if (specialValueText() == QLatin1String("off") && event->key() == Qt::Key_O) {
        setValue(-1);
        selectAll();
        return;
    }
    // Return reports the value again even when nothing was typed: a recalled value that the
    // range clamped would be written over by the clamped one. What the field shows is then
    // already reported (or recalled), so only the report is held back.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && showsItsValue()) {
        {
            const QSignalBlocker noRepeatedReport(this);
            QAbstractSpinBox::keyPressEvent(event);
        }
        Q_EMIT editingFinished();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

bool SelectAllSpinBox::showsItsValue() const
{
    const bool special = value() == minimum() && !specialValueText().isEmpty();
    return text() == (special ? specialValueText() : prefix() + textFromValue(value()) + suffix());
}

void SelectAllSpinBox::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    selectAll();
    selectAllOnNextPress = true;
}
