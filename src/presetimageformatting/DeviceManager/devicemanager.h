#ifndef DEVICEMANAGER_H
#define DEVICEMANAGER_H

#include <QObject>

// Front end of the packet encoder: each send slot encodes one message into the encoder's
// output buffer and hands it on with sigSysex.
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    explicit DeviceManager(QObject *parent = nullptr);

Q_SIGNALS:
    // One finished message. sysex points into the encoder's shared static output buffer,
    // which the next message overwrites: connect every receiver directly (same thread,
    // default or Qt::DirectConnection), never queued.
    void sigSysex(char *sysex, int len);

public Q_SLOTS:
    void slot_sendPresets(unsigned char *presetImage, int presetCount);
    void slot_sendSettings(unsigned char *settingsImage);

private:
    // Hands the finished output message on; a message cut at the buffer's end is refused.
    void emitOutputMessage();
};

#endif // DEVICEMANAGER_H
