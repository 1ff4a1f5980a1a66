#ifndef DEVICESYSEXREADER_H
#define DEVICESYSEXREADER_H

#include <QByteArray>
#include <QList>
#include <QString>

// The simulated Vantelo's reader of the editor's messages, written from the packet format
// alone and apart from the program's encoder, so that a fault of either shows against the
// other. It takes the packed bytes one at a time, as a device's receive loop does, and
// refuses anything off the format: a header other than the device's, packed bytes with bit 7
// set, a CRC that does not match (CRC-16, polynomial 0x1021 from 0xFFFF, every input byte
// sign-extended), a block running past the message, padding that is not zero.
class DeviceSysexReader {
public:
    // True when the message is a well-formed packet; otherwise error() says what is wrong.
    bool read(const QByteArray& message);

    QString error() const;
    // Position of the raw packet-start byte 0x01 in the message.
    int packetStart() const;
    quint16 type() const;
    QList<QByteArray> blocks() const;

    static quint16 crcStep(quint16 crc, quint8 byte);

private:
    bool fail(const QString& why);
    bool nextByte(quint8* byte);
    bool nextWord(quint16* word, bool throughCrc);

    QByteArray packed;
    int readPosition = 0;
    QByteArray group;
    int groupTaken = 0;
    quint16 runningCrc = 0xFFFF;

    QString failure;
    int start = -1;
    quint16 packetType = 0;
    QList<QByteArray> packetBlocks;
};

#endif // DEVICESYSEXREADER_H
