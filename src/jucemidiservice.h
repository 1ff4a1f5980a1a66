#ifndef JUCEMIDISERVICE_H
#define JUCEMIDISERVICE_H

#include "midiservice.h"

// The MIDI service through JUCE: CoreMIDI on macOS, the ALSA sequencer on Linux. Without a
// MIDI driver (no /dev/snd/seq) JUCE logs an ALSA error on every list read and lists nothing.
class JuceMidiService : public MidiService {
public:
    QStringList inputPortNames() override;
    QStringList outputPortNames() override;
    std::unique_ptr<MidiInputPort> openInputPort(int index, MidiInputReceiver* receiver) override;
    std::unique_ptr<MidiOutputPort> openOutputPort(int index) override;
};

#endif // JUCEMIDISERVICE_H
