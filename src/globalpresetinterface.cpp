/*
 * Loads the device settings from settings.json in the bundle's presets folder when constructed and
 * keeps the whole file in settingsMasterMap, editing only the map under "Global". Storing a
 * setting changes memory alone; slotWriteSettings writes the whole map back, and
 * slotRecallSettings emits the Global map with the whole map.
 */
#include "globalpresetinterface.h"

#include "bundlepaths.h"
#include "jsonstorefile.h"
#include "presetvalues.h"

#include <QDebug>
#include <QFileInfo>

namespace {
const QString globalKey = QStringLiteral("Global");
}

GlobalPresetInterface::GlobalPresetInterface(QWidget *parent)
    : QWidget(parent)
{
    // The path has to be set first, because the read uses it.
    slotSetJSONPath();
    slotReadSettings();
}

QVariantMap GlobalPresetInterface::globalSettings() const
{
    return settingsMasterMap.value(globalKey).toMap();
}

QString GlobalPresetInterface::fileName()
{
    return QStringLiteral("settings.json");
}

void GlobalPresetInterface::slotSetJSONPath()
{
    settingsJsonPath = bundleResourceFolder() + QStringLiteral("presets/") + fileName();
}

void GlobalPresetInterface::slotReadSettings()
{
    if (!JsonStoreFile::read(settingsJsonPath, &settingsMasterMap)) {
        qDebug() << (QFileInfo::exists(settingsJsonPath) ? "WARNING: Settings JSON cannot be read"
                                                         : "WARNING: Settings JSON not found");
    }
    // The settings map keeps each setting as the Settings tab shows it, which the device then gets.
    const QVariant global = settingsMasterMap.value(globalKey);
    // Only an object under "Global" is converted; any other value stays as read.
    if (global.userType() == QMetaType::QVariantMap) {
        settingsMasterMap.insert(globalKey, PresetValues::settingsAsShown(global.toMap()));
    }
}

bool GlobalPresetInterface::slotWriteSettings()
{
    if (!JsonStoreFile::write(settingsJsonPath, settingsMasterMap)) {
        qDebug() << (QFileInfo::exists(settingsJsonPath) ? "Settings cannot be written"
                                                         : "Settings not found on write");
        return false;
    }
    return true;
}

void GlobalPresetInterface::slotWriteDefaultSettings()
{
    slotConstructSettingsDefaultMap();
    // The defaults replace the whole Global map, so stored keys that the defaults lack are
    // dropped; the write's result is ignored.
    settingsMasterMap.insert(globalKey, settingsDefaultMap);
    slotWriteSettings();
}

void GlobalPresetInterface::slotStoreSettings(QString name, QVariant value)
{
    // toMap returns a copy, so the changed map has to be inserted back; an absent Global starts as
    // an empty map.
    QVariantMap settings = globalSettings();
    settings.insert(name, value);
    settingsMasterMap.insert(globalKey, settings);
}

void GlobalPresetInterface::slotConstructSettingsDefaultMap()
{
    settingsDefaultMap.insert(QStringLiteral("globalSensitivity"), 1.0);
    settingsDefaultMap.insert(QStringLiteral("selectSensitivity"), 1.0);
    settingsDefaultMap.insert(QStringLiteral("velocityOverride"), 0);
    settingsDefaultMap.insert(QStringLiteral("midiVolume"), 0);
}

void GlobalPresetInterface::slotRecallSettings()
{
    Q_EMIT signalRecallSettings(globalSettings(), settingsMasterMap);
}
