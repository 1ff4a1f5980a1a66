#ifndef DEVICEMANAGER_H
#define DEVICEMANAGER_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
class StandaloneImage;

// One short MIDI message; it lives only during the emission that carries it.
struct MidiPacket {
    unsigned short length;
    unsigned char status;
    unsigned char data1;
    unsigned char data2;
};

// Front end of the packet encoder: each send slot encodes one message into the encoder's
// output buffer and hands it on with sigSysex. Besides the preset and settings images it
// holds the device's other commands, the firmware query with retries, the pad reports and
// the decoding of a received SysEx message.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    explicit DeviceManager(QObject *parent = nullptr);

    // Repeats the firmware query after slotConnected; its timeout runs slotFwQueryTimeout.
    QTimer *fwQueryTimer = nullptr;
    int fwQueryRetries = 0;

    // The signature of pad n's signal (1 to 10) as string-based connections name it; else null.
    const char *sigPadCorner(int n) const;
    void sendMidiTriple(int status, int data1, int data2);
    void appQuitting();
    void updateStandalone(StandaloneImage &image);

Q_SIGNALS:
    void sigPadCorner1(int corner, int val);
    void sigPadCorner2(int corner, int val);
    void sigPadCorner3(int corner, int val);
    void sigPadCorner4(int corner, int val);
    void sigPadCorner5(int corner, int val);
    void sigPadCorner6(int corner, int val);
    void sigPadCorner7(int corner, int val);
    void sigPadCorner8(int corner, int val);
    void sigPadCorner9(int corner, int val);
    void sigPadCorner10(int corner, int val);
    void sigMidiPacket(MidiPacket *pkt);
    // One finished message. sysex points into the encoder's shared static output buffer,
    // which the next message overwrites: connect every receiver directly (same thread,
    // default or Qt::DirectConnection), never queued.
    void sigSysex(char *sysex, int len);
    void sigFirmwareStatus(int buildNum, bool firmwareStatusIntact, QString version);

public Q_SLOTS:
    void slotMidiPacket(MidiPacket *pkt);
    void slotSysexRx(QByteArray &sysex);
    void slotConnected();
    void slotDisconnected();
    void slotDisplayStr(QString str);
    void slotStandalone(int state, int save);
    void slotTether(int state, int save);
    void slotFwQuery();
    void slotFwQueryTimeout();
    void slot_sendPresets(unsigned char *presetImage, int presetCount);
    void slot_sendSettings(unsigned char *settingsImage);

private:
    // Hands the finished output message on; a message cut at the buffer's end is refused.
    void emitOutputMessage();
};

#endif // DEVICEMANAGER_H
