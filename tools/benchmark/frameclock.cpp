/*
 * Ends waitForFrame at the close of the outermost event delivery during which the watched window
 * or a descendant received a paint event. waitForFrame arms the watch and pumps events until
 * notify, which sees every event, sets frameDone, or the deadline passes.
 */
#include "frameclock.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>

FrameClockApplication::FrameClockApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool FrameClockApplication::waitForFrame(QWidget *window, int timeoutMilliseconds)
{
    watched = window;
    frameDone = false;
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!frameDone && !deadline.hasExpired()) {
        processEvents(QEventLoop::AllEvents);
    }
    watched = nullptr;
    return frameDone;
}

bool FrameClockApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        paintedInDelivery = paintedInDelivery || widget == watched || watched->isAncestorOf(widget);
    }
    ++deliveryDepth;
    const bool handled = QApplication::notify(receiver, event);
    --deliveryDepth;
    // Checked only at depth 0, so painting nested within one expose or update request finishes
    // before the frame counts as done.
    if (deliveryDepth == 0 && paintedInDelivery) {
        paintedInDelivery = false;
        frameDone = true;
    }
    return handled;
}
