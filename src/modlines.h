#ifndef MODLINES_H
#define MODLINES_H

#include <QVariant>
#include <QVariantMap>
#include <QWidget>

// One modline row of the "MIDI Parameters" tab.
class Modlines : public QWidget
{
    Q_OBJECT

public:
    Modlines(QWidget *parent, int index);

    int modlineInstance;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();

public Q_SLOTS:
    void slotConnectElements();
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotHideModline(int num, int index);
};

#endif // MODLINES_H
