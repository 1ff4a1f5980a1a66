#include "presetinterface.h"

#include "bundlepaths.h"
#include "jsonstorefile.h"
#include "presetvalues.h"
#include "setlist.h"

#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>

#include <algorithm>

PresetInterface::PresetInterface(QWidget *parent)
    : QWidget(parent)
    , emptyStorePreset(defaultPreset())
{
    slotConstructDefaultMap();
}

namespace {

QString builtPresetKey(int index)
{
    if (index <= 9) {
        return QStringLiteral("Preset_00") + QString::number(index);
    }
    if (index <= 99) {
        return QStringLiteral("Preset_0") + QString::number(index);
    }
    if (index <= 999) {
        return QStringLiteral("Preset_") + QString::number(index);
    }
    return QString();
}

// Moves a walk through a master map on to the first key not below the given one. The keys of
// indices 0 to 999 sort in index order, so one walk finds them all, without a search for each.
template<typename Iterator>
Iterator walkedTo(Iterator it, Iterator end, const QString &key)
{
    while (it != end && it.key() < key) {
        ++it;
    }
    return it;
}

bool isPresetKey(const QString &key)
{
    // Every numbered key starts with the word: the search runs only for others.
    return key.startsWith(QLatin1String("Preset")) || key.contains(QLatin1String("Preset"));
}

} // namespace

QString PresetInterface::presetKey(int index)
{
    // Made once: the store's loops ask for thousands of keys.
    static const QVector<QString> keys = [] {
        QVector<QString> built;
        for (int i = 0; i < maxPresets; ++i) {
            built.append(builtPresetKey(i));
        }
        return built;
    }();
    return index >= 0 && index < maxPresets ? keys.at(index) : builtPresetKey(index);
}

QVariantMap PresetInterface::presetAt(const QVariantMap &masterMap, int index)
{
    return masterMap.value(presetKey(index)).toMap();
}

QString PresetInterface::nameOf(const QVariantMap &preset)
{
    return preset.value(QStringLiteral("preset_name")).toString();
}

QList<QVariantMap> PresetInterface::presetsInOrder(const QVariantMap &masterMap, int count)
{
    QList<QVariantMap> presets;
    presets.reserve(count);
    auto it = masterMap.constBegin();
    for (int index = 0; index < count; ++index) {
        const QString key = presetKey(index);
        if (index >= maxPresets) {
            presets.append(masterMap.value(key).toMap());
            continue;
        }
        it = walkedTo(it, masterMap.constEnd(), key);
        presets.append(it != masterMap.constEnd() && it.key() == key ? it.value().toMap() : QVariantMap());
    }
    return presets;
}

void PresetInterface::placeInOrder(QVariantMap &masterMap, const QList<QVariantMap> &presets, int count)
{
    // One walk puts preset i under the key of i, overwriting in place.
    auto it = masterMap.begin();
    for (int index = 0; index < count; ++index) {
        const QString key = presetKey(index);
        if (index >= maxPresets) {
            masterMap.insert(key, presets.value(index));
            continue;
        }
        it = walkedTo(it, masterMap.end(), key);
        if (it != masterMap.end() && it.key() == key) {
            it.value() = presets.value(index);
        } else {
            it = masterMap.insert(it, key, presets.value(index));
        }
        ++it;
    }
}

QStringList PresetInterface::savedPresetNames()
{
    QStringList names;
    for (const QVariantMap &preset : presetsInOrder(jsonMasterMap, slotGetNumPresetsInJson())) {
        names.append(nameOf(preset));
    }
    return names;
}

bool PresetInterface::hasPreset(int index)
{
    return index >= 0 && index < slotGetNumPresetsInJson() && jsonMasterMapCopy.contains(presetKey(index));
}

bool PresetInterface::storeIsEmpty()
{
    // Asked several times by every recall: the first preset key answers it, the store uncounted.
    return std::none_of(jsonMasterMapCopy.keyBegin(), jsonMasterMapCopy.keyEnd(), isPresetKey);
}

void PresetInterface::startEmptyStoreOver()
{
    emptyStorePreset = defaultPreset();
    emptyStoreShownPreset = defaultPreset();
    emptyStoreShown = false;
}

bool PresetInterface::showsPreset()
{
    return storeIsEmpty() || hasPreset(currentPresetIndex);
}

QVariantMap PresetInterface::shownPreset()
{
    return storeIsEmpty() ? emptyStorePreset : presetAt(jsonMasterMapCopy, currentPresetIndex);
}

void PresetInterface::replaceShownPreset(const QVariantMap &preset)
{
    if (storeIsEmpty()) {
        emptyStorePreset = preset;
    } else {
        jsonMasterMapCopy.insert(presetKey(currentPresetIndex), preset);
    }
}

void PresetInterface::slotUpdateJSONPath()
{
    jsonPath = bundleResourceFolder() + QStringLiteral("presets/Vantelo.json");
}

void PresetInterface::slotReadJSON()
{
    // The setlist beside the store names its presets: read against a store set aside, it would
    // name none and lose its arrangement at its next write, so a copy is kept with the store's.
    const JsonStoreFile::Companion setlist {
        besideStore(Setlist::fileName()), QStringLiteral("The setlist that names its presets")};
    QVariantMap stored;
    if (!JsonStoreFile::read(jsonPath, &stored, {setlist})) {
        qDebug() << (QFileInfo::exists(jsonPath) ? "WARNING: Vantelo Editor JSON cannot be read"
                                                 : "WARNING: Vantelo Editor JSON Not Found");
        return;
    }
    qDebug() << "Vantelo Editor JSON Found";
    // Each preset is kept as the window shows it, in both master maps: the device image then holds
    // what the window shows, and no preset reads as unsaved for it.
    for (QVariant &preset : stored) {
        if (preset.userType() == QMetaType::QVariantMap) {
            preset = PresetValues::asShown(preset.toMap(), defaultPreset());
        }
    }
    jsonMasterMap = stored;
    jsonMasterMapCopy = stored;
}

QString PresetInterface::besideStore(const QString &fileName) const
{
    return QFileInfo(jsonPath).dir().filePath(fileName);
}

bool PresetInterface::slotWriteJSON(QVariantMap jsonMap)
{
    if (!JsonStoreFile::write(jsonPath, jsonMap)) {
        qDebug() << (QFileInfo::exists(jsonPath) ? "Vantelo Editor JSON cannot be written"
                                                 : "Vantelo Editor JSON Not Found");
        return false;
    }
    return true;
}

PresetInterface::StoreState PresetInterface::storeState() const
{
    return {jsonMasterMap, jsonMasterMapCopy, currentPresetIndex, emptyStorePreset, emptyStoreShownPreset,
        emptyStoreShown};
}

bool PresetInterface::keepOrRestore(const StoreState &before)
{
    if (slotWriteJSON(jsonMasterMap)) {
        return true;
    }
    jsonMasterMap = before.saved;
    jsonMasterMapCopy = before.working;
    currentPresetIndex = before.currentPresetIndex;
    emptyStorePreset = before.emptyStorePreset;
    emptyStoreShownPreset = before.emptyStoreShownPreset;
    emptyStoreShown = before.emptyStoreShown;
    slotPopulatePresetLists();
    return false;
}

bool PresetInterface::appendAndKeep(const QVariantMap &preset)
{
    const StoreState before = storeState();
    return appendPreset(preset) && keepOrRestore(before);
}

void PresetInterface::slotStoreValue(QString name, QVariant value, int presetNum)
{
    if (presetNum == -1 && storeIsEmpty()) {
        emptyStorePreset.insert(name, value);
        return;
    }
    const int target = presetNum == -1 ? currentPresetIndex : presetNum;
    if (!hasPreset(target)) {
        return;
    }
    QVariantMap preset = presetAt(jsonMasterMapCopy, target);
    preset.insert(name, value);
    jsonMasterMapCopy.insert(presetKey(target), preset);
}

void PresetInterface::slotRecallPreset(int i)
{
    if (i != -1) {
        currentPresetIndex = i;
    }
    Q_EMIT signalRecallPreset(shownPreset(), jsonMasterMapCopy);
    if (storeIsEmpty() && !emptyStoreShown) {
        // What the editors corrected while first showing it is part of the preset, not an edit.
        emptyStoreShownPreset = emptyStorePreset;
        emptyStoreShown = true;
    }
    slotCheckSaveState();
}

void PresetInterface::slotCheckSaveState()
{
    const QVariantMap working = shownPreset();
    const QVariantMap saved = storeIsEmpty() ? emptyStoreShownPreset : presetAt(jsonMasterMap, currentPresetIndex);
    bool dirty = false;
    for (auto it = working.constBegin(); it != working.constEnd(); ++it) {
        if (it.value() != saved.value(it.key())) {
            dirty = true;
        }
    }
    Q_EMIT signalPresetDirty(dirty);
}

void PresetInterface::slotSavePreset()
{
    if (ignoresCommandDuringImport("save")) {
        return;
    }
    if (storeIsEmpty()) {
        Q_EMIT signalSaveNeedsName();
        return;
    }
    if (!hasPreset(currentPresetIndex)) {
        return;
    }
    const QString savedName = nameOf(presetAt(jsonMasterMap, currentPresetIndex));
    const QVariantMap saving = presetAt(jsonMasterMapCopy, currentPresetIndex);
    const StoreState before = storeState();
    jsonMasterMap.insert(presetKey(currentPresetIndex), saving);
    // A save the file did not take leaves SAVE marked.
    const bool kept = keepOrRestore(before);
    slotCheckSaveState();
    if (!kept) {
        return;
    }
    slotPopulatePresetLists();
    if (nameOf(saving) != savedName) {
        Q_EMIT signalPresetRenamed(currentPresetIndex, nameOf(saving));
    }
}

void PresetInterface::slotSavePresetAs(QString presetName)
{
    if (ignoresCommandDuringImport("save as")) {
        return;
    }
    // Without a current preset (an empty store) the new preset is the default preset as the
    // window showed it, with the edits made to it.
    QVariantMap copy
        = hasPreset(currentPresetIndex) ? presetAt(jsonMasterMapCopy, currentPresetIndex) : emptyStorePreset;
    copy.insert(QStringLiteral("preset_name"), presetName);
    // Not kept: no new preset, and the edits stay on the preset they were made to.
    if (!appendAndKeep(copy)) {
        return;
    }
    slotRevertPreset();
    Q_EMIT signalAddOrRemovePreset();
    Q_EMIT signalPresetMenu(slotGetNumPresetsInJson() - 1);
}

bool PresetInterface::appendPreset(const QVariantMap &preset)
{
    if (slotGetNumPresetsInJson() >= maxPresets) {
        qDebug() << "The preset store is full:" << maxPresets << "presets; no preset added";
        return false;
    }
    slotPopulatePresetLists();
    workingPresetList.append(preset);
    savedPresetList.append(preset);
    slotOrderPresetsInJson();
    // Should the store become empty again, the window starts over from the default preset.
    startEmptyStoreOver();
    return true;
}

void PresetInterface::slotDeletePreset()
{
    if (ignoresCommandDuringImport("delete")) {
        return;
    }
    const StoreState before = storeState();
    slotPopulatePresetLists();
    if (currentPresetIndex >= 0 && currentPresetIndex < savedPresetList.size()) {
        savedPresetList.removeAt(currentPresetIndex);
    }
    if (currentPresetIndex >= 0 && currentPresetIndex < workingPresetList.size()) {
        workingPresetList.removeAt(currentPresetIndex);
    }
    if (savedPresetList.size() <= currentPresetIndex) {
        currentPresetIndex = savedPresetList.size() - 1;
    }
    slotOrderPresetsInJson();
    // Not kept: the preset stays, as the menu still shows it.
    if (!keepOrRestore(before)) {
        return;
    }
    Q_EMIT signalAddOrRemovePreset();
    Q_EMIT signalPresetMenu(0);
}

void PresetInterface::slotPopulatePresetLists()
{
    const int count = slotGetNumPresetsInJson();
    workingPresetList = presetsInOrder(jsonMasterMapCopy, count);
    savedPresetList = presetsInOrder(jsonMasterMap, count);
}

void PresetInterface::slotRevertPreset()
{
    if (ignoresCommandDuringImport("revert")) {
        return;
    }
    if (storeIsEmpty()) {
        startEmptyStoreOver();
        slotRecallPreset(-1);
        return;
    }
    if (currentPresetIndex == -1) {
        return;
    }
    if (hasPreset(currentPresetIndex)) {
        jsonMasterMapCopy.insert(presetKey(currentPresetIndex), presetAt(jsonMasterMap, currentPresetIndex));
    }
    slotRecallPreset(currentPresetIndex);
}

namespace {

// One item per text, each with the same data. The menu's own kind of item model takes them all
// in one insertion: one row change for the menu and its list instead of one per item.
void appendItemsWithData(QComboBox *menu, const QStringList &texts, const QVariant &data)
{
    auto *model = qobject_cast<QStandardItemModel *>(menu->model());
    if (!model) {
        for (const QString &text : texts) {
            menu->addItem(text, data);
        }
        return;
    }
    QList<QStandardItem *> items;
    items.reserve(texts.size());
    for (const QString &text : texts) {
        auto *item = new QStandardItem(text);
        item->setData(data, Qt::UserRole);
        items.append(item);
    }
    model->invisibleRootItem()->appendRows(items);
}

} // namespace

void PresetInterface::slotPopulatePresetMenu(QComboBox *presetMenu)
{
    disconnect(presetMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotRecallPreset(int)));
    slotPopulatePresetLists();
    presetMenu->clear();
    QStringList names;
    // The working list holds working preset i at i.
    for (const QVariantMap &preset : qAsConst(workingPresetList)) {
        names.append(preset.value(QStringLiteral("preset_name")).toString());
    }
    appendItemsWithData(presetMenu, names, 0);
    connect(presetMenu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotRecallPreset(int)));
    Q_EMIT signalPopulateSetlistMenus(presetMenu);
}

void PresetInterface::slotOrderPresetsInJson()
{
    // The numbered keys up to the count end up holding the lists' presets, those the lists no
    // longer reach are gone. Each key the lists reach is overwritten in place rather than taken
    // out and put back: adding presets one by one renumbers the whole store each time.
    const int count = slotGetNumPresetsInJson();
    placeInOrder(jsonMasterMapCopy, workingPresetList, workingPresetList.size());
    placeInOrder(jsonMasterMap, savedPresetList, workingPresetList.size());
    for (int j = workingPresetList.size(); j < count; ++j) {
        const QString key = presetKey(j);
        jsonMasterMapCopy.remove(key);
        jsonMasterMap.remove(key);
    }
}

int PresetInterface::slotGetNumPresetsInJson()
{
    // Asked in loops over the store: counted in place, without a list of its keys.
    return int(std::count_if(jsonMasterMapCopy.keyBegin(), jsonMasterMapCopy.keyEnd(), isPresetKey));
}

QString PresetInterface::slotGetPresetStringFromInt(int i)
{
    return presetKey(i);
}

QString PresetInterface::strippedNumberedSuffix(const QString &name, const QString &marker)
{
    if (!name.contains(marker)) {
        return name;
    }
    for (int width = marker.size() + 1; width <= marker.size() + 3; ++width) {
        const int position = name.size() - width;
        if (position >= 0 && name.at(position) == QLatin1Char(' ')) {
            return name.left(position);
        }
    }
    return name;
}

QString PresetInterface::nextFreeNumberedName(const QString &stem, int number, const QStringList &takenNames)
{
    QString result;
    do {
        ++number;
        result = stem + QString::number(number);
    } while (takenNames.contains(result));
    return result;
}

QString PresetInterface::withoutEmptySlotWord(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("[EMPTY]") ? QStringLiteral("empty") : name;
}

bool PresetInterface::ignoresCommandDuringImport(const char *command) const
{
    if (importRunning) {
        qDebug() << "An import is running; ignored:" << command;
    }
    return importRunning;
}

QString PresetInterface::slotAppendSuffixToNewPresetName(QString proposedName)
{
    // Blanks at either end would make a name that reads like another, or like nothing.
    proposedName = proposedName.trimmed();
    if (proposedName == QLatin1String("[DEFAULT]")) {
        proposedName = QStringLiteral("default");
    }
    const QString copyMarker = QStringLiteral(" copy");
    int count = 0;
    const QStringList takenNames = savedPresetNames();
    if (!takenNames.isEmpty()) {
        // The blanks before the suffix go with it: "Lead  copy1" is a twin of "Lead".
        proposedName = strippedNumberedSuffix(proposedName, copyMarker).trimmed();
    }
    // After the strip: "[EMPTY] copy2" strips to the word itself.
    proposedName = withoutEmptySlotWord(proposedName);
    for (const QString &name : takenNames) {
        if (strippedNumberedSuffix(name, copyMarker) == proposedName) {
            ++count;
        }
    }

    const QString copyStem = proposedName + copyMarker;
    QString result = count >= 1 ? copyStem + QString::number(count) : proposedName;
    if (takenNames.contains(result)) {
        // With no stripped match the proposal itself may still be a saved name: number on from 0.
        const int number = count >= 1 ? QString(result).remove(copyStem).toInt() : 0;
        result = nextFreeNumberedName(copyStem, number, takenNames);
    }
    return result;
}

void PresetInterface::writeDefaultJSON()
{
    slotConstructDefaultMap();
    jsonPath = QStringLiteral("./presets/Vantelo.json");
    for (int j = 0; j < 4; ++j) {
        jsonMasterMap.insert(presetKey(j), defaultPresetMap);
    }
    if (!JsonStoreFile::write(jsonPath, jsonMasterMap)) {
        qDebug() << "Vantelo Editor JSON Not Found:" << jsonPath;
    }
}

QVariantMap PresetInterface::withDefaultKeys(QVariantMap preset, KeyChanges logging)
{
    defaultPresetMap.clear();
    slotConstructDefaultMap();
    const QVariantMap &defaults = defaultPresetMap;

    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (!preset.contains(it.key())) {
            if (logging == KeyChanges::Logged) {
                qDebug() << "insert missing params from default preset" << it.key() << it.value();
            }
            preset.insert(it.key(), it.value());
        }
    }

    QStringList extraKeys;
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        if (!defaults.contains(it.key())) {
            extraKeys.append(it.key());
        }
    }
    for (const QString &key : qAsConst(extraKeys)) {
        if (logging == KeyChanges::Logged) {
            qDebug() << "remove extra params" << key;
        }
        preset.remove(key);
    }
    return preset;
}

QVariantMap PresetInterface::getPresetMap(int index)
{
    return presetAt(jsonMasterMapCopy, index);
}

void PresetInterface::closeEvent(QCloseEvent *)
{
}

const QVariantMap &PresetInterface::defaultPreset()
{
    static const QVariantMap defaults = builtDefaultPreset();
    return defaults;
}

void PresetInterface::slotConstructDefaultMap()
{
    const QVariantMap &defaults = defaultPreset();
    if (defaultPresetMap.isEmpty()) {
        defaultPresetMap = defaults;
        return;
    }
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        defaultPresetMap.insert(it.key(), it.value());
    }
}

QVariantMap PresetInterface::builtDefaultPreset()
{
    QVariantMap d;
    d[QStringLiteral("preset_name")] = QStringLiteral("DefaultPreset");
    d[QStringLiteral("preset_displayname_1")] = QStringLiteral("D");
    d[QStringLiteral("preset_displayname_2")] = QStringLiteral("F");
    d[QStringLiteral("preset_displayname_3")] = QStringLiteral("L");
    d[QStringLiteral("preset_displayname_4")] = QStringLiteral("T");
    d[QStringLiteral("settings_note_mode")] = QStringLiteral("Normal");
    d[QStringLiteral("settings_key_safety_mode")] = QStringLiteral("SingleKey");

    for (const QString &voice : {QStringLiteral("voice_a_"), QStringLiteral("voice_b_")}) {
        d[voice + QStringLiteral("bank")] = 0;
        d[voice + QStringLiteral("bend_range")] = 2;
        d[voice + QStringLiteral("programchange")] = 0;
        d[voice + QStringLiteral("transpose")] = 0;
    }
    d[QStringLiteral("voice_a_channel")] = 1;
    d[QStringLiteral("voice_b_channel")] = 2;

    const int ccNumbers[] = {-1, -1, 20, 21, 0, 0};
    for (int row = 1; row <= 6; ++row) {
        const QString prefix = QStringLiteral("modline%1_").arg(row);
        d[prefix + QStringLiteral("destination")] = row == 1 ? QStringLiteral("Note") : QStringLiteral("Off");
        d[prefix + QStringLiteral("cc_number")] = ccNumbers[row - 1];
        d[prefix + QStringLiteral("gain")] = 1;
        d[prefix + QStringLiteral("max")] = 127;
        d[prefix + QStringLiteral("min")] = 0;
        d[prefix + QStringLiteral("offset")] = 0;
        d[prefix + QStringLiteral("smooth")] = 0;
        d[prefix + QStringLiteral("source_a")] = row == 1 ? QStringLiteral("Velocity") : QStringLiteral("Off");
        d[prefix + QStringLiteral("source_b")] = QStringLiteral("Off");
        d[prefix + QStringLiteral("table")] = QStringLiteral("Linear");
    }

    // Keys 1 to 12 rise from middle C; key 13 repeats key 1's note.
    for (int key = 1; key <= 13; ++key) {
        const QString prefix = QStringLiteral("key%1_note").arg(key, 2, 10, QLatin1Char('0'));
        d[prefix + QStringLiteral("1")] = key == 13 ? 60 : 59 + key;
        for (int note = 2; note <= 5; ++note) {
            d[prefix + QString::number(note)] = -1;
        }
    }
    return d;
}
