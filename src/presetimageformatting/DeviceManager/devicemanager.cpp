/*
 * Sends the device's commands and reads what it reports. Each send method has the encoder write
 * one message into its shared output buffer, then calls emitOutputMessage, which passes that
 * buffer on through sigSysex before the next encode can overwrite it. Control changes on
 * controllers 40 to 79 become the ten pad signals, and received SysEx is decoded for a firmware
 * status. After slotConnected, fwQueryTimer repeats the firmware query until a status arrives or
 * the retries run out.
 */
#include "devicemanager.h"

#include "devicerecords.h"
#include "standaloneimage.h"
#include "sysexcommands.h"
#include "sysexdata.h"
#include "sysexencoder.h"

#include <QDebug>
#include <QTimer>

#include <cstring>

namespace {

// The first query goes out 3 s after connecting and each retry 2 s after the last: with 3 retries,
// queries leave at 3, 5 and 7 s, and the timer stops at 9 s unless a status came first.
constexpr int firstQueryDelayMs = 3000;
constexpr int queryRetryDelayMs = 2000;
constexpr int queryRetries = 3;

// Pads by controller group: controllers 40 to 43 report pad 6, 44 to 47 pad 1, and so on.
constexpr int firstPadController = 40;
constexpr int lastPadController = 79;
// Indexed by (controller - 40) / 4: controller 46 falls in group 1, so it reports pad 1, with
// corner 46 & 3 = 2.
constexpr int padOfGroup[10] = {6, 1, 7, 2, 8, 3, 9, 4, 10, 5};

using PadSignal = void (DeviceManager::*)(int, int);
constexpr PadSignal padSignals[10] = {
    &DeviceManager::sigPadCorner1,  &DeviceManager::sigPadCorner2, &DeviceManager::sigPadCorner3,
    &DeviceManager::sigPadCorner4,  &DeviceManager::sigPadCorner5, &DeviceManager::sigPadCorner6,
    &DeviceManager::sigPadCorner7,  &DeviceManager::sigPadCorner8, &DeviceManager::sigPadCorner9,
    &DeviceManager::sigPadCorner10,
};
// The leading 2 is the prefix Qt's SIGNAL macro adds, so these strings suit the string-based
// connect; entry n - 1 belongs to pad n, in the same order as padSignals.
const char *const padSignatures[10] = {
    "2sigPadCorner1(int,int)", "2sigPadCorner2(int,int)",  "2sigPadCorner3(int,int)", "2sigPadCorner4(int,int)",
    "2sigPadCorner5(int,int)", "2sigPadCorner6(int,int)",  "2sigPadCorner7(int,int)", "2sigPadCorner8(int,int)",
    "2sigPadCorner9(int,int)", "2sigPadCorner10(int,int)",
};

constexpr unsigned char controlChangeChannel1 = 0xB0;
constexpr int firstDisplayController = 50;
constexpr int displaySlots = 4;

} // namespace

DeviceManager::DeviceManager(QObject *parent)
    : QObject(parent)
    , fwQueryTimer(new QTimer(this))
{
    connect(fwQueryTimer, &QTimer::timeout, this, &DeviceManager::slotFwQueryTimeout);
}

const char *DeviceManager::sigPadCorner(int n) const
{
    return n >= 1 && n <= 10 ? padSignatures[n - 1] : nullptr;
}

void DeviceManager::slotMidiPacket(MidiPacket *pkt)
{
    // Only a three-byte control change on channel 1 for a pad controller passes; a null packet or
    // any other packet is dropped.
    if (!pkt || pkt->length != 3 || pkt->status != controlChangeChannel1 || pkt->data1 < firstPadController
        || pkt->data1 > lastPadController) {
        return;
    }
    const int controller = pkt->data1;
    const int pad = padOfGroup[(controller - firstPadController) / 4];
    // Since 40 is a multiple of 4, controller & 3 is the position 0 to 3 within the group; data2
    // goes out as the value.
    Q_EMIT(this->*padSignals[pad - 1])(controller & 3, pkt->data2);
}

void DeviceManager::sendMidiTriple(int status, int data1, int data2)
{
    MidiPacket packet = {3, lowEightBits(status), lowEightBits(data1), lowEightBits(data2)};
    Q_EMIT sigMidiPacket(&packet);
}

void DeviceManager::slotDisplayStr(QString str)
{
    const QByteArray characters = str.toLatin1();
    for (int position = 0; position < displaySlots; ++position) {
        // Exactly four slots go out, on controllers 50 to 53: "AB" sends A, B and two spaces, and
        // characters past the fourth are not sent.
        const char c = position < characters.size() ? characters.at(position) : ' ';
        sendMidiTriple(controlChangeChannel1, firstDisplayController + position, static_cast<unsigned char>(c));
    }
}

void DeviceManager::slotStandalone(int state, int save)
{
    char *out = nullptr;
    int len = 0;
    t_device_standalone(&out, &len, state, save);
    emitOutputMessage();
}

void DeviceManager::slotTether(int state, int save)
{
    char *out = nullptr;
    int len = 0;
    t_device_tether(&out, &len, state, save);
    emitOutputMessage();
}

void DeviceManager::appQuitting()
{
    // Two messages in this order: standalone with state 1, then tether with state 0, neither with
    // save set.
    slotStandalone(1, 0);
    slotTether(0, 0);
}

void DeviceManager::slotFwQuery()
{
    // A copy for the emission: receivers get a char*, the stored query stays as stored.
    char query[fw_query_syx_length];
    std::memcpy(query, fw_query_syx, sizeof query);
    Q_EMIT sigSysex(query, fw_query_syx_length);
}

void DeviceManager::slotConnected()
{
    qDebug() << "device manager is connected";
    fwQueryRetries = queryRetries;
    fwQueryTimer->start(firstQueryDelayMs);
}

void DeviceManager::slotDisconnected()
{
    qDebug() << "device manager is disconnected";
}

void DeviceManager::slotFwQueryTimeout()
{
    if (fwQueryRetries == 0) {
        fwQueryTimer->stop();
        return;
    }
    --fwQueryRetries;
    slotFwQuery();
    // start restarts the running timer, now with the shorter retry interval.
    fwQueryTimer->start(queryRetryDelayMs);
}

void DeviceManager::slotSysexRx(QByteArray &sysex)
{
    SysexData decoder(sysex);
    decoder.process();
    int buildNum = 0;
    bool intact = false;
    QString version;
    // Only a message that yields a firmware status stops the retries; anything else is just
    // logged.
    if (decoder.firmwareStatus(buildNum, intact, version)) {
        fwQueryTimer->stop();
        Q_EMIT sigFirmwareStatus(buildNum, intact, version);
    }
    qDebug("********** sysex rx *********** [%d]", int(sysex.size()));
}

void DeviceManager::updateStandalone(StandaloneImage &image)
{
    if (!firmware_compatable(nullptr)) {
        return;
    }
    // Each message is emitted before the next is encoded, because the settings message overwrites
    // the buffer holding the image message.
    send_standalone_image(image.imageRaw(), image.sceneCount());
    emitOutputMessage();
    send_standalone_settings(image.settingsRaw(), image.settingsLen());
    emitOutputMessage();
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
    // A message that overflowed the buffer is only logged, and sigSysex is not emitted for it.
    if (midi_sx_overflowed()) {
        qDebug() << "DeviceManager: message does not fit the" << midi_sx_buffer_size << "byte SysEx buffer, not sent";
        return;
    }
    Q_EMIT sigSysex(midi_sysex_data(), midi_sysex_len());
}
