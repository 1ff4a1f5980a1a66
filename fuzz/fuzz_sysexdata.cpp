// libFuzzer target: SysexData decodes any message without reading past it.
#include "sysexdata.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char *>(data), int(size));
    SysexData decoder(message);
    decoder.process();
    int build = 0;
    bool intact = false;
    QString version;
    // A version text longer than the whole message cannot have come from it.
    if (decoder.firmwareStatus(build, intact, version) && version.size() > message.size()) {
        __builtin_trap();
    }

    SysexData blocks(message);
    if (blocks.packetNext() && blocks.packetPtr()) {
        // The volatile read makes sure the first packet byte is really read, so an out-of-bounds
        // pointer is caught.
        volatile char first = *blocks.packetPtr();
        (void)first;
    }
    return 0;
}
