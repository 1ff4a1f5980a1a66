#ifndef MIDIOUTPUTPORT_H
#define MIDIOUTPUTPORT_H

#include <QString>

#include <juce_audio_basics/juce_audio_basics.h>

// An open output port of the MIDI service. Destroying it closes the port.
class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;

    // The port's name as the MIDI service lists it.
    virtual QString name() const = 0;
    // Sends the message's bytes unchanged, in the order of the calls. It may return before they
    // have all gone out: the port keeps its own copy.
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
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

#endif // MIDIOUTPUTPORT_H
