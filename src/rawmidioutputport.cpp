#include "rawmidioutputport.h"

#include "rawmidistream.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <numeric>

RawMidiOutputPort::RawMidiOutputPort(std::unique_ptr<RawMidiStream> device, const QString &name)
    : portName(name)
    , device(std::move(device))
    , writer([this] { writeQueue(); })
{
}

RawMidiOutputPort::~RawMidiOutputPort()
{
    std::unique_lock<std::mutex> guard(lock);
    closing = true;
    queueChanged.notify_all();
    abandoned = !queueChanged.wait_for(guard, closingGrace, [this] { return writerDone; });
    queueChanged.notify_all();
    guard.unlock();
    writer.join();

    // Closing the device would wait up to 10 s for it to send on what its buffer holds.
    guard.lock();
    if (const qsizetype unsent = discardUnsent(guard)) {
        logDropped("____ERROR: Closing", unsent);
    }
}

QString RawMidiOutputPort::name() const
{
    return portName;
}

bool RawMidiOutputPort::failed() const
{
    return hasFailed;
}

bool RawMidiOutputPort::deviceGone() const
{
    return deviceWent;
}

std::optional<MidiOutputPort::Delivery> RawMidiOutputPort::delivery() const
{
    return Delivery {bytesGiven, bytesDelivered};
}

std::optional<MidiOutputPort::Delivery> RawMidiOutputPort::dropUnsent()
{
    std::unique_lock<std::mutex> guard(lock);
    dropAsked = true;
    queueChanged.notify_all();
    if (!queueChanged.wait_for(guard, dropWait, [this] { return !dropAsked; })) {
        qDebug() << "____ERROR: Cannot drop what is not yet sent to" << portName << "-- its writer does not answer.";
        dropAsked = false;
        return delivery();
    }
    return deliveryAtDrop;
}

void RawMidiOutputPort::sendMessageNow(const juce::MidiMessage &message)
{
    // A copy: the caller's message is gone once the call returns, while its bytes may still drain.
    QByteArray bytes(reinterpret_cast<const char *>(message.getRawData()), message.getRawDataSize());
    std::lock_guard<std::mutex> guard(lock);
    bytesGiven += bytes.size();
    queue.push_back(std::move(bytes));
    queueChanged.notify_all();
}

void RawMidiOutputPort::writeQueue()
{
    QByteArray message;
    while (takeNextMessage(message)) {
        writeMessage(message);
    }
    letDeviceDrain();
    std::lock_guard<std::mutex> guard(lock);
    writerDone = true;
    queueChanged.notify_all();
}

bool RawMidiOutputPort::takeNextMessage(QByteArray &message)
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (dropAsked) {
            dropAsAsked(guard);
        }
        if (abandoned || (queue.empty() && closing)) {
            return false;
        }
        if (!queue.empty()) {
            message = queue.front();
            queue.pop_front();
            inFlight = message.size();
            return true;
        }
        const bool woken
            = queueChanged.wait_for(guard, lookInterval(), [this] { return !queue.empty() || closing || dropAsked; });
        if (!woken && !hasFailed) {
            guard.unlock();
            heldByDevice();
            guard.lock();
        }
    }
}

void RawMidiOutputPort::writeMessage(const QByteArray &message)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(message.constData());
    qsizetype sent = 0;
    while (sent < message.size()) {
        const long taken = device->write(bytes + sent, static_cast<std::size_t>(message.size() - sent));
        if (taken < 0 && taken != -EAGAIN) {
            failWrite(taken, sent, message.size());
            return;
        }
        if (taken > 0) {
            sent += taken;
            bytesWritten += taken;
        }
        if (!recordProgress(message.size() - sent)) {
            return;
        }
        if (taken <= 0) {
            // The device's buffer is full: its back-pressure sets the pace.
            heldByDevice();
            device->wait(RawMidiStream::waitSliceMs);
        }
    }
}

bool RawMidiOutputPort::recordProgress(qsizetype unsentOfMessage)
{
    std::lock_guard<std::mutex> guard(lock);
    inFlight = unsentOfMessage;
    return !abandoned && !dropAsked;
}

void RawMidiOutputPort::failWrite(long error, qsizetype bytesOut, qsizetype messageSize)
{
    std::unique_lock<std::mutex> guard(lock);
    qDebug() << "____ERROR: Cannot send sysex to" << portName << "--" << qt_error_string(static_cast<int>(-error))
             << "after" << bytesOut << "of" << messageSize << "bytes; the rest and" << queue.size()
             << "queued messages are dropped.";
    // The device's buffer goes too: what it would still send on after the failure is not what the
    // failure reports, and closing the port would wait for it.
    if (const qsizetype unsent = discardUnsent(guard)) {
        logDropped("____ERROR: Stopping the send to", unsent);
    }
    // Last, after the count at the drop: whoever sees the failure sees what arrived.
    deviceWent = deviceWent || error == -ENODEV;
    hasFailed = true;
}

void RawMidiOutputPort::dropAsAsked(std::unique_lock<std::mutex> &guard)
{
    if (const qsizetype unsent = discardUnsent(guard, &deliveryAtDrop)) {
        logDropped("____ERROR: Stopping the send to", unsent);
    }
    dropAsked = false;
    queueChanged.notify_all();
}

qsizetype RawMidiOutputPort::discardUnsent(std::unique_lock<std::mutex> &guard, Delivery *beforeDiscard)
{
    const bool queued = queuedBytes() > 0;
    guard.unlock();
    // Dropped right after the look at it, so that the count misses as little as can be of what
    // the device still sends on meanwhile. A buffer that cannot be read is dropped too.
    const long looked = heldByDevice();
    if (queued || looked != 0) {
        device->discardOutput();
    }
    guard.lock();
    const long held = std::max(0L, looked);
    if (beforeDiscard) {
        *beforeDiscard = Delivery {bytesGiven, bytesDelivered};
    }
    const qsizetype unsent = queuedBytes() + held;
    queue.clear();
    inFlight = 0;
    bytesWritten -= held;
    bytesGiven -= unsent;
    return unsent;
}

void RawMidiOutputPort::logDropped(const char *doing, qsizetype unsent) const
{
    qDebug() << doing << portName << "with" << unsent << "bytes not yet sent: they are dropped.";
}

void RawMidiOutputPort::letDeviceDrain()
{
    std::unique_lock<std::mutex> guard(lock);
    // A failed port's buffer was dropped, or its device is gone: there is nothing to wait for.
    while (!abandoned && !hasFailed) {
        guard.unlock();
        const long held = heldByDevice();
        guard.lock();
        if (held <= 0) {
            return;
        }
        queueChanged.wait_for(
            guard, std::chrono::milliseconds(RawMidiStream::waitSliceMs), [this] { return abandoned; });
    }
}

long RawMidiOutputPort::heldByDevice()
{
    const long held = device->heldForOutput();
    if (held == -ENODEV) {
        deviceWent = true;
        hasFailed = true;
    } else if (held >= 0) {
        bytesDelivered = bytesWritten - held;
    }
    return held;
}

std::chrono::milliseconds RawMidiOutputPort::lookInterval() const
{
    // While the device's buffer still sends bytes on, often: delivery() follows them closely.
    if (bytesDelivered < bytesWritten) {
        return std::chrono::milliseconds(inFlightLookMs);
    }
    return idleCheckInterval;
}

qsizetype RawMidiOutputPort::queuedBytes() const
{
    return std::accumulate(queue.cbegin(), queue.cend(), inFlight,
        [](qsizetype total, const QByteArray &message) { return total + message.size(); });
}
