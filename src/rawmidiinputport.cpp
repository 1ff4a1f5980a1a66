/*
 * Reads a raw MIDI device on a thread that start() launches and stop() joins, passing each piece
 * of bytes to a concatenator that hands whole messages to the receiver. A read error ends the
 * thread once it has recorded whether the device vanished.
 */
#include "rawmidiinputport.h"

#include "midiinputreceiver.h"
#include "rawmidistream.h"

#include <QDebug>

#include <cerrno>

RawMidiInputPort::RawMidiInputPort(
    std::unique_ptr<RawMidiStream> device, const QString &name, MidiInputReceiver *receiver)
    : portName(name)
    , device(std::move(device))
    , receiver(receiver)
{
}

RawMidiInputPort::~RawMidiInputPort()
{
    stop();
}

QString RawMidiInputPort::name() const
{
    return portName;
}

void RawMidiInputPort::start()
{
    if (reader.joinable()) {
        return;
    }
    stopping = false;
    // Drops any half-assembled message left from an earlier run before the new thread takes sole
    // use of the assembler.
    assembler.reset();
    reader = std::thread([this] { readUntilStopped(); });
}

void RawMidiInputPort::stop()
{
    if (!reader.joinable()) {
        return;
    }
    stopping = true;
    reader.join();
}

bool RawMidiInputPort::failed() const
{
    return hasFailed;
}

bool RawMidiInputPort::deviceGone() const
{
    return deviceWent;
}

void RawMidiInputPort::readUntilStopped()
{
    MidiInputPort *const source = this;
    unsigned char piece[256];
    while (!stopping) {
        const long count = device->read(piece, sizeof piece);
        // Milliseconds times 0.001 gives seconds: 1500 ms becomes 1.5.
        if (count > 0) {
            assembler.pushMidiData(
                piece, static_cast<int>(count), juce::Time::getMillisecondCounterHiRes() * 0.001, source, *receiver);
        } else if (count == 0 || count == -EAGAIN) {
            // With nothing pending it waits one slice rather than spinning, so stop() is noticed
            // within about waitSliceMs.
            device->wait(RawMidiStream::waitSliceMs);
        } else {
            qDebug() << "____ERROR: Cannot read from" << portName << "--"
                     << qPrintable(qt_error_string(static_cast<int>(-count)));
            deviceWent = count == -ENODEV;
            hasFailed = true;
            return;
        }
    }
}
