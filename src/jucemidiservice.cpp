/*
 * Lists and opens MIDI ports through JUCE's device lists. On Linux it first tries the raw device
 * behind a port, and uses JUCE's own opening only when there is none or it does not open. The name
 * lists and the open calls each fetch the device list afresh. An index is therefore taken against
 * the list as it stands at the moment of the open call, and a port that appears or vanishes after
 * the names were read shifts it. Outputs that end up opened through JUCE are logged once per name,
 * through the set the service keeps.
 */
#include "jucemidiservice.h"

#include "jucemidiinputport.h"
#include "jucemidioutputport.h"
#include "rawmidiinputport.h"
#include "rawmidioutputport.h"
#include "rawmidistream.h"

#ifdef __linux__
#include "alsamidi.h"
#endif

#include <QDebug>

#include <juce_audio_devices/juce_audio_devices.h>

namespace {

QString portName(const juce::MidiDeviceInfo &device)
{
    // Converted through UTF-8 so that a device name with non-ASCII characters reaches the QString
    // intact.
    return QString::fromUtf8(device.name.toRawUTF8());
}

// Keeps JUCE's device order, so a name's position in the list is the index the open calls expect.
QStringList portNames(const juce::Array<juce::MidiDeviceInfo> &devices)
{
    QStringList names;
    for (const juce::MidiDeviceInfo &device : devices) {
        names.append(portName(device));
    }
    return names;
}

// The raw MIDI device behind a listed port, opened; null for a port without one (a software
// port) and for one whose device does not open, so that the port goes through JUCE instead.
// Only one of the two is ever opened for a port: a device held by the sequencer does not open raw.
std::unique_ptr<RawMidiStream> openRawDevice(const juce::MidiDeviceInfo &device, RawMidiDirection direction)
{
#ifdef __linux__
    const QString address
        = AlsaMidi::rawMidiAddressFor(QString::fromUtf8(device.identifier.toRawUTF8()), portName(device), direction);
    if (address.isEmpty()) {
        return nullptr;
    }
    QString failure;
    std::unique_ptr<RawMidiStream> stream = AlsaMidi::openRawMidi(address, direction, &failure);
    if (!stream) {
        qDebug() << "Cannot open the raw MIDI device" << address << "of" << portName(device) << "--"
                 << qPrintable(failure);
    }
    return stream;
#else
    // Off Linux there is no raw route, so every port opens through JUCE.
    Q_UNUSED(device);
    Q_UNUSED(direction);
    return nullptr;
#endif
}

} // namespace

JuceMidiService::JuceMidiService()
{
#ifdef __linux__
    // Done in the constructor so that it is in place before any port is listed or opened.
    AlsaMidi::routeLibraryErrorsToLog();
#endif
}

QStringList JuceMidiService::inputPortNames()
{
    return portNames(juce::MidiInput::getAvailableDevices());
}

QStringList JuceMidiService::outputPortNames()
{
    return portNames(juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> JuceMidiService::openInputPort(int index, MidiInputReceiver *receiver)
{
    const juce::Array<juce::MidiDeviceInfo> devices = juce::MidiInput::getAvailableDevices();
    // Rejects negative indices and any at or past the count: with three devices, index 3 returns
    // null.
    if (!juce::isPositiveAndBelow(index, devices.size())) {
        return nullptr;
    }
    // A reference into the local array, valid only while this call runs.
    const juce::MidiDeviceInfo &device = devices.getReference(index);
    // The raw device is tried first; on null the port falls through to JUCE.
    if (std::unique_ptr<RawMidiStream> raw = openRawDevice(device, RawMidiDirection::Input)) {
        return std::make_unique<RawMidiInputPort>(std::move(raw), portName(device), receiver);
    }
    return JuceMidiInputPort::open(device.identifier, portName(device), receiver);
}

std::unique_ptr<MidiOutputPort> JuceMidiService::openOutputPort(int index)
{
    const juce::Array<juce::MidiDeviceInfo> devices = juce::MidiOutput::getAvailableDevices();
    if (!juce::isPositiveAndBelow(index, devices.size())) {
        return nullptr;
    }
    const juce::MidiDeviceInfo &device = devices.getReference(index);
    if (std::unique_ptr<RawMidiStream> raw = openRawDevice(device, RawMidiDirection::Output)) {
        return std::make_unique<RawMidiOutputPort>(std::move(raw), portName(device));
    }
    std::unique_ptr<juce::MidiOutput> output = juce::MidiOutput::openDevice(device.identifier);
    // A JUCE open that fails gives null, just as an out-of-range index does.
    if (!output) {
        return nullptr;
    }
    // Only ports that reach JUCE are warned of; a raw-opened output returns earlier.
    warnOfSequencerOutput(portName(device));
    return std::make_unique<JuceMidiOutputPort>(std::move(output), portName(device));
}

void JuceMidiService::warnOfSequencerOutput(const QString &name)
{
    // Each name is logged at most once per service object, so reopening a port under the same name
    // stays silent.
    if (sequencerOutputsWarned.contains(name)) {
        return;
    }
    sequencerOutputsWarned.insert(name);
    qDebug() << "Output" << name
             << "goes through the ALSA sequencer: a message over 4096 bytes may arrive cut on that port.";
}
