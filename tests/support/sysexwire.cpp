/*
 * Builds and parses SysEx messages for tests. A message is F0, the identification, zero filler, a
 * raw 01, the packed packet and F7. pack7 and unpack7 convert between 8-bit packet bytes and
 * groups of eight 7-bit bytes. readPacket unpacks and walks a preamble of type, first block length
 * and CRC, then a chain of blocks, each ending with the length of the next, where 0 ends the
 * chain. decodedPacket and message build the same shape, and the remaining helpers supply fixtures
 * and damaged or random inputs.
 */
#include "sysexwire.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace SysexWire {

QByteArray fromHex(const QString &hex)
{
    QString digits = hex;
    // Strips every whitespace character, not just blanks.
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    return QByteArray::fromHex(digits.toLatin1());
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        const auto b = static_cast<quint8>(c);
        crc ^= quint16(b << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
        // Applied once per byte, after all eight shifts.
        if (b >= 0x80) {
            crc ^= 0xEEF0;
        }
    }
    return crc;
}

QByteArray pack7(const QByteArray &decoded)
{
    QByteArray packed;
    // The last group is padded with zero bytes: 9 input bytes give 16 packed bytes, which unpack
    // to 14, the last 5 of them zero.
    for (int start = 0; start < decoded.size(); start += 7) {
        quint8 high = 0;
        for (int k = 0; k < 7; ++k) {
            const quint8 b = start + k < decoded.size() ? quint8(decoded.at(start + k)) : 0;
            packed.append(char(b & 0x7F));
            high |= quint8(((b >> 7) & 1) << k);
        }
        packed.append(char(high));
    }
    return packed;
}

QByteArray unpack7(const QByteArray &packed)
{
    QByteArray decoded;
    // A trailing group shorter than 8 bytes is ignored.
    for (int start = 0; start + 8 <= packed.size(); start += 8) {
        const quint8 high = quint8(packed.at(start + 7));
        for (int k = 0; k < 7; ++k) {
            decoded.append(char(quint8(packed.at(start + k)) | (((high >> k) & 1) << 7)));
        }
    }
    return decoded;
}

namespace {

// Big-endian: the byte at pos is the high byte.
quint16 u16At(const QByteArray &bytes, int pos)
{
    return quint16((quint8(bytes.at(pos)) << 8) | quint8(bytes.at(pos + 1)));
}

QByteArray u16Bytes(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
    return bytes;
}

} // namespace

bool readPacket(const QByteArray &message, int packetStart, Packet *packet)
{
    // At least the 01 and the final F7 must fit after packetStart.
    if (message.size() < packetStart + 2 || message.at(packetStart) != 0x01 || quint8(message.back()) != 0xF7) {
        return false;
    }
    // The packed bytes between the 01 and the F7.
    const QByteArray packed = message.mid(packetStart + 1, message.size() - packetStart - 2);
    if (packed.size() % 8 != 0) {
        return false;
    }
    const QByteArray decoded = unpack7(packed);
    // 6 bytes is the preamble: type, length and CRC, two bytes each.
    if (decoded.size() < 6) {
        return false;
    }
    *packet = Packet();
    packet->type = u16At(decoded, 0);
    packet->length = u16At(decoded, 2);
    packet->crc = u16At(decoded, 4);
    // The preamble CRC covers the type and length only.
    packet->preambleCrcGood = crc16(decoded.left(4)) == packet->crc;
    int pos = 6;
    quint16 length = packet->length;
    // A length counts the block's data plus its 4 trailing bytes, so 10 means 6 data bytes.
    while (length != 0) {
        const int dataLength = length - 4;
        // A length under 4, or a block running past the decoded bytes, means the message is not
        // shaped as a packet.
        if (dataLength < 0 || pos + dataLength + 4 > decoded.size()) {
            return false;
        }
        Block block;
        block.data = decoded.mid(pos, dataLength);
        block.nextLength = u16At(decoded, pos + dataLength);
        block.crc = u16At(decoded, pos + dataLength + 2);
        // The block CRC covers the data and the next-length field, not itself.
        block.crcGood = crc16(decoded.mid(pos, dataLength + 2)) == block.crc;
        packet->blocks.append(block);
        pos += dataLength + 4;
        length = block.nextLength;
    }
    packet->paddingBytes = decoded.size() - pos;
    // What follows the last block is padding from the final 7-byte group, and all of it must be
    // zero.
    return decoded.mid(pos).count('\0') == packet->paddingBytes;
}

QByteArray decodedPacket(quint16 type, const QList<QByteArray> &blocks)
{
    // The length announced for block i, which is 0 past the last block. Example: blocks of 3 and 5
    // bytes give 7 in the preamble, 9 after block 0 and 0 after block 1.
    auto lengthField = [&](int i) { return i < blocks.size() ? quint16(blocks.at(i).size() + 4) : quint16(0); };
    QByteArray preamble = u16Bytes(type) + u16Bytes(lengthField(0));
    QByteArray decoded = preamble + u16Bytes(crc16(preamble));
    for (int i = 0; i < blocks.size(); ++i) {
        const QByteArray covered = blocks.at(i) + u16Bytes(lengthField(i + 1));
        decoded += covered + u16Bytes(crc16(covered));
    }
    return decoded;
}

QByteArray message(const QByteArray &identification, int packetStart, const QByteArray &decoded)
{
    QByteArray bytes;
    bytes.append(char(0xF0));
    bytes.append(identification);
    // Filler makes the 01 land exactly at index packetStart, counting the F0 and the
    // identification.
    bytes.append(QByteArray(packetStart - bytes.size(), '\0'));
    bytes.append(char(0x01));
    bytes.append(pack7(decoded));
    bytes.append(char(0xF7));
    return bytes;
}

QByteArray fixture(const QString &name)
{
    // The fixture folder is a compile-time string literal joined to the sysex subfolder.
    QFile file(QStringLiteral(VANTELO_TEST_FIXTURES "/sysex/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray flipped(QByteArray bytes, int position)
{
    bytes[position] = char(bytes.at(position) ^ 0x01);
    return bytes;
}

QByteArray statusBlock(int build, const char *letters, const QByteArray &version)
{
    // 2 + 2 + 4 + 4 = 12 bytes come before the version; letters must point at 4 readable bytes.
    return QByteArray(2, '\0') + u16Bytes(quint16(build)) + QByteArray(4, '\0') + QByteArray(letters, 4) + version;
}

QList<QByteArray> damagedVariants(const QList<QByteArray> &seeds, quint32 randomSeed, int rounds)
{
    // Seeded, so the same randomSeed repeats the same variants.
    QRandomGenerator random(randomSeed);
    QList<QByteArray> variants;
    for (const QByteArray &seed : seeds) {
        // Includes the empty prefix and the whole seed: a seed of n bytes gives n + 1 prefixes.
        for (int length = 0; length <= seed.size(); ++length) {
            variants.append(seed.left(length));
        }
        for (int round = 0; round < rounds && !seed.isEmpty(); ++round) {
            QByteArray damaged = seed;
            // The same position can be hit twice and a new value can equal the old one, so fewer
            // bytes than changes may differ.
            const int changes = 1 + random.bounded(4);
            for (int c = 0; c < changes; ++c) {
                damaged[random.bounded(damaged.size())] = char(random.bounded(256));
            }
            variants.append(damaged);
        }
    }
    return variants;
}

QList<QByteArray> randomMessages(const QByteArray &prefix, quint32 randomSeed, int count, int maxLength)
{
    QRandomGenerator random(randomSeed);
    QList<QByteArray> messages;
    for (int m = 0; m < count; ++m) {
        QByteArray message = prefix;
        const int length = random.bounded(maxLength + 1);
        for (int i = 0; i < length; ++i) {
            // One draw in four gives 00 or 01; the rest give 00 to 7F.
            message.append(char(random.bounded(4) == 0 ? random.bounded(2) : random.bounded(128)));
        }
        messages.append(message);
    }
    return messages;
}

} // namespace SysexWire
