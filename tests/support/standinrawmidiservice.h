#ifndef STANDINRAWMIDISERVICE_H
#define STANDINRAWMIDISERVICE_H

#include "midiservice.h"
#include "standinrawmidi.h"

#include <QStringList>

// The MIDI service of a machine whose Vantelo is reached through its raw MIDI device, the stand-in
// one: the test decides which ports are listed (in both directions); the Vantelo's port opens raw
// ports on the stand-in, any other port opens nothing. Used on the GUI thread only.
class StandInRawMidiService : public MidiService
{
public:
    static const QString devicePort;

    StandInRawMidi device;
    // The Vantelo's port stays listed, but opening it fails.
    bool refuseOpens = false;

    void setPortNames(const QStringList &names);

    QStringList inputPortNames() override;
    QStringList outputPortNames() override;
    std::unique_ptr<MidiInputPort> openInputPort(int index, MidiInputReceiver *receiver) override;
    std::unique_ptr<MidiOutputPort> openOutputPort(int index) override;

private:
    QStringList names {devicePort};
};

#endif // STANDINRAWMIDISERVICE_H
