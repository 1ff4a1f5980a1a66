#ifndef FRAMECLOCK_H
#define FRAMECLOCK_H

#include <QApplication>
#include <QPointer>

// The application of a benchmark run. It sees every event on its way, so it can tell when a
// window's frame is done: at the end of the outermost event delivery (an expose, an update
// request) during which the window or one of its children was painted.
class FrameClockApplication : public QApplication
{
public:
    FrameClockApplication(int &argc, char **argv);

    // Handles events until the window's next frame has been painted; false when none came
    // within the time given.
    bool waitForFrame(QWidget *window, int timeoutMilliseconds = 5000);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QPointer<QWidget> watched;
    int deliveryDepth = 0;
    bool paintedInDelivery = false;
    bool frameDone = false;
};

#endif // FRAMECLOCK_H
