/*
 * Decodes an editor message the way the simulated device receives it. `read` resets the reader,
 * checks the header and the trailing F7, and finds the packet-start byte. It then takes the packed
 * bytes through `nextByte`, which unpacks groups of eight into seven bytes, and through
 * `nextWord`, which joins two bytes and can feed them to the running CRC. From these it checks the
 * preamble and then a chain of blocks. Failures go through `fail`, which keeps the reason for
 * `error()`. The accessors report what the last `read` left behind.
 */
#include "devicesysexreader.h"

namespace {
const QByteArray deviceHeader = QByteArray::fromHex("f00001557a140000000000000000000000");
constexpr char packetStartByte = 0x01;
constexpr int groupSize = 7;
} // namespace

quint16 DeviceSysexReader::crcStep(quint16 crc, quint8 byte)
{
    // Bytes of 0x80 and above are sign-extended, so 0x85 enters as 0xFF85. Its upper 0xFF then
    // reaches the result through x, which changes the CRC compared with feeding in 0x0085.
    const quint16 input = byte < 0x80 ? byte : quint16(0xFF00 + byte);
    const quint16 v = quint16((crc >> 8) ^ input);
    const quint16 x = quint16(v ^ (v >> 4));
    return quint16((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
}

bool DeviceSysexReader::fail(const QString& why)
{
    // Returns false so that callers can end with `return fail(...)`.
    failure = why;
    return false;
}

// The next decoded byte; a group of seven comes in once its eighth (high-bit) byte is there.
bool DeviceSysexReader::nextByte(quint8* byte)
{
    // The first call also lands here, because `group` and `groupTaken` both start empty at 0.
    if (groupTaken == group.size()) {
        // A group needs all eight packed bytes; a partial group at the end yields nothing.
        if (readPosition + groupSize + 1 > packed.size()) {
            return false;
        }
        const quint8 highBits = quint8(packed.at(readPosition + groupSize));
        group.clear();
        for (int k = 0; k < groupSize; ++k) {
            const quint8 low = quint8(packed.at(readPosition + k));
            // Bit k of the eighth byte becomes bit 7 of byte k. For example, highBits 0x05 sets
            // bit 7 on bytes 0 and 2.
            group.append(char(low | (((highBits >> k) & 1) << 7)));
        }
        readPosition += groupSize + 1;
        groupTaken = 0;
    }
    *byte = quint8(group.at(groupTaken++));
    return true;
}

bool DeviceSysexReader::nextWord(quint16* word, bool throughCrc)
{
    quint8 high = 0;
    quint8 low = 0;
    if (!nextByte(&high) || !nextByte(&low)) {
        return false;
    }
    if (throughCrc) {
        runningCrc = crcStep(crcStep(runningCrc, high), low);
    }
    *word = quint16((high << 8) | low);
    return true;
}

bool DeviceSysexReader::read(const QByteArray& message)
{
    *this = DeviceSysexReader();
    if (!message.startsWith(deviceHeader)) {
        return fail(QStringLiteral("not the device's header"));
    }
    if (!message.endsWith('\xF7')) {
        return fail(QStringLiteral("no F7 at the end"));
    }
    start = deviceHeader.size();
    // Zero bytes after the header are skipped. The scan stops before the last byte, so
    // `message.at(start)` stays in range and hits the F7 when nothing else is there.
    while (start < message.size() - 1 && message.at(start) == '\0') {
        ++start;
    }
    if (message.at(start) != packetStartByte) {
        return fail(QStringLiteral("no packet start after the header"));
    }
    // The packed bytes are everything between the start byte and the final F7.
    packed = message.mid(start + 1, message.size() - start - 2);
    for (char b : qAsConst(packed)) {
        if (quint8(b) >= 0x80) {
            return fail(QStringLiteral("packed byte with bit 7 set"));
        }
    }
    if (packed.size() % (groupSize + 1) != 0) {
        return fail(QStringLiteral("packet is not a whole number of groups"));
    }

    quint16 length = 0;
    quint16 preambleCrc = 0;
    // The type and length go into a CRC that starts at 0xFFFF; the preamble's own CRC word is kept
    // out of it.
    if (!nextWord(&packetType, true) || !nextWord(&length, true) || !nextWord(&preambleCrc, false)) {
        return fail(QStringLiteral("message ends inside the preamble"));
    }
    if (preambleCrc != runningCrc) {
        return fail(QStringLiteral("preamble CRC does not match"));
    }
    // Each length counts the block's data bytes plus the four bytes of its tail. Length 10 means 6
    // data bytes, then the next length word and a CRC. A length of 0 ends the chain.
    while (length != 0) {
        if (length < 4) {
            return fail(QStringLiteral("length field below 4"));
        }
        // Each block's CRC restarts at 0xFFFF and covers its data plus the next length word.
        runningCrc = 0xFFFF;
        QByteArray block;
        for (int i = 0; i < length - 4; ++i) {
            quint8 byte = 0;
            if (!nextByte(&byte)) {
                return fail(QStringLiteral("message ends inside block %1").arg(packetBlocks.size()));
            }
            runningCrc = crcStep(runningCrc, byte);
            block.append(char(byte));
        }
        quint16 tailCrc = 0;
        if (!nextWord(&length, true) || !nextWord(&tailCrc, false)) {
            return fail(QStringLiteral("message ends inside the tail of block %1").arg(packetBlocks.size()));
        }
        if (tailCrc != runningCrc) {
            return fail(QStringLiteral("CRC of block %1 does not match").arg(packetBlocks.size()));
        }
        packetBlocks.append(block);
    }
    // The packet must end exactly at a group boundary, with no whole group left unread.
    if (readPosition != packed.size()) {
        return fail(QStringLiteral("groups left after the last block"));
    }
    // Any bytes left unread in the last decoded group are padding and must all be zero.
    if (group.mid(groupTaken).count('\0') != group.size() - groupTaken) {
        return fail(QStringLiteral("padding is not zero"));
    }
    return true;
}

QString DeviceSysexReader::error() const
{
    return failure;
}

// Stays at -1 when `read` failed on the header or the trailing F7.
int DeviceSysexReader::packetStart() const
{
    return start;
}

quint16 DeviceSysexReader::type() const
{
    return packetType;
}

QList<QByteArray> DeviceSysexReader::blocks() const
{
    return packetBlocks;
}
