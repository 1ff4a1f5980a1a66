#include "devicemanager.h"

#include "devicerecords.h"
#include "sysexencoder.h"

#include <QDebug>

DeviceManager::DeviceManager(QObject *parent)
    : QObject(parent)
{
}

void DeviceManager::slot_sendPresets(unsigned char *presetImage, int presetCount)
{
    send_standalone_image(presetImage, presetCount);
    emitOutputMessage();
}

void DeviceManager::slot_sendSettings(unsigned char *settingsImage)
{
    send_standalone_settings(settingsImage, STANDALONE_SETTINGS::size);
    emitOutputMessage();
}

void DeviceManager::emitOutputMessage()
{
    if (midi_sx_overflowed()) {
        qDebug() << "DeviceManager: message does not fit the" << midi_sx_buffer_size << "byte SysEx buffer, not sent";
        return;
    }
    Q_EMIT sigSysex(midi_sysex_data(), midi_sysex_len());
}
