#ifndef RAWMIDIADDRESS_H
#define RAWMIDIADDRESS_H

#include <QList>
#include <QString>

#include <optional>

// Which way a raw MIDI subdevice carries bytes, seen from the computer.
enum class RawMidiDirection { Input, Output };

// A raw MIDI subdevice of one sound card, as the card's control device lists it.
struct RawMidiSubdevice
{
    int device;
    int subdevice;
    QString name;
};

// An ALSA sequencer port: its client and port numbers.
struct SequencerPort
{
    int client;
    int port;
};

// The sequencer port that JUCE's device identifier ("client-port") names; none for any other text.
std::optional<SequencerPort> sequencerPortFromIdentifier(const QString &identifier);

// The raw MIDI subdevice ("hw:CARD,DEVICE,SUBDEVICE") that a sequencer port stands for, or an
// empty text when it stands for none: card is the card of the port's client, -1 for a client that
// is not a kernel driver's (a software port), and subdevices lists that card's raw MIDI
// subdevices of the direction wanted.
// The kernel's bridge between the sequencer and raw MIDI numbers the port of device D, subdevice
// S as D * 32 + S and names it after the subdevice; the number decides, and where no subdevice has
// it, the one subdevice whose name is exactly the port's.
QString rawMidiAddress(int card, int sequencerPort, const QString &portName, const QList<RawMidiSubdevice> &subdevices);

#endif // RAWMIDIADDRESS_H
