#include "midimanager.h"

#include "midiservice.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int pollIntervalMs = 500;
constexpr int firstReopenWaitMs = 1000;
constexpr int longestReopenWaitMs = 8000;
// A port that has stayed open this long since its reopen works again: its next failure starts
// a new run of failures.
constexpr int workingAgainAfterMs = longestReopenWaitMs;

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

// Closes the open ports whose names are no longer listed, and those that failed. True when it
// closed any whose device went (perhaps to come back at once under the same name); the names of
// those that failed with their device still there go to failing instead.
template <typename Port, typename Remove>
bool dropGonePorts(juce::OwnedArray<Port>& ports, QMap<QString, int>& index, const QStringList& listed,
    const char* direction, QStringList& failing, Remove remove)
{
    bool dropped = false;
    const QStringList openNames = index.keys();
    for (const QString& name : openNames) {
        const bool isListed = listed.contains(name);
        const Port* port = ports[index.value(name)];
        const bool failed = port->failed();
        if (isListed && failed && !port->deviceGone()) {
            remove(name, false);
            failing.append(name);
            continue;
        }
        if (isListed && failed) {
            qDebug().noquote()
                << QStringLiteral("____%1 \"%2\" failed: it is closed, to be opened again.").arg(direction, name);
        }
        if (!isListed || failed) {
            remove(name, !isListed);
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
    QStringList failing;
    inputPortDropped |= dropGonePorts(openInputs, inputIndex, names, "Input", failing,
        [this](const QString& name, bool) { removePort(openInputs, inputIndex, name); });
    inputPortDropped |= followFailedPorts(Direction::Input, names, failing);
    return names;
}

QStringList MidiManager::getOutputDevices()
{
    const QStringList names = service->outputPortNames();
    QStringList failing;
    outputPortDropped |= dropGonePorts(openOutputs, outputIndex, names, "Output", failing,
        [this](const QString& name, bool unlisted) { removeOutput(name, unlisted); });
    outputPortDropped |= followFailedPorts(Direction::Output, names, failing);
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
    outputOpenings.insert(name, ++lastOutputOpening);
    return true;
}

quint64 MidiManager::outputOpening(const QString& name) const
{
    return isOutputOpen(name) ? outputOpenings.value(name) : 0;
}

bool MidiManager::isInputOpen(const QString& name) const
{
    return inputIndex.contains(name);
}

bool MidiManager::isOutputOpen(const QString& name) const
{
    return outputIndex.contains(name);
}

bool MidiManager::holdsInput(const QString& name) const
{
    return isInputOpen(name) || failingInputs.value(name).reopenId != 0;
}

bool MidiManager::holdsOutput(const QString& name) const
{
    return isOutputOpen(name) || failingOutputs.value(name).reopenId != 0;
}

int MidiManager::reopenWaitMs(int failuresInARow)
{
    if (failuresInARow <= 1) {
        return 0;
    }
    const int doublings = std::min(failuresInARow - 2, 3);
    return std::min(firstReopenWaitMs << doublings, longestReopenWaitMs);
}

QMap<QString, MidiManager::FailingPort>& MidiManager::failingPorts(Direction direction)
{
    return direction == Direction::Input ? failingInputs : failingOutputs;
}

void MidiManager::reopenLater(Direction direction, const QString& name)
{
    FailingPort& port = failingPorts(direction)[name];
    const bool soonAfterReopen = port.sinceReopen.isValid() && !port.sinceReopen.hasExpired(workingAgainAfterMs);
    port.failures = soonAfterReopen ? port.failures + 1 : 1;
    if (port.failures == 1) {
        qDebug().noquote() << QStringLiteral("____%1 \"%2\" failed, its device still there: it is opened again at "
                                             "once, then after waits of up to %3 s while it keeps failing.")
                                  .arg(direction == Direction::Input ? "Input" : "Output", name)
                                  .arg(longestReopenWaitMs / 1000);
    }
    const quint64 reopenId = ++lastReopenId;
    port.reopenId = reopenId;
    // On the GUI thread, as every open: the port lists and ports are touched nowhere else.
    QTimer::singleShot(reopenWaitMs(port.failures), Qt::PreciseTimer, this,
        [this, direction, name, reopenId] { reopenFailedPort(direction, name, reopenId); });
}

bool MidiManager::followFailedPorts(Direction direction, const QStringList& listed, const QStringList& justFailed)
{
    for (const QString& name : justFailed) {
        reopenLater(direction, name);
    }
    bool wasToReopen = false;
    QMap<QString, FailingPort>& failing = failingPorts(direction);
    for (auto port = failing.begin(); port != failing.end();) {
        if (listed.contains(port.key())) {
            ++port;
        } else {
            wasToReopen |= port.value().reopenId != 0;
            port = failing.erase(port);
        }
    }
    return wasToReopen;
}

void MidiManager::reopenFailedPort(Direction direction, const QString& name, quint64 reopenId)
{
    const bool isInput = direction == Direction::Input;
    // The list read forgets the reopen if the device went meanwhile.
    if (isInput) {
        getInputDevices();
    } else {
        getOutputDevices();
    }
    QMap<QString, FailingPort>& failing = failingPorts(direction);
    if (failing.value(name).reopenId != reopenId) {
        return;
    }
    // Opening closes any port of the name first, which ends its run: the run is kept aside.
    FailingPort run = failing.take(name);
    const bool opened = isInput ? openInputDevice(name) : openOutputDevice(name);
    run.reopenId = 0;
    run.sinceReopen.start();
    failing.insert(name, run);
    if (!opened) {
        reopenLater(direction, name);
    }
}

MidiManager::OutputTrack MidiManager::trackOutput(quint64 opening) const
{
    for (auto open = outputIndex.constBegin(); open != outputIndex.constEnd(); ++open) {
        if (outputOpenings.value(open.key()) == opening) {
            const MidiOutputPort* port = openOutputs[open.value()];
            // The flags before the count: a port that fails counts last, then sets them, so a
            // failure seen here comes with its final count.
            const bool working = !port->failed();
            const bool deviceGone = port->deviceGone();
            return { port->delivery(), working, deviceGone };
        }
    }
    for (const ClosedOutput& closed : closedOutputs) {
        if (closed.opening == opening) {
            return closed.track;
        }
    }
    return {};
}

void MidiManager::removeOutput(const QString& name, bool deviceGone)
{
    const MidiOutputPort* port = openOutputs[outputIndex.value(name)];
    // What the port last told stays known: a send it carried is judged by it after the close.
    // The flag before the count, as in trackOutput.
    const bool gone = deviceGone || port->deviceGone();
    const OutputTrack last { port->delivery(), false, gone };
    closedOutputs.insert(name, { outputOpenings.value(name), last });
    removePort(openOutputs, outputIndex, name);
}

std::optional<MidiOutputPort::Delivery> MidiManager::dropUnsentOutput(const QString& name)
{
    const auto found = outputIndex.constFind(name);
    if (found == outputIndex.constEnd()) {
        return std::nullopt;
    }
    return openOutputs[found.value()]->dropUnsent();
}

MidiManager::OutputForSending MidiManager::openOutputForSending(const QString& name)
{
    // The list read closes a port that failed since, and sets its reopen.
    const bool listed = getOutputDevices().contains(name);
    const quint64 reopenId = failingOutputs.value(name).reopenId;
    if (reopenId != 0) {
        reopenFailedPort(Direction::Output, name, reopenId);
    }
    if (isOutputOpen(name)) {
        return OutputForSending::Open;
    }
    return listed ? OutputForSending::DoesNotOpen : OutputForSending::NotListed;
}

bool MidiManager::closeInputDevice(QString name)
{
    failingInputs.remove(name);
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
    failingOutputs.remove(name);
    if (!outputIndex.contains(name)) {
        return false;
    }
    removeOutput(name, false);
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
