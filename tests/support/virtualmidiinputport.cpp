/*
 * An input port that keeps only its endpoint, receiver and name and hands starting, stopping,
 * closing and the unplug check to VirtualMidiSystem, which must outlive the port.
 */
#include "virtualmidiinputport.h"

#include "virtualmidisystem.h"

VirtualMidiInputPort::VirtualMidiInputPort(
    VirtualMidiSystem* system, int endpoint, const QString& name, MidiInputReceiver* receiver)
    : endpoint(endpoint)
    , receiver(receiver)
    , system(system)
    , portName(name)
{
}

VirtualMidiInputPort::~VirtualMidiInputPort()
{
    // Unregisters the port from the system, so the system must still exist here.
    system->closeInputPort(this);
}

QString VirtualMidiInputPort::name() const
{
    return portName;
}

bool VirtualMidiInputPort::failed() const
{
    // Failed as soon as the system no longer lists its endpoint as an input.
    return !system->endpointListed(VirtualMidiSystem::Input, endpoint);
}

void VirtualMidiInputPort::start()
{
    system->setStarted(this, true);
}

void VirtualMidiInputPort::stop()
{
    system->setStarted(this, false);
}
