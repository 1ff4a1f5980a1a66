/*
 * Wraps an opened JUCE MIDI output as a MidiOutputPort: messages go straight to it, and the name
 * is the one given at construction.
 */
#include "jucemidioutputport.h"

JuceMidiOutputPort::JuceMidiOutputPort(std::unique_ptr<juce::MidiOutput> output, const QString& name)
    : portName(name)
    , output(std::move(output))
{
}

QString JuceMidiOutputPort::name() const
{
    return portName;
}

void JuceMidiOutputPort::sendMessageNow(const juce::MidiMessage& message)
{
    output->sendMessageNow(message);
}
