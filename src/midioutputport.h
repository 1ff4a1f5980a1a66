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
};

#endif // MIDIOUTPUTPORT_H
