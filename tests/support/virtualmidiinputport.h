#ifndef VIRTUALMIDIINPUTPORT_H
#define VIRTUALMIDIINPUTPORT_H

#include "midiinputport.h"

class MidiInputReceiver;
class VirtualMidiSystem;

// An input port of the virtual MIDI system, opened on one of its ports (endpoint).
class VirtualMidiInputPort final : public MidiInputPort {
public:
    VirtualMidiInputPort(VirtualMidiSystem* system, int endpoint, const QString& name, MidiInputReceiver* receiver);
    ~VirtualMidiInputPort() override;

    QString name() const override;
    // Its device went away, as a port that reports unplugging tells.
    bool failed() const override;
    void start() override;
    void stop() override;

    const int endpoint;
    MidiInputReceiver* const receiver;
    // Guarded by the system's lock.
    bool started = false;

private:
    VirtualMidiSystem* const system;
    const QString portName;
};

#endif // VIRTUALMIDIINPUTPORT_H
