#ifndef VIRTUALMIDIOUTPUTPORT_H
#define VIRTUALMIDIOUTPUTPORT_H

#include "midioutputport.h"

class VirtualMidiSystem;

// An output port of the virtual MIDI system, opened on one of its ports (endpoint).
class VirtualMidiOutputPort final : public MidiOutputPort {
public:
    VirtualMidiOutputPort(VirtualMidiSystem* system, int endpoint, const QString& name);
    ~VirtualMidiOutputPort() override;

    QString name() const override;
    // Its device went away, as a port that reports unplugging tells.
    bool failed() const override;
    void sendMessageNow(const juce::MidiMessage& message) override;

    const int endpoint;

private:
    VirtualMidiSystem* const system;
    const QString portName;
};

#endif // VIRTUALMIDIOUTPUTPORT_H
