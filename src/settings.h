#ifndef SETTINGS_H
#define SETTINGS_H

#include <QVariant>
#include <QVariantMap>
#include <QWidget>

// The "Settings" tab: the global device settings.
class Settings : public QWidget
{
    Q_OBJECT

public:
    explicit Settings(QWidget *parent = nullptr);

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value);
    void signalWriteSettings();
    void signalSettingsDirty();

public Q_SLOTS:
    void slotRecallPreset(QVariantMap preset, QVariantMap settings);
};

#endif // SETTINGS_H
