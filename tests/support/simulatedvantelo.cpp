/*
 * Plays a device on the virtual MIDI system for tests. Bytes sent to its port are cut into SysEx
 * messages. A send whose first message is a firmware block is taken as a firmware file; otherwise
 * each message is parsed and taken as a query or a command, or is rejected with a reason. Taking
 * firmware unplugs the port and, after reconnectDelayMs, plugs it back in running
 * firmwareAfterUpdate.
 */
#include "simulatedvantelo.h"

#include "devicesysexreader.h"
#include "sysexwire.h"
#include "virtualmidisystem.h"

#include <QTimer>

namespace {

const QByteArray identification = QByteArray::fromHex("0001557a14");
// Replies are laid out like the firmware query: packet start after 40 filler bytes.
constexpr int replyPacketStart = 57;
// The editor's own messages start their packet right after the 17-byte header.
constexpr int commandPacketStart = 17;

constexpr quint16 queryType = 0;
constexpr quint16 statusType = 5;
constexpr quint16 commandType = 9;
constexpr quint16 presetImageCommand = 0;
constexpr quint16 settingsCommand = 2;
constexpr int infoBlockSize = 7;
constexpr int presetCountByte = 5;
constexpr int settingsImageSize = 15;
constexpr int presetRecordSize = 191;

// Our firmware file: SysEx messages of the header, the marker 0x02 in place of a packet start,
// the block index, the block count and the payload.
constexpr char firmwareMarker = 0x02;
const QByteArray header = QByteArray::fromHex("f00001557a140000000000000000000000");

// Cuts after each F7 and keeps it: F0 a F7 F0 b F7 gives two messages, and bytes after the last F7
// form a final piece without one.
QList<QByteArray> splitSysex(const QByteArray& bytes)
{
    QList<QByteArray> messages;
    int from = 0;
    while (from < bytes.size()) {
        const int end = bytes.indexOf('\xF7', from);
        const int to = end < 0 ? bytes.size() : end + 1;
        messages.append(bytes.mid(from, to - from));
        from = to;
    }
    return messages;
}

bool isFirmwareBlock(const QByteArray& message)
{
    // Besides the header, it needs the marker, index and count bytes and at least one more byte,
    // which may be the closing F7.
    return message.startsWith(header) && message.size() > header.size() + 3
        && message.at(header.size()) == firmwareMarker && message.endsWith('\xF7');
}

quint16 word(const QByteArray& bytes, int at)
{
    // Big-endian: bytes 0x01 0x02 give 258.
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

} // namespace

const QString SimulatedVantelo::portName = QStringLiteral("Vantelo Port 1");

SimulatedVantelo::SimulatedVantelo(VirtualMidiSystem* midi, QObject* parent)
    : QObject(parent)
    , firmware(VanteloFirmware::current())
    , midi(midi)
{
    connect(midi, &VirtualMidiSystem::messageSent, this, &SimulatedVantelo::receive);
}

void SimulatedVantelo::plugIn()
{
    // Guarded by present, so repeated calls reach the virtual system only once.
    if (!present) {
        midi->plugIn(portName);
        present = true;
    }
}

void SimulatedVantelo::unplug()
{
    if (present) {
        midi->unplug(portName);
        present = false;
    }
}

bool SimulatedVantelo::pluggedIn() const
{
    return present;
}

QByteArray SimulatedVantelo::statusReplyOf(const VanteloFirmware& firmware)
{
    return SysexWire::message(
        identification, replyPacketStart, SysexWire::decodedPacket(statusType, { firmware.statusBlock() }));
}

QByteArray SimulatedVantelo::statusReply() const
{
    const QByteArray whole = statusReplyOf(firmware);
    if (reply == Reply::Truncated) {
        // Keeps the F0 plus truncatedDataBytes data bytes and closes with F7, so 4 gives six bytes
        // in all.
        return whole.left(1 + truncatedDataBytes) + QByteArray(1, '\xF7');
    }
    return whole;
}

void SimulatedVantelo::receive(QString outputName, QByteArray bytes)
{
    // A device that is unplugged hears nothing, and neither does one sent another port's output.
    if (outputName != portName || !present) {
        return;
    }
    const QList<QByteArray> messages = splitSysex(bytes);
    // Only the first message decides; a send starting with a firmware block goes whole to
    // takeFirmware.
    if (isFirmwareBlock(messages.first())) {
        takeFirmware(messages);
        return;
    }
    for (const QByteArray& message : messages) {
        DeviceSysexReader reader;
        if (!reader.read(message)) {
            reject(reader.error());
        } else if (reader.type() == queryType && reader.packetStart() == replyPacketStart
            && reader.blocks().isEmpty()) {
            answerQuery();
        } else if (reader.type() == commandType && reader.packetStart() == commandPacketStart) {
            takeCommand(reader.blocks());
        } else {
            reject(QStringLiteral("packet type %1 starting at byte %2").arg(reader.type()).arg(reader.packetStart()));
        }
    }
}

void SimulatedVantelo::answerQuery()
{
    // Counted even when Silent, so tests see queries that got no answer.
    ++queriesReceived;
    if (reply != Reply::Silent) {
        midi->deliver(portName, statusReply());
    }
}

void SimulatedVantelo::takeCommand(const QList<QByteArray>& blocks)
{
    if (blocks.isEmpty() || blocks.first().size() != infoBlockSize) {
        reject(QStringLiteral("command without its 7-byte info block"));
        return;
    }
    const QByteArray info = blocks.first();
    const QList<QByteArray> data = blocks.mid(1);
    // The command number is the info block's first two bytes, big-endian.
    const quint16 command = word(info, 0);
    if (command == settingsCommand) {
        if (data.size() != 1 || data.first().size() != settingsImageSize) {
            reject(QStringLiteral("settings message without one 15-byte settings image"));
            return;
        }
        settingsImage = data.first();
    } else if (command == presetImageCommand) {
        const int count = quint8(info.at(presetCountByte));
        for (const QByteArray& record : data) {
            if (record.size() != presetRecordSize) {
                reject(QStringLiteral("preset record of %1 bytes").arg(record.size()));
                return;
            }
        }
        // The count is a single byte, so the record count is compared modulo 256: 256 records
        // match a count of 0.
        if (data.size() % 256 != count) {
            reject(QStringLiteral("%1 preset records where the info block says %2").arg(data.size()).arg(count));
            return;
        }
        // Records are replaced only after every check has passed, so a rejected message leaves the
        // previous ones in place.
        presetRecords = data;
    } else {
        reject(QStringLiteral("unknown command %1").arg(command));
        return;
    }
    // Only accepted commands reach this point; rejected ones add nothing here.
    infoBlocks.append(info);
}

// The device restarts into its loader: it leaves the bus and comes back with the new firmware.
void SimulatedVantelo::takeFirmware(const QList<QByteArray>& messages)
{
    for (int index = 0; index < messages.size(); ++index) {
        const QByteArray& message = messages.at(index);
        // Each block's index byte must equal its position, and its count byte must equal the
        // number of messages in the send.
        if (!isFirmwareBlock(message) || message.at(header.size() + 1) != index
            || message.at(header.size() + 2) != messages.size()) {
            reject(QStringLiteral("firmware block %1 out of place").arg(index));
            return;
        }
    }
    ++firmwareLoads;
    Q_EMIT firmwareLoaded();
    unplug();
    // The timer's context is this, so the reconnect is dropped if the device is destroyed first.
    QTimer::singleShot(reconnectDelayMs, this, [this] {
        // The new firmware is set before plugIn, so any query after the return is answered with
        // it.
        firmware = firmwareAfterUpdate;
        plugIn();
        Q_EMIT cameBack();
    });
}

void SimulatedVantelo::reject(const QString& reason)
{
    rejected.append(reason);
}
