// libFuzzer target: the receive core keeps every buffer bounded on any byte stream.
#include "sysexreceiver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The receiver keeps its state in globals, so each input has to reset it and the completion
    // flag first.
    sx_init();
    sysex_completion_flag_clear();
    for (size_t i = 0; i < size; ++i) {
        sx_process(data[i]);
    }
    int build = 0;
    int status = 0;
    // Zero-filled, so the strnlen check also catches a version that fw_status_get left without its
    // terminator.
    char version[fw_status_version_size] = {};
    fw_status_get(&build, &status, version);
    // A nonzero byte just past the data buffer shows that the receiver wrote beyond it.
    const bool bounded = sysex_data[sysex_data_size] == 0 && packet_data_info.index <= sysex_data_size
        && core_sx_state <= core_sx_data && core_sx_decode.put <= 8 && core_sx_decode.get < 7
        && strnlen(version, sizeof version) < sizeof version && status >= 0 && status <= 4;
    if (!bounded) {
        __builtin_trap();
    }
    return 0;
}
