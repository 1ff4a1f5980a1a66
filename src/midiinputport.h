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
    // True once the port has failed because its device went (unplugged, even if it is back
    // already), false when it failed with its device still there (a write or read error). Ports
    // that cannot tell take any failure for the device going.
    virtual bool deviceGone() const
    {
        return failed();
    }
};

#endif // MIDIINPUTPORT_H
