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
    // Sends the message's bytes at once, unchanged.
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
};

#endif // MIDIOUTPUTPORT_H
