#ifndef SYSEXWIRE_H
#define SYSEXWIRE_H

// A reader and writer of the device's SysEx packet format for tests, written apart from the
// program's encoder and decoders so that each side checks the other.

#include <QByteArray>
#include <QList>
#include <QString>

namespace SysexWire {

// "F0 00 01" to bytes; blanks and line breaks are ignored.
QByteArray fromHex(const QString &hex);
// Bytes as upper-case hexadecimal pairs joined by blanks (readable failure messages).
QString toHex(const QByteArray &bytes);

// CRC-16/CCITT-FALSE, bit by bit, with the device's sign extension: a byte of 0x80 or above
// changes the step's result by 0xEEF0.
quint16 crc16(const QByteArray &bytes);

// 7-bit groups: 7 bytes with bit 7 cleared, then their high bits (bit k from byte k).
QByteArray pack7(const QByteArray &decoded);
QByteArray unpack7(const QByteArray &packed);

struct Block {
    QByteArray data;
    quint16 nextLength = 0;
    quint16 crc = 0;
    bool crcGood = false;
};

struct Packet {
    quint16 type = 0;
    quint16 length = 0;
    quint16 crc = 0;
    bool preambleCrcGood = false;
    QList<Block> blocks;
    int paddingBytes = 0;
};

// Reads the packet of a whole message: packetStart is the position of the raw 01 byte,
// the message must end with F7. Returns false when the message is not shaped so.
bool readPacket(const QByteArray &message, int packetStart, Packet *packet);

// A decoded packet of the given type whose blocks carry the given data, with right CRCs.
QByteArray decodedPacket(quint16 type, const QList<QByteArray> &blocks);
// A whole message: F0, the identification bytes, zeros up to packetStart, 01, the packed
// packet, F7.
QByteArray message(const QByteArray &identification, int packetStart, const QByteArray &decoded);

// A file of tests/fixtures/sysex (empty when it cannot be read).
QByteArray fixture(const QString &name);

// The copy with bit 0 of one byte flipped.
QByteArray flipped(QByteArray bytes, int position);

// A firmware status block: bytes 2 to 3 the build, 8 to 11 the letters, the version from 12
// (give its ending 00 where one is wanted).
QByteArray statusBlock(int build, const char *letters, const QByteArray &version);

// Damaged copies of each seed, the same for the same randomSeed: every prefix, then rounds
// copies with one to four bytes overwritten at random.
QList<QByteArray> damagedVariants(const QList<QByteArray> &seeds, quint32 randomSeed, int rounds);

// count messages of up to maxLength random bytes after prefix, the same for the same
// randomSeed: one byte in four a 00 or 01 (filler and packet start), the rest 7-bit values.
QList<QByteArray> randomMessages(const QByteArray &prefix, quint32 randomSeed, int count, int maxLength);

} // namespace SysexWire

#endif // SYSEXWIRE_H
