/*
 * Declares the port that owns an already opened JUCE MIDI output. Both members are const, so its
 * name and device stay fixed for the port's whole life.
 */
#ifndef JUCEMIDIOUTPUTPORT_H
#define JUCEMIDIOUTPUTPORT_H

#include "midioutputport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// A JUCE MIDI output opened through JuceMidiService.
class JuceMidiOutputPort final : public MidiOutputPort {
public:
    JuceMidiOutputPort(std::unique_ptr<juce::MidiOutput> output, const QString& name);

    QString name() const override;
    void sendMessageNow(const juce::MidiMessage& message) override;

private:
    const QString portName;
    // Owned outright: destroying the port releases the JUCE output with it.
    const std::unique_ptr<juce::MidiOutput> output;
};

#endif // JUCEMIDIOUTPUTPORT_H
