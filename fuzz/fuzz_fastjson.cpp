// libFuzzer target: the data files' quick JSON road against Qt's. The quick reader gives Qt's
// map or leaves the text to Qt, never taking a text Qt refuses; every object Qt reads, the quick
// writer writes byte for byte as Qt does. A difference is printed and stops the fuzzer.
#include "jsondifferential.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void check(const QString &difference)
{
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(difference));
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    check(JsonDifferential::readDifference(text));
    if (const std::optional<QVariantMap> object = JsonDifferential::qtObject(text)) {
        check(JsonDifferential::writeDifference(*object));
    }
    return 0;
}
