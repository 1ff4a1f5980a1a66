#include "devicerecords.h"

#include <QtEndian>

#include <cmath>
#include <limits>

int32_t fixedPoint(double value)
{
    const double scaled = std::trunc(value * 65536.0);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(scaled);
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
