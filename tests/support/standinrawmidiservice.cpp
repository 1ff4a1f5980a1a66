#include "standinrawmidiservice.h"

#include "rawmidiinputport.h"
#include "rawmidioutputport.h"

const QString StandInRawMidiService::devicePort = QStringLiteral("Vantelo Port 1");

void StandInRawMidiService::setPortNames(const QStringList &names)
{
    this->names = names;
}

QStringList StandInRawMidiService::inputPortNames()
{
    return names;
}

QStringList StandInRawMidiService::outputPortNames()
{
    return names;
}

std::unique_ptr<MidiInputPort> StandInRawMidiService::openInputPort(int index, MidiInputReceiver *receiver)
{
    if (names.value(index) != devicePort) {
        return nullptr;
    }
    // The port takes the new stream while the device keeps the shared state, so a test can inspect
    // the device after the port is gone.
    return std::make_unique<RawMidiInputPort>(device.open(RawMidiDirection::Input), devicePort, receiver);
}

std::unique_ptr<MidiOutputPort> StandInRawMidiService::openOutputPort(int index)
{
    // refuseOpens applies only to outputs; inputs still open.
    if (names.value(index) != devicePort || refuseOpens) {
        return nullptr;
    }
    return std::make_unique<RawMidiOutputPort>(device.open(RawMidiDirection::Output), devicePort);
}
