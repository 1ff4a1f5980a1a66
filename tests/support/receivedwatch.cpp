/*
 * Polls a device's received byte count on a timer and fires a one-shot action.
 */
#include "receivedwatch.h"

#include "standinrawmidi.h"

void ReceivedWatch::once(const StandInRawMidi &device, qsizetype bytes, std::function<void()> act)
{
    stop();
    // With 100 bytes received and bytes at 20, the action runs once 120 have arrived.
    const qsizetype due = device.received().size() + bytes;
    QObject::connect(&timer, &QTimer::timeout, &timer, [this, &device, due, act] {
        if (device.received().size() >= due) {
            stop();
            act();
        }
    });
    timer.start(10);
}

void ReceivedWatch::stop()
{
    timer.disconnect();
    timer.stop();
}
