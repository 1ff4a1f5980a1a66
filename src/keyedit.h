#ifndef KEYEDIT_H
#define KEYEDIT_H

#include <QVariant>
#include <QVariantMap>
#include <QWidget>

// The five note fields of one foot key on the "Note Entry" tab.
class KeyEdit : public QWidget
{
    Q_OBJECT

public:
    KeyEdit(QWidget *parent, int keyIndex);

    int keyIndex;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();

public Q_SLOTS:
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotSelectKey();
};

#endif // KEYEDIT_H
