#include "jucemidiinputport.h"

#include "midiinputreceiver.h"

std::unique_ptr<MidiInputPort> JuceMidiInputPort::open(
    const juce::String& identifier, const QString& name, MidiInputReceiver* receiver)
{
    std::unique_ptr<JuceMidiInputPort> port(new JuceMidiInputPort(name, receiver));
    port->input = juce::MidiInput::openDevice(identifier, port.get());
    if (!port->input) {
        return nullptr;
    }
    return port;
}

JuceMidiInputPort::JuceMidiInputPort(const QString& name, MidiInputReceiver* receiver)
    : portName(name)
    , receiver(receiver)
{
}

QString JuceMidiInputPort::name() const
{
    return portName;
}

void JuceMidiInputPort::start()
{
    input->start();
}

void JuceMidiInputPort::stop()
{
    input->stop();
}

void JuceMidiInputPort::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    receiver->handleIncomingMidiMessage(this, message);
}

void JuceMidiInputPort::handlePartialSysexMessage(
    juce::MidiInput*, const juce::uint8* messageData, int numBytesSoFar, double timestamp)
{
    receiver->handlePartialSysexMessage(this, messageData, numBytesSoFar, timestamp);
}
