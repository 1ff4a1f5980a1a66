/*
 * A MIDI service for tests, kept in memory: two lists of named endpoints, each with an id from
 * nextEndpointId, plus raw pointers to the ports the program has opened, all guarded by one mutex.
 * An opened port holds the endpoint's id rather than its name, so removing a port and adding it
 * again gives a new id and leaves the old port dead. deliver() looks up the id and queues
 * deliverNow() on deliveryContext, which lives on deliveryThread; deliverNow() hands the message
 * to the started input ports on that endpoint while holding the lock. Outgoing messages are
 * recorded by port name in send(), and messageSent is emitted after the lock is released.
 */
#include "virtualmidisystem.h"

#include "midiinputreceiver.h"
#include "virtualmidiinputport.h"
#include "virtualmidioutputport.h"

#include <QMutexLocker>

#include <algorithm>

VirtualMidiSystem::VirtualMidiSystem(QObject* parent)
    : QObject(parent)
{
    deliveryThread.setObjectName(QStringLiteral("virtual MIDI delivery"));
    // Queued calls run on the thread that owns their context object, so this move is what puts
    // every deliverNow() on deliveryThread.
    deliveryContext.moveToThread(&deliveryThread);
    deliveryThread.start();
}

VirtualMidiSystem::~VirtualMidiSystem()
{
    // Waiting for the thread to stop keeps deliverNow() from running against the mutex and port
    // lists while they are being destroyed.
    deliveryThread.quit();
    deliveryThread.wait();
}

// Both overloads pick the list by direction and do no locking themselves; every caller shown
// already holds mutex.
QVector<VirtualMidiSystem::Endpoint>& VirtualMidiSystem::endpoints(Direction direction)
{
    return direction == Input ? inputEndpoints : outputEndpoints;
}

const QVector<VirtualMidiSystem::Endpoint>& VirtualMidiSystem::endpoints(Direction direction) const
{
    return direction == Input ? inputEndpoints : outputEndpoints;
}

// Returns the first match in list order. 0 means no match, which works because ids start at 1 and
// only grow.
int VirtualMidiSystem::endpointId(Direction direction, const QString& name) const
{
    for (const Endpoint& endpoint : endpoints(direction)) {
        if (endpoint.name == name) {
            return endpoint.id;
        }
    }
    return 0;
}

// Matches by id, not by name: a port opened before an unplug stays dead after a port of the same
// name is plugged in again.
bool VirtualMidiSystem::endpointExists(Direction direction, int id) const
{
    const QVector<Endpoint>& list = endpoints(direction);
    return std::any_of(list.cbegin(), list.cend(), [id](const Endpoint& endpoint) { return endpoint.id == id; });
}

bool VirtualMidiSystem::endpointListed(Direction direction, int endpoint) const
{
    QMutexLocker lock(&mutex);
    return endpointExists(direction, endpoint);
}

QStringList VirtualMidiSystem::names(Direction direction) const
{
    QStringList list;
    for (const Endpoint& endpoint : endpoints(direction)) {
        list.append(endpoint.name);
    }
    return list;
}

void VirtualMidiSystem::addPort(Direction direction, const QString& name)
{
    QMutexLocker lock(&mutex);
    // Ids come from one counter shared by both directions. For example, on a new system
    // plugIn("X") gives input id 1 and output id 2; after unplug("X") and a second plugIn("X"),
    // the ids are 3 and 4. Duplicate names are appended, not rejected.
    endpoints(direction).append(Endpoint { nextEndpointId++, name });
}

void VirtualMidiSystem::removePort(Direction direction, const QString& name)
{
    QMutexLocker lock(&mutex);
    QVector<Endpoint>& list = endpoints(direction);
    // Removes every endpoint of that name. Open ports on those endpoints stay in inputPorts and
    // outputPorts, and deliverNow() and send() skip them because their id is gone.
    list.erase(
        std::remove_if(list.begin(), list.end(), [&name](const Endpoint& endpoint) { return endpoint.name == name; }),
        list.end());
}

void VirtualMidiSystem::reorderPorts(Direction direction, const QStringList& order)
{
    QMutexLocker lock(&mutex);
    QVector<Endpoint>& list = endpoints(direction);
    // Each name is keyed by its index in order, and a name that is missing from order gets -1 and
    // sorts first. For example, [A,B,C] with order [C,A,B] gives the keys 1,2,0, so the result is
    // C,A,B. The stable sort keeps equal keys in their old order.
    std::stable_sort(list.begin(), list.end(), [&order](const Endpoint& left, const Endpoint& right) {
        return order.indexOf(left.name) < order.indexOf(right.name);
    });
}

void VirtualMidiSystem::plugIn(const QString& name)
{
    // Each call locks on its own, so another thread can see the input side before the output side.
    addPort(Input, name);
    addPort(Output, name);
}

void VirtualMidiSystem::unplug(const QString& name)
{
    removePort(Input, name);
    removePort(Output, name);
}

QList<QByteArray> VirtualMidiSystem::sentMessages(const QString& outputName) const
{
    QMutexLocker lock(&mutex);
    // value() returns an empty list for a name that was never sent to.
    return sent.value(outputName);
}

void VirtualMidiSystem::clearSentMessages()
{
    QMutexLocker lock(&mutex);
    sent.clear();
}

int VirtualMidiSystem::openPortCount(Direction direction, const QString& name) const
{
    QMutexLocker lock(&mutex);
    // A generic lambda so that one name test serves both port types.
    const auto named = [&name](const auto* port) { return port->name() == name; };
    if (direction == Input) {
        return int(std::count_if(inputPorts.cbegin(), inputPorts.cend(), named));
    }
    return int(std::count_if(outputPorts.cbegin(), outputPorts.cend(), named));
}

bool VirtualMidiSystem::deliver(const QString& inputName, const QByteArray& message, int pieceSize)
{
    int endpoint = 0;
    {
        QMutexLocker lock(&mutex);
        // The id is fixed now. If the port is removed before the queued call runs, deliverNow()
        // finds the id gone and drops the message.
        endpoint = endpointId(Input, inputName);
    }
    if (endpoint == 0) {
        return false;
    }
    // The message and piece size are captured by value, because the caller's buffer may be gone by
    // the time the delivery thread runs.
    QMetaObject::invokeMethod(
        &deliveryContext, [this, endpoint, message, pieceSize] { deliverNow(endpoint, message, pieceSize); },
        Qt::QueuedConnection);
    return true;
}

void VirtualMidiSystem::flushDeliveries()
{
    // The empty call runs only after every call queued before it, so returning means those
    // deliveries are done. A blocking queued call deadlocks if it is made from deliveryThread
    // itself.
    QMetaObject::invokeMethod(
        &deliveryContext, [] {}, Qt::BlockingQueuedConnection);
}

// On the delivery thread. The lock is held through the callbacks, so a port being closed on
// another thread waits until its last message has been handed over.
void VirtualMidiSystem::deliverNow(int endpoint, const QByteArray& message, int pieceSize)
{
    QMutexLocker lock(&mutex);
    if (!endpointExists(Input, endpoint)) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.constData());
    // 0xF0 is the SysEx status byte. Other messages, and any message when pieceSize is 0 or less,
    // are delivered whole only.
    const bool inPieces = pieceSize > 0 && message.startsWith('\xF0');
    for (VirtualMidiInputPort* port : qAsConst(inputPorts)) {
        if (port->endpoint != endpoint || !port->started) {
            continue;
        }
        // Each partial call gets a growing prefix from the first byte, not only the newest piece.
        // For example, with a 10-byte message and pieceSize 4, the prefixes are 4 and 8 bytes,
        // then the whole 10 follows. When pieceSize is at least the size, there are no partial
        // calls.
        for (int soFar = pieceSize; inPieces && soFar < message.size(); soFar += pieceSize) {
            port->receiver->handlePartialSysexMessage(port, bytes, soFar, 0.0);
        }
        port->receiver->handleIncomingMidiMessage(port, juce::MidiMessage(bytes, message.size(), 0.0));
    }
}

QStringList VirtualMidiSystem::inputPortNames()
{
    QMutexLocker lock(&mutex);
    return names(Input);
}

QStringList VirtualMidiSystem::outputPortNames()
{
    QMutexLocker lock(&mutex);
    return names(Output);
}

std::unique_ptr<MidiInputPort> VirtualMidiSystem::openInputPort(int index, MidiInputReceiver* receiver)
{
    QMutexLocker lock(&mutex);
    // The index refers to the current list order, so reorderPorts() changes which endpoint a given
    // index opens.
    if (index < 0 || index >= inputEndpoints.size()) {
        return nullptr;
    }
    const Endpoint& endpoint = inputEndpoints.at(index);
    auto port = std::make_unique<VirtualMidiInputPort>(this, endpoint.id, endpoint.name, receiver);
    // Only a raw pointer is kept here; it stays listed until closeInputPort() removes it.
    inputPorts.append(port.get());
    return port;
}

std::unique_ptr<MidiOutputPort> VirtualMidiSystem::openOutputPort(int index)
{
    QMutexLocker lock(&mutex);
    if (index < 0 || index >= outputEndpoints.size()) {
        return nullptr;
    }
    const Endpoint& endpoint = outputEndpoints.at(index);
    auto port = std::make_unique<VirtualMidiOutputPort>(this, endpoint.id, endpoint.name);
    outputPorts.append(port.get());
    return port;
}

void VirtualMidiSystem::setStarted(VirtualMidiInputPort* port, bool started)
{
    QMutexLocker lock(&mutex);
    // Taking the lock means a stop cannot land in the middle of a delivery that deliverNow() is
    // already making to this port.
    port->started = started;
}

void VirtualMidiSystem::closeInputPort(VirtualMidiInputPort* port)
{
    QMutexLocker lock(&mutex);
    // This waits on the lock deliverNow() holds through its callbacks, so once it returns, no
    // callback to this port is still running.
    inputPorts.removeOne(port);
}

void VirtualMidiSystem::closeOutputPort(VirtualMidiOutputPort* port)
{
    QMutexLocker lock(&mutex);
    outputPorts.removeOne(port);
}

// A message to a port that has gone away goes nowhere, as on a real system.
void VirtualMidiSystem::send(VirtualMidiOutputPort* port, const QByteArray& message)
{
    {
        QMutexLocker lock(&mutex);
        if (!endpointExists(Output, port->endpoint)) {
            return;
        }
        // A name that has been plugged in again keeps adding to the same recorded list.
        sent[port->name()].append(message);
    }
    // Emitted outside the lock because QMutex is not recursive: a directly connected slot that
    // calls sentMessages() would otherwise deadlock.
    Q_EMIT messageSent(port->name(), message);
}
