#include "jucemidiservice.h"

#include "jucemidiinputport.h"
#include "jucemidioutputport.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace {

QString portName(const juce::MidiDeviceInfo& device)
{
    return QString::fromUtf8(device.name.toRawUTF8());
}

QStringList portNames(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    QStringList names;
    for (const juce::MidiDeviceInfo& device : devices) {
        names.append(portName(device));
    }
    return names;
}

} // namespace

QStringList JuceMidiService::inputPortNames()
{
    return portNames(juce::MidiInput::getAvailableDevices());
}

QStringList JuceMidiService::outputPortNames()
{
    return portNames(juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> JuceMidiService::openInputPort(int index, MidiInputReceiver* receiver)
{
    const juce::Array<juce::MidiDeviceInfo> devices = juce::MidiInput::getAvailableDevices();
    if (!juce::isPositiveAndBelow(index, devices.size())) {
        return nullptr;
    }
    const juce::MidiDeviceInfo& device = devices.getReference(index);
    return JuceMidiInputPort::open(device.identifier, portName(device), receiver);
}

std::unique_ptr<MidiOutputPort> JuceMidiService::openOutputPort(int index)
{
    const juce::Array<juce::MidiDeviceInfo> devices = juce::MidiOutput::getAvailableDevices();
    if (!juce::isPositiveAndBelow(index, devices.size())) {
        return nullptr;
    }
    const juce::MidiDeviceInfo& device = devices.getReference(index);
    std::unique_ptr<juce::MidiOutput> output = juce::MidiOutput::openDevice(device.identifier);
    if (!output) {
        return nullptr;
    }
    return std::make_unique<JuceMidiOutputPort>(std::move(output), portName(device));
}
