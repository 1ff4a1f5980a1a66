/*
 * An output port that keeps only its endpoint and name and passes sending, closing and the unplug
 * check to VirtualMidiSystem, which must outlive the port.
 */
#include "virtualmidioutputport.h"

#include "virtualmidisystem.h"

VirtualMidiOutputPort::VirtualMidiOutputPort(VirtualMidiSystem* system, int endpoint, const QString& name)
    : endpoint(endpoint)
    , system(system)
    , portName(name)
{
}

VirtualMidiOutputPort::~VirtualMidiOutputPort()
{
    system->closeOutputPort(this);
}

QString VirtualMidiOutputPort::name() const
{
    return portName;
}

bool VirtualMidiOutputPort::failed() const
{
    // Failed as soon as the system no longer lists its endpoint as an output.
    return !system->endpointListed(VirtualMidiSystem::Output, endpoint);
}

void VirtualMidiOutputPort::sendMessageNow(const juce::MidiMessage& message)
{
    // The message's raw bytes are copied into a QByteArray and passed to the system along with
    // this port.
    system->send(this, QByteArray(reinterpret_cast<const char*>(message.getRawData()), message.getRawDataSize()));
}
