/*
 * Converts doubles into the device's signed 16.16 fixed point and integers into its single bytes,
 * and fills a settings image with the constants the device expects.
 */
#include "devicerecords.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

int32_t truncatedInt(double value)
{
    const double truncated = std::trunc(value);
    if (std::isnan(truncated)) {
        return 0;
    }
    // Truncation comes first, so 2147483647.9 becomes the maximum instead of overflowing the cast.
    if (truncated >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (truncated <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(truncated);
}

int32_t fixedPoint(double value)
{
    // Example: 1.5 times 65536 is 98304, written as 00 01 80 00; -0.5 gives -32768.
    return truncatedInt(value * 65536.0);
}

void putFixed(unsigned char *field, double value)
{
    qToBigEndian<qint32>(fixedPoint(value), field);
}

int32_t fixedPointWireOrder(double value)
{
    return qToBigEndian<qint32>(fixedPoint(value));
}

unsigned char lowEightBits(int64_t value)
{
    return static_cast<unsigned char>(static_cast<uint64_t>(value) & 0xFFu);
}

void clearSettingsImage(unsigned char *settings)
{
    std::memset(settings, 0, STANDALONE_SETTINGS::size);
    settings[11] = 5;
    settings[12] = 3;
    settings[13] = 1;
}
