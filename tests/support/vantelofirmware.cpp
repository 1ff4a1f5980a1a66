/*
 * Holds the known firmware releases as fixed values and lays out a 32-byte status block from a
 * firmware's fields. It writes the build big-endian at bytes 2 and 3, status at 4 to 7, letters at
 * 8 and 9 and the version text from 12, and every other byte stays zero.
 */
#include "vantelofirmware.h"

namespace {

constexpr int statusBlockSize = 32;
constexpr int versionOffset = 12;

VanteloFirmware release(const char* version, quint16 build, const char* statusHex)
{
    VanteloFirmware firmware;
    firmware.version = version;
    firmware.build = build;
    // The status hex string becomes the 4 bytes placed at block bytes 4 to 7.
    firmware.status = QByteArray::fromHex(statusHex);
    return firmware;
}

} // namespace

QByteArray VanteloFirmware::statusBlock() const
{
    QByteArray block(statusBlockSize, '\0');
    block[2] = char(build >> 8);
    block[3] = char(build & 0xFF);
    // leftJustified with truncation pads with zeros or cuts to exactly 4 bytes, so replace() never
    // changes the block's 32-byte size.
    block.replace(4, 4, status.leftJustified(4, '\0', true));
    block.replace(8, 2, letters.leftJustified(2, '\0', true));
    // At most 19 bytes (32 - 12 - 1), so byte 31 always stays 0 as the terminator.
    const QByteArray text = version.left(statusBlockSize - versionOffset - 1);
    block.replace(versionOffset, text.size(), text);
    return block;
}

VanteloFirmware VanteloFirmware::current()
{
    return release("28", 28, "a94cbcc0");
}

QList<VanteloFirmware> VanteloFirmware::earlier()
{
    return {
        release("A1", 21, "ab3d2f5a"),
        release("A2", 23, "ab100eee"),
        release("24", 24, "ab3c3230"),
        release("25", 25, "ab7049ee"),
        release("26", 26, "a94c3319"),
        release("27", 27, "a94cad21"),
    };
}

VanteloFirmware VanteloFirmware::named(const QByteArray& version)
{
    // Searches only the earlier releases; an unknown version and the current one both end in
    // current().
    for (const VanteloFirmware& firmware : earlier()) {
        if (firmware.version == version) {
            return firmware;
        }
    }
    return current();
}

VanteloFirmware VanteloFirmware::unreleased()
{
    return release("29", 29, "a94c1122");
}

VanteloFirmware VanteloFirmware::erased()
{
    // Empty version, build 0, zero status and zeroed letters, so every byte of its status block is
    // zero.
    VanteloFirmware firmware;
    firmware.letters = QByteArray(2, '\0');
    return firmware;
}
