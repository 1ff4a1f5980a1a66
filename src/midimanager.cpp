#include "midimanager.h"

#include "midiservice.h"

#include <QDebug>

#include <utility>

namespace {

constexpr int pollIntervalMs = 500;

// Removes the named port (deleting it closes it) and moves every later position down by one,
// so each other name keeps pointing at its own port.
template <typename Port> void removePort(juce::OwnedArray<Port>& ports, QMap<QString, int>& index, const QString& name)
{
    const int position = index.take(name);
    ports.remove(position);
    for (auto entry = index.begin(); entry != index.end(); ++entry) {
        if (entry.value() > position) {
            --entry.value();
        }
    }
}

// Closes the open ports whose names are no longer listed, and those that failed (their device
// went, perhaps to come back at once under the same name). True when it closed any.
template <typename Port>
bool dropGonePorts(
    juce::OwnedArray<Port>& ports, QMap<QString, int>& index, const QStringList& listed, const char* direction)
{
    bool dropped = false;
    const QStringList openNames = index.keys();
    for (const QString& name : openNames) {
        const bool isListed = listed.contains(name);
        const bool failed = ports[index.value(name)]->failed();
        if (isListed && failed) {
            qDebug().noquote()
                << QStringLiteral("____%1 \"%2\" failed: it is closed, to be opened again.").arg(direction, name);
        }
        if (!isListed || failed) {
            removePort(ports, index, name);
            dropped = true;
        }
    }
    return dropped;
}

template <typename Port>
Port* keepPort(
    juce::OwnedArray<Port>& ports, QMap<QString, int>& index, const QString& name, std::unique_ptr<Port> port)
{
    index.insert(name, ports.size());
    return ports.add(port.release());
}

} // namespace

MidiManager::MidiManager(QObject* parent)
    : QObject(parent)
    , service(MidiService::system())
{
    qRegisterMetaType<juce::MidiMessage>("MidiMessage");
    connect(&pollTimer, SIGNAL(timeout()), this, SLOT(slot_PollDevices()));
    pollTimer.start(pollIntervalMs);
}

QStringList MidiManager::getInputDevices()
{
    const QStringList names = service->inputPortNames();
    inputPortDropped |= dropGonePorts(openInputs, inputIndex, names, "Input");
    return names;
}

QStringList MidiManager::getOutputDevices()
{
    const QStringList names = service->outputPortNames();
    outputPortDropped |= dropGonePorts(openOutputs, outputIndex, names, "Output");
    return names;
}

bool MidiManager::openInputDevice(QString name)
{
    const int position = getInputDevices().indexOf(name);
    if (position < 0) {
        return false;
    }
    closeInputDevice(name);
    std::unique_ptr<MidiInputPort> port = service->openInputPort(position, this);
    if (!port) {
        return false;
    }
    keepPort(openInputs, inputIndex, name, std::move(port))->start();
    return true;
}

bool MidiManager::openOutputDevice(QString name)
{
    const int position = getOutputDevices().indexOf(name);
    if (position < 0) {
        return false;
    }
    closeOutputDevice(name);
    std::unique_ptr<MidiOutputPort> port = service->openOutputPort(position);
    if (!port) {
        return false;
    }
    keepPort(openOutputs, outputIndex, name, std::move(port));
    return true;
}

bool MidiManager::isInputOpen(const QString& name) const
{
    return inputIndex.contains(name);
}

bool MidiManager::isOutputOpen(const QString& name) const
{
    return outputIndex.contains(name);
}

std::optional<MidiOutputPort::Delivery> MidiManager::outputDelivery(const QString& name) const
{
    const auto found = outputIndex.constFind(name);
    if (found == outputIndex.constEnd() || openOutputs[found.value()]->failed()) {
        return std::nullopt;
    }
    return openOutputs[found.value()]->delivery();
}

bool MidiManager::closeInputDevice(QString name)
{
    const auto found = inputIndex.constFind(name);
    if (found == inputIndex.constEnd()) {
        return false;
    }
    openInputs[found.value()]->stop();
    removePort(openInputs, inputIndex, name);
    return true;
}

bool MidiManager::closeOutputDevice(QString name)
{
    if (!outputIndex.contains(name)) {
        return false;
    }
    removePort(openOutputs, outputIndex, name);
    return true;
}

MidiOutputPort* MidiManager::sendingPort(
    const QString& name, const char* failure, const char* notFound, std::optional<int> size) const
{
    const auto found = outputIndex.constFind(name);
    if (found == outputIndex.constEnd()) {
        QDebug line = qDebug();
        line << failure << name << notFound;
        if (size) {
            line << "size:" << *size;
        }
        return nullptr;
    }
    if (found.value() >= openOutputs.size()) {
        qDebug() << failure << name << "-- index out of range.";
        return nullptr;
    }
    return openOutputs[found.value()];
}

void MidiManager::outputSysEx(QString name, unsigned char* data, int len)
{
    const char* failure = "____ERROR: Cannot send sysex to";
    // JUCE cannot make a message of no bytes.
    if (len <= 0) {
        qDebug() << failure << name << "-- nothing to send."
                 << "size:" << len;
    } else if (MidiOutputPort* port = sendingPort(name, failure, "-- not found in output array lookup.", len)) {
        port->sendMessageNow(juce::MidiMessage(data, len, 0.0));
    }
    getInputDevices();
    getOutputDevices();
}

void MidiManager::outputCC(QString name, int channel, int controller, int value)
{
    if (MidiOutputPort* port
        = sendingPort(name, "____ERROR: Cannot send CC to", "-- not found in output array lookup.")) {
        port->sendMessageNow(juce::MidiMessage::controllerEvent(channel, controller, value));
    }
}

void MidiManager::outputNoteOn(QString name, int channel, int note, int velocity)
{
    if (MidiOutputPort* port
        = sendingPort(name, "____ERROR: Cannot send Note On to", "-- not found in output array lookup.")) {
        port->sendMessageNow(juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(velocity)));
    }
}

void MidiManager::outputNoteOff(QString name, int channel, int note, int velocity)
{
    if (MidiOutputPort* port
        = sendingPort(name, "____ERROR: Cannot send Note Off to", "-- not found output array lookup.")) {
        port->sendMessageNow(juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(velocity)));
    }
}

void MidiManager::outputProgramChange(QString name, int channel, int program)
{
    if (MidiOutputPort* port
        = sendingPort(name, "____ERROR: Cannot send Program Change to", "-- not found output array lookup.")) {
        port->sendMessageNow(juce::MidiMessage::programChange(channel, program));
    }
}

void MidiManager::handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message)
{
    Q_EMIT signal_ReceiveMidiInput(source->name(), message);
}

void MidiManager::handlePartialSysexMessage(MidiInputPort*, const unsigned char*, int, double)
{
}

void MidiManager::slot_PollDevices()
{
    const QStringList inputs = getInputDevices();
    const QStringList outputs = getOutputDevices();
    // An open port closed since the last report is a change too, even where the names are
    // listed as before again: its device went (and came back), so it is to be opened again.
    const bool inputDropped = std::exchange(inputPortDropped, false);
    const bool outputDropped = std::exchange(outputPortDropped, false);
    if (inputs != inputNames || inputDropped) {
        inputNames = inputs;
        Q_EMIT signal_MidiInputsChanged();
    }
    if (outputs != outputNames || outputDropped) {
        outputNames = outputs;
        Q_EMIT signal_MidiOutputsChanged();
    }
}
