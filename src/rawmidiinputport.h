#ifndef RAWMIDIINPUTPORT_H
#define RAWMIDIINPUTPORT_H

#include "midiinputport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <atomic>
#include <memory>
#include <thread>

class MidiInputReceiver;
class RawMidiStream;

// An input port that reads a raw MIDI device on a thread of its own while it is started. The
// device gives a byte stream in pieces of any size; each complete message (a SysEx message from
// F0 to F7) reaches the receiver whole, real-time bytes at once.
class RawMidiInputPort final : public MidiInputPort
{
public:
    RawMidiInputPort(std::unique_ptr<RawMidiStream> device, const QString &name, MidiInputReceiver *receiver);
    ~RawMidiInputPort() override;

    QString name() const override;
    void start() override;
    // Returns once the reader has stopped: nothing reaches the receiver after it.
    void stop() override;
    // True once a read failed: the reader has ended.
    bool failed() const override;
    // True once the failed read was the device's absence (-ENODEV).
    bool deviceGone() const override;

private:
    void readUntilStopped();

    const QString portName;
    const std::unique_ptr<RawMidiStream> device;
    MidiInputReceiver *const receiver;
    juce::MidiDataConcatenator assembler {256};
    std::atomic<bool> stopping {false};
    std::atomic<bool> hasFailed {false};
    // Set before hasFailed: whoever sees the failure sees its cause too.
    std::atomic<bool> deviceWent {false};
    std::thread reader;
};

#endif // RAWMIDIINPUTPORT_H
