/*
 * Carries out the Edit menu's preset commands on the store's shown preset. Clear reads the bundled
 * blank preset file, copy keeps the shown preset in copiedPresetMap, and paste writes that copy
 * over the shown preset but keeps the shown preset's name. Paste to new appends the copy under a
 * suffixed name. Clear, paste and paste to new do nothing while an import runs; copy does not
 * check for an import.
 */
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
    if (!presetInterface->showsPreset()) {
        qDebug() << "No current preset";
        return false;
    }
    return true;
}

void CopyPasteHandler::replaceCurrentPreset(QVariantMap preset)
{
    // The pasted map's own name is overwritten with the shown preset's, so only its values change.
    preset.insert(presetNameKey, presetInterface->shownPreset().value(presetNameKey).toString());
    presetInterface->replaceShownPreset(preset);
    presetInterface->slotRecallPreset(presetInterface->currentPresetIndex);
    presetInterface->slotCheckSaveState();
}

void CopyPasteHandler::slotClearPreset()
{
    // The import check comes first, so during an import the "No current preset" message is not
    // logged.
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

    replaceCurrentPreset(
        PresetValues::asShown(presetInterface->withDefaultKeys(blank, PresetInterface::KeyChanges::Logged),
            presetInterface->defaultPresetMap));
}

void CopyPasteHandler::slotCopyPreset()
{
    if (!hasCurrentPreset()) {
        return;
    }
    copiedPresetMap = presetInterface->shownPreset();
    Q_EMIT signalUpdatePasteAvailability();
}

void CopyPasteHandler::slotPasteNewPreset()
{
    if (presetInterface->ignoresCommandDuringImport("paste to new")) {
        return;
    }
    // The clipboard itself takes the filled-in keys and the suffixed name, so it keeps them after
    // this paste.
    copiedPresetMap = presetInterface->withDefaultKeys(copiedPresetMap, PresetInterface::KeyChanges::Quiet);
    copiedPresetMap.insert(presetNameKey,
        presetInterface->slotAppendSuffixToNewPresetName(copiedPresetMap.value(presetNameKey).toString()));
    // Read before appending: with 5 presets the new one lands at index 5, which the menu signal
    // then selects.
    const int newIndex = presetInterface->slotGetNumPresetsInJson();
    // When the append fails, neither signal is sent.
    if (!presetInterface->appendAndKeep(copiedPresetMap)) {
        return;
    }
    Q_EMIT signalAddOrRemovePreset();
    Q_EMIT signalPresetMenu(newIndex);
}

void CopyPasteHandler::slotPastePreset()
{
    if (presetInterface->ignoresCommandDuringImport("paste") || !hasCurrentPreset()) {
        return;
    }
    // As with paste to new, the clipboard keeps the filled-in keys.
    copiedPresetMap = presetInterface->withDefaultKeys(copiedPresetMap, PresetInterface::KeyChanges::Quiet);
    replaceCurrentPreset(copiedPresetMap);
}
