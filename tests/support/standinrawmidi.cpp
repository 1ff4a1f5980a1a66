/*
 * Simulates a raw MIDI device for tests. One State is shared by the device object and by every
 * Stream opened on it, all under one mutex; it holds the settings, the received bytes, an optional
 * paced output buffer and the pending input. A write goes straight into received, or into the
 * buffer when a capacity is set, and settle() then moves buffered bytes into received as time
 * passes, at bufferPace bytes per second. Each Stream keeps the generation it was opened on, so
 * replug() turns every older stream dead while new ones work.
 */
#include "standinrawmidi.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

using Clock = std::chrono::steady_clock;

// Every field is used only with lock held, and settle(), replug(), taken() and room() expect the
// caller to hold it already.
struct StandInRawMidi::State
{
    mutable std::mutex lock;
    // Notified by replug(), give(), failReads() and the accept-limit, delivery-limit and buffer
    // setters, so that Stream::wait() rechecks readiness.
    std::condition_variable changed;

    int bytesPerWrite = 4096;
    // Works on the writeCalls count: with 3, the 3rd, 6th and 9th write calls get -EAGAIN.
    int tryAgainEvery = 0;
    int writeCalls = 0;
    // Both limits are compared with taken(), the bytes received plus those still buffered, and -1
    // disables them.
    qsizetype acceptLimit = -1;
    qsizetype failAt = -1;
    // Returned unchanged by write() once failAt has been reached.
    long failError = 0;
    QByteArray received;
    int discards = 0;
    int openStreams = 0;
    int streamsOpened = 0;
    // One entry per open, kept after the stream closes, for openTimes().
    std::vector<std::pair<RawMidiDirection, Clock::time_point>> opens;
    // Bumped by replug(); a stream whose own copy differs is dead.
    int generation = 0;

    // The output buffer: capacity -1 means there is none.
    qsizetype bufferCapacity = -1;
    // Bytes per second that settle() drains; 0 or less leaves the buffer stalled.
    int bufferPace = 0;
    qsizetype deliveryLimit = -1;
    // Reset to -1 when it fires, so it replugs only once.
    qsizetype replugAt = -1;
    QByteArray buffer;
    // The moment up to which draining has been counted; it moves only by the time the sent bytes
    // needed, so leftover time carries into the next settle().
    Clock::time_point bufferSentUntil;

    QByteArray pendingInput;
    int inputPieceSize = 1;
    long readError = 0;
    // Reads that returned readError, for failedReadCount().
    int failedReads = 0;

    // Moves what the buffer has sent on by now to the received bytes.
    void settle()
    {
        const Clock::time_point now = Clock::now();
        // With nothing buffered or a stalled pace no time is owed, so the clock restarts at now;
        // otherwise bytes buffered later would be credited with idle time.
        if (buffer.isEmpty() || bufferPace <= 0) {
            bufferSentUntil = now;
            return;
        }
        const auto elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(now - bufferSentUntil).count();
        // Example: at 1000 bytes per second, 2500 microseconds since bufferSentUntil gives 2
        // bytes, because the integer division drops the half byte.
        auto sent = std::min<qsizetype>(buffer.size(), elapsedUs * bufferPace / 1000000);
        if (deliveryLimit >= 0) {
            // The limit caps the total received, not this step: with a limit of 10 and 8 already
            // received, at most 2 bytes move. The clamp stays at 0 when received has already
            // reached the limit.
            sent = std::clamp<qsizetype>(deliveryLimit - received.size(), 0, sent);
        }
        if (replugAt >= 0) {
            sent = std::clamp<qsizetype>(replugAt - received.size(), 0, sent);
        }
        received.append(buffer.left(static_cast<int>(sent)));
        buffer.remove(0, static_cast<int>(sent));
        // Advances only by the time those bytes took: 2 bytes at 1000 per second is 2000
        // microseconds, and the other 500 count toward the next byte.
        bufferSentUntil += std::chrono::microseconds(sent * 1000000 / bufferPace);
        // The replug happens in the same call that delivers the awaited byte, so no caller can see
        // that byte with the old streams still alive.
        if (replugAt >= 0 && received.size() >= replugAt) {
            replugAt = -1;
            replug();
        }
    }
    void replug()
    {
        // Old streams now mismatch. Unsent buffered bytes are lost, and what was already received
        // stays.
        ++generation;
        buffer.clear();
        changed.notify_all();
    }
    // The bytes counted against acceptLimit and failAt.
    qsizetype taken() const
    {
        return received.size() + buffer.size();
    }
    // The smallest of the per-write cap and what each active limit leaves; it can be zero or
    // negative, which write() and ready() treat as full. Example: cap 4096, acceptLimit 100 with
    // 60 taken, capacity 16 with 10 buffered gives min(4096, 40, 6) = 6.
    qsizetype room() const
    {
        qsizetype room = bytesPerWrite;
        if (acceptLimit >= 0) {
            room = std::min(room, acceptLimit - taken());
        }
        if (failAt >= 0) {
            room = std::min(room, failAt - taken());
        }
        if (bufferCapacity >= 0) {
            room = std::min(room, bufferCapacity - buffer.size());
        }
        return room;
    }
};

// A handle for a port to own; it shares State with the device and the other streams, and every
// method holds the lock for its whole body.
class StandInRawMidi::Stream final : public RawMidiStream
{
public:
    Stream(std::shared_ptr<State> state, RawMidiDirection direction)
        : state(std::move(state))
        , direction(direction)
    {
        // The generation is read under the lock, so a concurrent replug falls wholly before or
        // wholly after this open.
        std::lock_guard<std::mutex> guard(this->state->lock);
        generation = this->state->generation;
        ++this->state->openStreams;
        ++this->state->streamsOpened;
        this->state->opens.emplace_back(direction, Clock::now());
    }
    ~Stream() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Only the live count drops; streamsOpened and opens keep the history.
        --state->openStreams;
    }

    long write(const unsigned char *data, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        State &s = *state;
        // Settled first: a replug due by now makes this stream dead.
        s.settle();
        // The checks run in this order, so a dead stream answers -ENODEV before any counter moves,
        // and a reached failAt wins over the try-again cadence.
        if (unplugged()) {
            return -ENODEV;
        }
        // Counts every call on a live stream, including those that then fail or try again.
        ++s.writeCalls;
        if (s.failAt >= 0 && s.taken() >= s.failAt) {
            return s.failError;
        }
        if (s.tryAgainEvery > 0 && s.writeCalls % s.tryAgainEvery == 0) {
            return -EAGAIN;
        }
        const qsizetype room = s.room();
        if (room <= 0) {
            return -EAGAIN;
        }
        // Partial write: a 10-byte request with a room of 6 stores and returns 6, and the caller
        // must send the rest again.
        const auto taken = std::min(static_cast<qsizetype>(size), room);
        // With a buffer the bytes wait for settle(); without one they count as received at once.
        QByteArray &into = s.bufferCapacity >= 0 ? s.buffer : s.received;
        into.append(reinterpret_cast<const char *>(data), static_cast<int>(taken));
        return static_cast<long>(taken);
    }

    long read(unsigned char *data, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        State &s = *state;
        // No settle() here because input does not depend on the output buffer. A set read error is
        // counted and returned before any pending input is looked at.
        if (unplugged()) {
            return -ENODEV;
        }
        if (s.readError != 0) {
            ++s.failedReads;
            return s.readError;
        }
        if (s.pendingInput.isEmpty()) {
            return -EAGAIN;
        }
        // Example: a 64-byte request with a piece size of 3 and 5 bytes pending returns 3, leaving
        // 2.
        const auto count = std::min<qsizetype>({static_cast<qsizetype>(size), s.inputPieceSize, s.pendingInput.size()});
        std::memcpy(data, s.pendingInput.constData(), static_cast<std::size_t>(count));
        s.pendingInput.remove(0, static_cast<int>(count));
        return static_cast<long>(count);
    }

    // Output with room is ready at once (a device that answers "try again" without being full
    // has room again by the next write); a full buffer or an input waits for a change. An
    // unplugged device is ready at once, as a poll error is: the next call tells why.
    bool wait(int timeoutMs) override
    {
        // unique_lock because the condition variable must release and retake the lock while
        // waiting.
        std::unique_lock<std::mutex> guard(state->lock);
        // A timeout of zero or less already lies at or past the deadline, so a stream that is not
        // ready returns false at once.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!ready()) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                return false;
            }
            // A buffer that drains makes room as time goes: look again soon.
            const auto slice = state->bufferPace > 0 ? std::chrono::milliseconds(2) : deadline - now;
            // The wait is capped at the deadline, and a spurious wake only loops back to ready().
            state->changed.wait_for(guard, std::min<Clock::duration>(slice, deadline - now));
        }
        return true;
    }

    long heldForOutput() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Settled first so the count leaves out bytes whose sending time has already passed.
        state->settle();
        if (unplugged()) {
            return -ENODEV;
        }
        return static_cast<long>(state->buffer.size());
    }

    void discardOutput() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // Counted even on a dead stream, but such a stream does not clear: the buffer is shared,
        // so it would drop bytes written by a stream opened after the replug.
        ++state->discards;
        if (!unplugged()) {
            state->buffer.clear();
        }
    }

private:
    // Both called with the lock held.
    bool unplugged() const
    {
        return generation != state->generation;
    }
    bool ready() const
    {
        // An input is ready on pending bytes or on a read error it can report; an output is
        // settled first so that drained space counts as room.
        if (unplugged()) {
            return true;
        }
        if (direction == RawMidiDirection::Input) {
            return !state->pendingInput.isEmpty() || state->readError != 0;
        }
        state->settle();
        return state->room() > 0;
    }

    const std::shared_ptr<State> state;
    const RawMidiDirection direction;
    // The device's generation this stream was opened on: a replug since makes it dead.
    int generation = 0;
};

StandInRawMidi::StandInRawMidi()
    : state(std::make_shared<State>())
{
}

// Each call makes a new stream on the same State, adding to both open counters and to opens.
std::unique_ptr<RawMidiStream> StandInRawMidi::open(RawMidiDirection direction)
{
    return std::make_unique<Stream>(state, direction);
}

void StandInRawMidi::setBytesPerWrite(int count)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // No notify: the new cap applies from the next write.
    state->bytesPerWrite = count;
}

void StandInRawMidi::setTryAgainEvery(int n)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->tryAgainEvery = n;
}

void StandInRawMidi::setAcceptLimit(qsizetype total)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->acceptLimit = total;
    // Notifies because a raised limit can make a full output ready.
    state->changed.notify_all();
}

void StandInRawMidi::failAfter(qsizetype total, long error)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->failAt = total;
    state->failError = error;
}

void StandInRawMidi::setDeliveryLimit(qsizetype total)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Settles under the old limit first, so bytes already due are delivered before the new limit
    // applies.
    state->settle();
    state->deliveryLimit = total;
    state->changed.notify_all();
}

void StandInRawMidi::setOutputBuffer(qsizetype capacity, int bytesPerSecond)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Settles at the old pace first, so the time already passed is not charged again at the new
    // pace.
    state->settle();
    state->bufferCapacity = capacity;
    state->bufferPace = bytesPerSecond;
    state->changed.notify_all();
}

void StandInRawMidi::replug()
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->replug();
}

void StandInRawMidi::replugOnceReceived(qsizetype total)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Settles first, so bytes already due arrive before the trigger is set and do not fire it.
    state->settle();
    state->replugAt = total;
}

QByteArray StandInRawMidi::received() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Settled so bytes whose sending time has passed are included.
    state->settle();
    // A copy of its own: a shared one would be freed by the test while the device's writer
    // grows the original, which ThreadSanitizer cannot see through Qt's uninstrumented library.
    return QByteArray(state->received.constData(), state->received.size());
}

qsizetype StandInRawMidi::buffered() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Settled first, so this matches what heldForOutput() would report.
    state->settle();
    return state->buffer.size();
}

int StandInRawMidi::discardCount() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->discards;
}

int StandInRawMidi::openStreamCount() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->openStreams;
}

int StandInRawMidi::streamsOpened() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->streamsOpened;
}

// steady_clock has an arbitrary epoch, so only differences between these times mean anything.
QList<qint64> StandInRawMidi::openTimes(RawMidiDirection direction) const
{
    std::lock_guard<std::mutex> guard(state->lock);
    QList<qint64> times;
    for (const auto &open : state->opens) {
        if (open.first == direction) {
            times.append(std::chrono::duration_cast<std::chrono::milliseconds>(open.second.time_since_epoch()).count());
        }
    }
    return times;
}

void StandInRawMidi::give(const QByteArray &bytes, int pieceSize)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // A copy of its own, as in received(): shared, the bytes would be freed by the test or by the
    // reader thread, whichever lets go last, which ThreadSanitizer cannot see through Qt.
    state->pendingInput.append(bytes.constData(), bytes.size());
    // The new piece size replaces the old one for every pending byte, including bytes left from
    // earlier calls.
    state->inputPieceSize = pieceSize;
    state->changed.notify_all();
}

void StandInRawMidi::failReads(long error)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Stays in force until called with 0, and it is checked before pending input, so given bytes
    // stay unread while it is set.
    state->readError = error;
    state->changed.notify_all();
}

int StandInRawMidi::failedReadCount() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->failedReads;
}
