#ifndef MIDIINPUTRECEIVER_H
#define MIDIINPUTRECEIVER_H

#include <juce_audio_basics/juce_audio_basics.h>

class MidiInputPort;

// Where an open input port delivers what arrives. Both calls come on a thread of the MIDI
// service, never on the GUI thread.
class MidiInputReceiver {
public:
    virtual ~MidiInputReceiver() = default;

    // One complete message; a SysEx message arrives whole, from F0 to F7.
    virtual void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) = 0;
    // A piece of a SysEx message still arriving (numBytesSoFar bytes from its F0); the whole
    // message follows through handleIncomingMidiMessage.
    virtual void handlePartialSysexMessage(
        MidiInputPort* source, const unsigned char* messageData, int numBytesSoFar, double timestamp)
        = 0;
};

#endif // MIDIINPUTRECEIVER_H
