/*
 * Decodes one received SysEx message. process checks the identification, skips zero filler to the
 * 01 packet start and unpacks the 7-bit groups into a preamble and a list of blocks, each checked
 * against its CRC-16. A type-5 packet's first block is then read as the firmware status, which
 * firmwareStatus hands out. The read position, the current group and the running CRC are shared by
 * every decode step, so the steps run in message order from the position the constructor sets.
 */
#include "sysexdata.h"

#include "sysexencoder.h"

#include <QDebug>
#include <QtEndian>

namespace {

// The identification after the F0.
const QByteArray queryIdentification(reinterpret_cast<const char *>(sx_header_id) + 1, sx_header_id_size - 1);
constexpr int packetSearchStart = 20;
constexpr int tailSize = 4;

} // namespace

SysexData::SysexData(QByteArray message)
    : rawMessage(message)
{
    qDebug("SysexData[%d]", int(rawMessage.size()));
    packetSearchInit();
}

bool SysexData::valid() const
{
    // Byte 0 is not compared, only the identification bytes after it; a message too short to hold
    // them compares unequal.
    return rawMessage.mid(1, queryIdentification.size()) == queryIdentification;
}

void SysexData::packetSearchInit()
{
    readPos = packetSearchStart;
    sx_decode_init();
}

void SysexData::sx_decode_init()
{
    groupPut = 0;
    groupGet = 0;
}

void SysexData::crc_init()
{
    runningCrc = crc16_start;
}

void SysexData::crc_byte(char b)
{
    runningCrc = crc16_step(runningCrc, static_cast<unsigned char>(b));
}

void SysexData::midi_sx_decode_put(unsigned char b)
{
    if (groupPut < sizeof group) {
        group[groupPut++] = b;
    }
}

bool SysexData::midi_sx_decode_get(unsigned char *b)
{
    // No byte comes out until all eight raw bytes of the group are in, since the eighth carries
    // the high bits; after the seventh decoded byte the group starts over.
    if (groupPut < sizeof group) {
        return false;
    }
    *b = midi_sx_group_byte(group, groupGet);
    if (++groupGet == 7) {
        sx_decode_init();
    }
    return true;
}

bool SysexData::decodeData(unsigned char *b)
{
    while (!midi_sx_decode_get(b)) {
        // A partial group at the message's end yields nothing, so decoding stops there.
        if (readPos >= rawMessage.size()) {
            return false;
        }
        midi_sx_decode_put(static_cast<unsigned char>(rawMessage.at(readPos++)));
    }
    return true;
}

bool SysexData::decodeShort(unsigned short *value)
{
    unsigned char high = 0;
    unsigned char low = 0;
    if (!decodeData(&high)) {
        return false;
    }
    crc_byte(static_cast<char>(high));
    if (!decodeData(&low)) {
        return false;
    }
    crc_byte(static_cast<char>(low));
    *value = static_cast<unsigned short>((high << 8) | low);
    return true;
}

bool SysexData::decodeCrc()
{
    unsigned char high = 0;
    unsigned char low = 0;
    if (!decodeData(&high) || !decodeData(&low)) {
        return false;
    }
    packetCrc = static_cast<unsigned short>((high << 8) | low);
    return true;
}

bool SysexData::decodeTail()
{
    return decodeShort(&packetLength) && decodeCrc();
}

bool SysexData::packetPreambleDecode()
{
    if (!decodeShort(&packetType) || !decodeShort(&packetLength) || !decodeCrc()) {
        return false;
    }
    // decodeShort ran the type and length through the CRC; the stored CRC itself was kept out.
    return packetCrc == runningCrc;
}

bool SysexData::packetDataDecode()
{
    block.clear();
    crc_init();
    // A length of 1 to 3 cannot hold its own tail: the block list ends there.
    if (packetLength < tailSize) {
        return false;
    }
    // The length counts the 4-byte tail, so a length of 11 gives 7 data bytes.
    for (int i = 0; i < packetLength - tailSize; ++i) {
        unsigned char b = 0;
        if (!decodeData(&b)) {
            return false;
        }
        crc_byte(static_cast<char>(b));
        block.append(static_cast<char>(b));
    }
    // The CRC covers the data and the tail's next length. That next length becomes packetLength
    // for the following block, and 0 ends the list.
    return decodeTail() && packetCrc == runningCrc;
}

bool SysexData::packetDecode()
{
    sx_decode_init();
    crc_init();
    if (!packetPreambleDecode()) {
        return false;
    }
    blocks.clear();
    // A block that fails its CRC or is cut short ends the list and is not kept. The packet still
    // counts as decoded once its preamble checked out.
    while (packetDataDecode()) {
        blocks.append(block);
    }
    return true;
}

bool SysexData::packetNext()
{
    while (readPos < rawMessage.size() && rawMessage.at(readPos) == 0x00) {
        ++readPos;
    }
    if (readPos >= rawMessage.size() || rawMessage.at(readPos) != 0x01) {
        return false;
    }
    ++readPos;
    return packetDecode();
}

void SysexData::fixLEpacketPreamble()
{
    packetType = qbswap(packetType);
    packetLength = qbswap(packetLength);
    packetCrc = qbswap(packetCrc);
}

const char *SysexData::packetPtr() const
{
    return blocks.isEmpty() ? nullptr : blocks.first().constData();
}

void SysexData::process()
{
    if (!valid()) {
        return;
    }
    statusValid = false;
    if (!packetNext()) {
        return;
    }
    if (packetType == sx_type_fw_status) {
        readFirmwareStatus();
    } else {
        qDebug("slotSysexRx: unknown type[%d]", packetType);
    }
}

void SysexData::readFirmwareStatus()
{
    // A block too short for the status fields gives no status rather than a read past it.
    if (blocks.isEmpty() || blocks.first().size() < sx_status_version_pos) {
        return;
    }
    const QByteArray &status = blocks.first();
    statusValid = true;
    statusBuild = qFromBigEndian<quint16>(status.constData() + sx_status_build_pos);
    statusIntact = status.at(sx_status_letters_pos) == 'G' && status.at(sx_status_letters_pos + 1) == 'G';
    const QByteArray text = status.mid(sx_status_version_pos);
    const int end = text.indexOf('\0');
    // For example, a block whose bytes from 12 on read '1', '.', '2', 00 gives "1.2"; with no 00
    // the text runs to the block's end.
    statusVersion = QString::fromLatin1(end < 0 ? text : text.left(end));
}

bool SysexData::firmwareStatus(int &buildNum, bool &firmwareStatusIntact, QString &version)
{
    // The outputs are written even when no status was read, and then hold the last status's
    // values, or zero and empty.
    buildNum = statusBuild;
    firmwareStatusIntact = statusIntact;
    version = statusVersion;
    return statusValid;
}
