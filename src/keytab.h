#ifndef KEYTAB_H
#define KEYTAB_H

#include <QVariantMap>
#include <QWidget>

class KeyEdit;

// The "Note Entry" tab: thirteen key editors laid out as one piano octave.
class KeyTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int numKeys = 13;

    explicit KeyTab(QWidget *parent = nullptr);

    KeyEdit *keyEdits[numKeys];

public Q_SLOTS:
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
};

#endif // KEYTAB_H
