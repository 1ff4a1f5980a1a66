#ifndef STANDINRAWMIDI_H
#define STANDINRAWMIDI_H

#include "rawmidiaddress.h"
#include "rawmidistream.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <memory>
#include <mutex>

// A raw MIDI device for tests: it records every byte the program writes, gives the bytes the
// test hands it, and misbehaves on demand the way a real one does (a few bytes per write, a full
// buffer, "try again", a failure part-way, a slow or stalled buffer, a quick replug). It outlives
// the streams opened on it, so a test can look at it after the port that owned a stream is gone.
class StandInRawMidi
{
public:
    StandInRawMidi();

    // A stream on this device, for a port to own.
    std::unique_ptr<RawMidiStream> open(RawMidiDirection direction);

    // At most this many bytes per write.
    void setBytesPerWrite(int count);
    // Every n-th write reports "try again" (0: none does).
    void setTryAgainEvery(int n);
    // The device takes bytes until it has received this many in all, then its buffer stays full;
    // -1: no limit.
    void setAcceptLimit(qsizetype total);
    // Once it has received this many bytes in all, every write fails with error (a negative errno).
    void failAfter(qsizetype total, long error);
    // Written bytes first fill a buffer of capacity bytes, which sends them on to the device at
    // bytesPerSecond (0: it has stalled); a full buffer answers "try again". Without this the
    // device takes the bytes at once.
    void setOutputBuffer(qsizetype capacity, int bytesPerSecond);
    // The buffer sends bytes on until the device has received this many in all, then holds the
    // rest; -1: no limit.
    void setDeliveryLimit(qsizetype total);
    // The device goes and comes back at once, as after a quick replug: the streams open now are
    // dead (every call fails with -ENODEV, what their buffer held is lost), new ones work.
    void replug();
    // Once its output buffer has sent on enough for the device to have received this many bytes
    // in all, the device goes and comes back at once, as in replug(), in that same moment: no
    // look at the buffer sees the last of them arrive while the device is still there. -1: it
    // stays.
    void replugOnceReceived(qsizetype total);

    // The bytes the device has received, in order (not those still in the buffer).
    QByteArray received() const;
    qsizetype buffered() const;
    int discardCount() const;
    int openStreamCount() const;
    // How many streams were ever opened on it.
    int streamsOpened() const;
    // When each stream of that direction was opened, in order: milliseconds on a steady clock.
    QList<qint64> openTimes(RawMidiDirection direction) const;

    // Bytes for the program to read, in pieces of at most pieceSize bytes per read.
    void give(const QByteArray &bytes, int pieceSize);
    // Every read from now on fails with error (a negative errno).
    void failReads(long error);
    // How many reads have failed so far.
    int failedReadCount() const;

private:
    class Stream;
    struct State;
    const std::shared_ptr<State> state;
};

#endif // STANDINRAWMIDI_H
