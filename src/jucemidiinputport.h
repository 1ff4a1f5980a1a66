#ifndef JUCEMIDIINPUTPORT_H
#define JUCEMIDIINPUTPORT_H

#include "midiinputport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

class MidiInputReceiver;

// A JUCE MIDI input opened through JuceMidiService; JUCE calls it on its MIDI thread and it
// hands each message on to the receiver as coming from this port.
class JuceMidiInputPort final : public MidiInputPort, private juce::MidiInputCallback {
public:
    // Null when JUCE does not open the device.
    static std::unique_ptr<MidiInputPort> open(
        const juce::String& identifier, const QString& name, MidiInputReceiver* receiver);

    QString name() const override;
    void start() override;
    void stop() override;

private:
    JuceMidiInputPort(const QString& name, MidiInputReceiver* receiver);

    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(
        juce::MidiInput* source, const juce::uint8* messageData, int numBytesSoFar, double timestamp) override;

    const QString portName;
    MidiInputReceiver* const receiver;
    // Declared last so that it closes, and its callbacks end, before the rest goes.
    std::unique_ptr<juce::MidiInput> input;
};

#endif // JUCEMIDIINPUTPORT_H
