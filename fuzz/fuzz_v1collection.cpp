// libFuzzer target: "Import All Presets from V1.0" with any file adds one preset for every
// entry that holds a preset, each complete, uniquely named and saved, and leaves the store
// file equal to the saved store.
#include "importfuzzing.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The entries of the collection that hold a preset, counted as the import walks it.
int presetEntries(const QByteArray &text)
{
    int entries = 0;
    const QVariantMap collection = QJsonDocument::fromJson(text).object().toVariantMap();
    for (const QVariant &level1 : collection) {
        for (const QVariant &level2 : level1.toMap()) {
            for (const QVariant &level3 : level2.toMap()) {
                entries += level3.toMap().value(QStringLiteral("data")).userType() == QMetaType::QVariantMap;
            }
        }
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ImportFuzzing;
    prepare(data, size);
    PresetInterface &store = *rig().store;
    const int before = store.slotGetNumPresetsInJson();
    rig().handler->slotImportOldPreset();
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    check(store.slotGetNumPresetsInJson() - before == qMin(presetEntries(text), PresetInterface::maxPresets - before));
    check(!store.importRunning);
    checkStore(before);
    return 0;
}
