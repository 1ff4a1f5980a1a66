#ifndef SELECTALLSPINBOX_H
#define SELECTALLSPINBOX_H

#include <QSpinBox>

// The integer field of the editor forms. Its class name is how the editing panels recognise
// integer fields, so it keeps a meta-object of its own.
class SelectAllSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit SelectAllSpinBox(QWidget *parent = nullptr);

    // Armed by every focus-in: the next press on the text only selects it all again.
    bool selectAllOnNextPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The text is the one the field's value gives: nothing typed since it was set or reported.
    bool showsItsValue() const;
};

#endif // SELECTALLSPINBOX_H
