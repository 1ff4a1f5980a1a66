#ifndef GLOBALPRESETINTERFACE_H
#define GLOBALPRESETINTERFACE_H

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

// The global device settings, kept under "Global" in settings.json.
class GlobalPresetInterface : public QWidget
{
    Q_OBJECT

public:
    explicit GlobalPresetInterface(QWidget *parent = nullptr);

    QVariantMap settingsMasterMap;
    QVariantMap settingsDefaultMap;
    QString settingsJsonPath;

    // The settings file's name, in the presets folder beside the preset store file.
    static QString fileName();

    // The settings map as stored under "Global" (empty when absent), read without inserting it.
    QVariantMap globalSettings() const;

Q_SIGNALS:
    void signalRecallSettings(QVariantMap preset, QVariantMap settings);

public Q_SLOTS:
    void slotSetJSONPath();
    void slotReadSettings();
    // Returns whether the settings file took the write.
    bool slotWriteSettings();
    void slotWriteDefaultSettings();
    void slotStoreSettings(QString name, QVariant value);
    void slotConstructSettingsDefaultMap();
    void slotRecallSettings();
};

#endif // GLOBALPRESETINTERFACE_H
