/*
 * Blocks tool-tip events for whatever it watches while `enabled` is false, and passes all other
 * events on.
 */
#include "tooltipeventfilter.h"

#include <QEvent>

ToolTipEventFilter::ToolTipEventFilter(QObject *parent)
    : QObject(parent)
{
}

bool ToolTipEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true here consumes the event, so the watched object never sees it and no tool tip
    // appears.
    if (!enabled && event->type() == QEvent::ToolTip) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}
