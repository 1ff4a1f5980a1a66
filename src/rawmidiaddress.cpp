/*
 * Turns a sequencer port into a raw MIDI hardware address "hw:card,device,subdevice".
 * sequencerPortFromIdentifier reads a "client-port" text into two numbers; rawMidiAddress first
 * matches the port number against each subdevice's place in its device's block, then falls back to
 * a port name held by exactly one subdevice, else returns an empty text.
 */
#include "rawmidiaddress.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The bridge gives each raw MIDI device a block of 256 / 8 sequencer ports, one per subdevice.
constexpr int portsPerDevice = 32;

QString hardwareAddress(int card, const RawMidiSubdevice &subdevice)
{
    return QStringLiteral("hw:%1,%2,%3").arg(card).arg(subdevice.device).arg(subdevice.subdevice);
}

} // namespace

std::optional<SequencerPort> sequencerPortFromIdentifier(const QString &identifier)
{
    // The whole identifier must be two digit runs joined by a hyphen: "20-0" gives 20 and 0.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(identifier);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return SequencerPort {match.captured(1).toInt(), match.captured(2).toInt()};
}

QString rawMidiAddress(int card, int sequencerPort, const QString &portName, const QList<RawMidiSubdevice> &subdevices)
{
    if (card < 0) {
        return QString();
    }
    // Device 1, subdevice 2 sits at port 1 * 32 + 2 = 34.
    const auto numbered = std::find_if(subdevices.cbegin(), subdevices.cend(),
        [&](const RawMidiSubdevice &s) { return s.device * portsPerDevice + s.subdevice == sequencerPort; });
    if (numbered != subdevices.cend()) {
        return hardwareAddress(card, *numbered);
    }
    const auto named = [&](const RawMidiSubdevice &s) { return s.name == portName; };
    // No name match, or several alike, cannot pick a subdevice, so the address is empty.
    if (std::count_if(subdevices.cbegin(), subdevices.cend(), named) != 1) {
        return QString();
    }
    return hardwareAddress(card, *std::find_if(subdevices.cbegin(), subdevices.cend(), named));
}
