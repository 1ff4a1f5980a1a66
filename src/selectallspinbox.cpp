#include "selectallspinbox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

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
    QAbstractSpinBox::keyPressEvent(event);
}

void SelectAllSpinBox::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    selectAll();
    selectAllOnNextPress = true;
}
