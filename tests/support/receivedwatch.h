#ifndef RECEIVEDWATCH_H
#define RECEIVEDWATCH_H

#include <QTimer>

#include <functional>

class StandInRawMidi;

// Calls an action on the GUI thread once the stand-in device has received a number of bytes more
// than it had when asked, looking every 10 ms. A new ask replaces the one before.
class ReceivedWatch
{
public:
    void once(const StandInRawMidi &device, qsizetype bytes, std::function<void()> act);
    void stop();

private:
    QTimer timer;
};

#endif // RECEIVEDWATCH_H
