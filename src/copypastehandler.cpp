#include "copypastehandler.h"

#include "bundlepaths.h"
#include "presetinterface.h"
#include "presetvalues.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

namespace {

const QString presetNameKey = QStringLiteral("preset_name");

} // namespace

CopyPasteHandler::CopyPasteHandler(PresetInterface *presetInterface, QObject *parent)
    : QObject(parent)
    , presetInterface(presetInterface)
{
}

bool CopyPasteHandler::hasCurrentPreset()
{
    if (!presetInterface->hasPreset(presetInterface->currentPresetIndex)) {
        qDebug() << "No current preset";
        return false;
    }
    return true;
}

QString CopyPasteHandler::currentPresetKey()
{
    return presetInterface->slotGetPresetStringFromInt(presetInterface->currentPresetIndex);
}

void CopyPasteHandler::replaceCurrentPreset(const QVariantMap &preset)
{
    presetInterface->jsonMasterMapCopy.insert(currentPresetKey(), preset);
    presetInterface->slotRecallPreset(presetInterface->currentPresetIndex);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotClearPreset()
{
    if (presetInterface->ignoresCommandDuringImport("clear") || !hasCurrentPreset()) {
        return;
    }
    QFile blankFile(bundleResourceFolder() + QStringLiteral("presets/Blank.vantelopreset"));
    if (!blankFile.exists()) {
        qDebug() << "Blank JSON not found";
        return;
    }
    // An unreadable blank file reads as an empty preset, which clears to the default preset.
    blankFile.open(QIODevice::ReadOnly);
    qDebug() << "Blank JSON Found";
    const QVariantMap blank = QJsonDocument::fromJson(blankFile.readAll()).toVariant().toMap();
    blankFile.close();

    QVariantMap cleared
        = PresetValues::asShown(presetInterface->withDefaultKeys(blank, PresetInterface::KeyChanges::Logged),
            presetInterface->defaultPresetMap);
    const QVariantMap current = presetInterface->getPresetMap(presetInterface->currentPresetIndex);
    cleared.insert(presetNameKey, current.value(presetNameKey).toString());
    replaceCurrentPreset(cleared);
}

void CopyPasteHandler::slotCopyPreset()
{
    if (!hasCurrentPreset()) {
        return;
    }
    copiedPresetMap = presetInterface->getPresetMap(presetInterface->currentPresetIndex);
    Q_EMIT signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteNewPreset()
{
    if (presetInterface->ignoresCommandDuringImport("paste to new")) {
        return;
    }
    copiedPresetMap = presetInterface->withDefaultKeys(copiedPresetMap, PresetInterface::KeyChanges::Quiet);
    copiedPresetMap.insert(presetNameKey,
        presetInterface->slotAppendSuffixToNewPresetName(copiedPresetMap.value(presetNameKey).toString()));
    const int newIndex = presetInterface->slotGetNumPresetsInJson();
    if (!presetInterface->appendPreset(copiedPresetMap)) {
        return;
    }
    presetInterface->slotWriteJSON(presetInterface->jsonMasterMap);
    Q_EMIT signalAddOrRemovePreset();
    Q_EMIT signalPresetMenu(newIndex);
}

void CopyPasteHandler::slotPastePreset()
{
    if (presetInterface->ignoresCommandDuringImport("paste") || !hasCurrentPreset()) {
        return;
    }
    copiedPresetMap = presetInterface->withDefaultKeys(copiedPresetMap, PresetInterface::KeyChanges::Quiet);
    replaceCurrentPreset(copiedPresetMap);
}
