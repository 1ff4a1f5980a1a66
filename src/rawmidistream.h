#ifndef RAWMIDISTREAM_H
#define RAWMIDISTREAM_H

#include <cstddef>

// One direction of an open raw MIDI device, non-blocking: the ports that read and write it keep
// their own pace through wait(). ALSA's raw MIDI device on Linux; a stand-in in tests. Destroying
// it closes the device.
class RawMidiStream
{
public:
    virtual ~RawMidiStream() = default;

    // The bytes the device took (possibly fewer than size), -EAGAIN when its buffer is full,
    // another negative errno when it fails (-ENODEV once it is unplugged).
    virtual long write(const unsigned char *data, std::size_t size) = 0;
    // The bytes that were pending (at most size), -EAGAIN when none are, another negative errno
    // when it fails.
    virtual long read(unsigned char *data, std::size_t size) = 0;
    // Returns once the device can take (or give) bytes, or after timeoutMs: true when it can.
    virtual bool wait(int timeoutMs) = 0;
    // Of an output: the bytes written that the device still holds in its buffer, not yet sent
    // on; a negative errno when that cannot be read (-ENODEV once it is unplugged).
    virtual long heldForOutput() = 0;
    // Throws away what the device still holds to send, so that closing it does not wait for that.
    virtual void discardOutput() = 0;

    // How long the ports that use a stream wait at a time: between waits they look at whether
    // they are stopping, so this bounds how long stopping takes.
    static constexpr int waitSliceMs = 50;
};

#endif // RAWMIDISTREAM_H
