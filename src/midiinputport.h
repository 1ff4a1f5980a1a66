#ifndef MIDIINPUTPORT_H
#define MIDIINPUTPORT_H

#include <QString>

// An open input port of the MIDI service. Destroying it closes the port: once the destructor
// has returned, none of its messages reaches the receiver any more.
class MidiInputPort {
public:
    virtual ~MidiInputPort() = default;

    // The port's name as the MIDI service lists it.
    virtual QString name() const = 0;
    // Messages reach the receiver only between start() and stop().
    virtual void start() = 0;
    virtual void stop() = 0;
    // True once the port has failed for good: its device reported that it is gone (unplugged,
    // even if it is back already) or a write or read failed. Only opening it again helps. Ports
    // that cannot tell stay false.
    virtual bool failed() const
    {
        return false;
    }
};

#endif // MIDIINPUTPORT_H
