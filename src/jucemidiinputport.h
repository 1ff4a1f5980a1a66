#ifndef JUCEMIDIINPUTPORT_H
#define JUCEMIDIINPUTPORT_H

#include "midiinputport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

class MidiInputReceiver;

// A JUCE MIDI input opened through JuceMidiService; JUCE calls it on its MIDI thread and it
// hands each message on to the receiver as coming from this port while the port is started.
// JUCE's Linux inputs share one reader thread, which starts with the first started input and is
// told to exit when the last one stops; an input started before that thread has exited is never
// read. So the JUCE input itself, once started, keeps running: stopping the port only stops the
// delivery, and a closed port's input is kept until the next one closes, so the reader never
// loses its last input and a port opened again at once is read.
class JuceMidiInputPort final : public MidiInputPort
{
public:
    // Null when JUCE does not open the device.
    static std::unique_ptr<MidiInputPort> open(
        const juce::String &identifier, const QString &name, MidiInputReceiver *receiver);
    ~JuceMidiInputPort() override;

    QString name() const override;
    void start() override;
    void stop() override;

private:
    class Delivery;
    struct KeptInput;

    JuceMidiInputPort(const QString &name, MidiInputReceiver *receiver);

    const QString portName;
    std::unique_ptr<Delivery> delivery;
    // Declared after the delivery it calls, so that it closes, and its callbacks end, first.
    std::unique_ptr<juce::MidiInput> input;
    bool running = false;
};

#endif // JUCEMIDIINPUTPORT_H
