// libFuzzer target: "Import Preset" with any file adds at most one preset, complete, uniquely
// named and saved, and leaves the store file equal to the saved store.
#include "importfuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ImportFuzzing;
    prepare(data, size);
    PresetInterface &store = *rig().store;
    const int before = store.slotGetNumPresetsInJson();
    rig().handler->slotImportPreset();
    const int added = store.slotGetNumPresetsInJson() - before;
    check(added == 0 || added == 1);
    checkStore(before);
    return 0;
}
