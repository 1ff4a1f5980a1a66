#ifndef RAWMIDIOUTPUTPORT_H
#define RAWMIDIOUTPUTPORT_H

#include "midioutputport.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class RawMidiStream;

// An output port that writes through a raw MIDI device. A message of any length goes out whole
// and in order, at the pace the device takes it: the port queues a copy of each message and a
// thread of its own writes the queue, one message after the other, so the caller never waits.
class RawMidiOutputPort final : public MidiOutputPort
{
public:
    RawMidiOutputPort(std::unique_ptr<RawMidiStream> device, const QString &name);
    // Gives what is queued, and what the device's buffer still holds, up to a second to go out;
    // whatever is left then is dropped, counted in one log line. It never waits much longer.
    ~RawMidiOutputPort() override;

    QString name() const override;
    void sendMessageNow(const juce::MidiMessage &message) override;
    bool failed() const override;
    // True once the failure was the device's absence (-ENODEV).
    bool deviceGone() const override;
    std::optional<Delivery> delivery() const override;
    // Waits for the writer to drop what is unsent (at most dropWait: it looks at least once a
    // wait slice), counted in one log line.
    std::optional<Delivery> dropUnsent() override;

    static constexpr std::chrono::milliseconds closingGrace {1000};
    static constexpr std::chrono::milliseconds dropWait {1000};
    // How often an idle port asks its device whether it is still there: an unplugged device says
    // so only when asked, and one that came back between two port polls would otherwise be
    // noticed only when a send is lost.
    static constexpr std::chrono::milliseconds idleCheckInterval {250};

private:
    void writeQueue();
    bool takeNextMessage(QByteArray &message);
    void writeMessage(const QByteArray &message);
    // Notes how much of the message is left; false once the port has given up on it, or is to
    // drop it.
    bool recordProgress(qsizetype unsentOfMessage);
    // A write failed with error: the queue and the device's buffer are dropped, counted in the
    // log, before the port reports the failure.
    void failWrite(long error, qsizetype bytesOut, qsizetype messageSize);
    // On the writer's thread, with the lock held: carries out a drop that dropUnsent asked for.
    void dropAsAsked(std::unique_lock<std::mutex> &guard);
    // With the lock held, on the writer's thread or once it has ended: throws away the queue and
    // what the device's buffer still holds, which no longer count as given; the bytes thrown away.
    // Given beforeDiscard, puts there the delivery as it stood just before.
    qsizetype discardUnsent(std::unique_lock<std::mutex> &guard, Delivery *beforeDiscard = nullptr);
    void logDropped(const char *doing, qsizetype unsent) const;
    // While closing, with the queue written: waits until the device has sent its buffer on, or
    // until the port gives up.
    void letDeviceDrain();
    // What the device reports of its buffer, which tells what it has sent on; an unplugged device
    // fails the port.
    long heldByDevice();
    // How long an idle writer waits before it looks at its device again.
    std::chrono::milliseconds lookInterval() const;
    // With the lock held.
    qsizetype queuedBytes() const;

    const QString portName;
    const std::unique_ptr<RawMidiStream> device;

    mutable std::mutex lock;
    std::condition_variable queueChanged;
    std::deque<QByteArray> queue;
    // Bytes of the message being written that have not gone out yet.
    qsizetype inFlight = 0;
    bool closing = false;
    bool abandoned = false;
    bool writerDone = false;
    // dropUnsent waits while it is set; the delivery as it stood when the writer dropped.
    bool dropAsked = false;
    Delivery deliveryAtDrop;
    std::atomic<bool> hasFailed {false};
    // Set before hasFailed: whoever sees the failure sees its cause too.
    std::atomic<bool> deviceWent {false};
    // For delivery(): what the callers gave, what the device took, and of that what its buffer has
    // sent on. Only the writer thread changes the last two.
    std::atomic<qint64> bytesGiven {0};
    std::atomic<qint64> bytesWritten {0};
    std::atomic<qint64> bytesDelivered {0};
    // Declared last: it starts once everything it uses is in place.
    std::thread writer;
};

#endif // RAWMIDIOUTPUTPORT_H
