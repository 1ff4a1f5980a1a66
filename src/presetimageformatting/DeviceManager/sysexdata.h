#ifndef SYSEXDATA_H
#define SYSEXDATA_H

#include <QByteArray>
#include <QList>
#include <QString>

// Decodes one whole SysEx message from the device into its packet's blocks and, for a
// firmware status packet (type 5), into the firmware status. It reads messages laid out like
// the firmware query: the packet start is searched from byte 20, after the filler.
// Any input is safe: every stage stops at the message's end.
class SysexData
{
public:
    explicit SysexData(QByteArray message);

    void process();
    bool firmwareStatus(int &buildNum, bool &firmwareStatusIntact, QString &version);

    bool valid() const;
    void packetSearchInit();
    void sx_decode_init();
    void crc_init();
    void crc_byte(char b);
    void midi_sx_decode_put(unsigned char b);
    bool midi_sx_decode_get(unsigned char *b);
    bool decodeData(unsigned char *b);
    bool decodeShort(unsigned short *value);
    bool decodeTail();
    bool packetPreambleDecode();
    bool packetDataDecode();
    bool packetDecode();
    bool packetNext();
    void fixLEpacketPreamble();
    const char *packetPtr() const;

private:
    QByteArray rawMessage;
    int readPos = 0;
    unsigned char groupPut = 0;
    unsigned char groupGet = 0;
    unsigned char group[8] = {};
    unsigned short packetType = 0;
    unsigned short packetLength = 0;
    unsigned short packetCrc = 0;
    unsigned short runningCrc = 0;
    QList<QByteArray> blocks;
    QByteArray block;
    bool statusValid = false;
    int statusBuild = 0;
    bool statusIntact = false;
    QString statusVersion;

    // The next two decoded bytes, kept out of the CRC, into packetCrc.
    bool decodeCrc();
    void readFirmwareStatus();
};

#endif // SYSEXDATA_H
