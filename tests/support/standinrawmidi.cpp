#include "standinrawmidi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

struct StandInRawMidi::State
{
    mutable std::mutex lock;
    std::condition_variable changed;

    int bytesPerWrite = 4096;
    int tryAgainEvery = 0;
    int writeCalls = 0;
    qsizetype acceptLimit = -1;
    qsizetype failAt = -1;
    long failError = 0;
    QByteArray received;
    int discards = 0;
    int openStreams = 0;

    QByteArray pendingInput;
    int inputPieceSize = 1;
    long readError = 0;
    int failedReads = 0;
};

class StandInRawMidi::Stream final : public RawMidiStream
{
public:
    Stream(std::shared_ptr<State> state, RawMidiDirection direction)
        : state(std::move(state))
        , direction(direction)
    {
        std::lock_guard<std::mutex> guard(this->state->lock);
        ++this->state->openStreams;
    }
    ~Stream() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        --state->openStreams;
    }

    long write(const unsigned char *data, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        State &s = *state;
        ++s.writeCalls;
        if (s.failAt >= 0 && s.received.size() >= s.failAt) {
            return s.failError;
        }
        if (s.tryAgainEvery > 0 && s.writeCalls % s.tryAgainEvery == 0) {
            return -EAGAIN;
        }
        qsizetype room = s.bytesPerWrite;
        if (s.acceptLimit >= 0) {
            room = std::min(room, s.acceptLimit - s.received.size());
        }
        if (s.failAt >= 0) {
            room = std::min(room, s.failAt - s.received.size());
        }
        if (room <= 0) {
            return -EAGAIN;
        }
        const auto taken = std::min(static_cast<qsizetype>(size), room);
        s.received.append(reinterpret_cast<const char *>(data), static_cast<int>(taken));
        return static_cast<long>(taken);
    }

    long read(unsigned char *data, std::size_t size) override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        State &s = *state;
        if (s.readError != 0) {
            ++s.failedReads;
            return s.readError;
        }
        if (s.pendingInput.isEmpty()) {
            return -EAGAIN;
        }
        const auto count = std::min<qsizetype>({static_cast<qsizetype>(size), s.inputPieceSize, s.pendingInput.size()});
        std::memcpy(data, s.pendingInput.constData(), static_cast<std::size_t>(count));
        s.pendingInput.remove(0, static_cast<int>(count));
        return static_cast<long>(count);
    }

    // Output with room is ready at once (a device that answers "try again" without being full
    // has room again by the next write); a full buffer or an input waits for a change.
    bool wait(int timeoutMs) override
    {
        std::unique_lock<std::mutex> guard(state->lock);
        return state->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] {
            if (direction == RawMidiDirection::Input) {
                return !state->pendingInput.isEmpty() || state->readError != 0;
            }
            return state->acceptLimit < 0 || state->received.size() < state->acceptLimit;
        });
    }

    void discardOutput() override
    {
        std::lock_guard<std::mutex> guard(state->lock);
        ++state->discards;
    }

private:
    const std::shared_ptr<State> state;
    const RawMidiDirection direction;
};

StandInRawMidi::StandInRawMidi()
    : state(std::make_shared<State>())
{
}

std::unique_ptr<RawMidiStream> StandInRawMidi::open(RawMidiDirection direction)
{
    return std::make_unique<Stream>(state, direction);
}

void StandInRawMidi::setBytesPerWrite(int count)
{
    std::lock_guard<std::mutex> guard(state->lock);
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
    state->changed.notify_all();
}

void StandInRawMidi::failAfter(qsizetype total, long error)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->failAt = total;
    state->failError = error;
}

QByteArray StandInRawMidi::received() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->received;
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

void StandInRawMidi::give(const QByteArray &bytes, int pieceSize)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->pendingInput.append(bytes);
    state->inputPieceSize = pieceSize;
    state->changed.notify_all();
}

void StandInRawMidi::failReads(long error)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->readError = error;
    state->changed.notify_all();
}

int StandInRawMidi::failedReadCount() const
{
    std::lock_guard<std::mutex> guard(state->lock);
    return state->failedReads;
}
