#ifndef SENDENDWATCH_H
#define SENDENDWATCH_H

#include <QPointer>
#include <QTimer>

#include <functional>

class MainWindow;

// Looks at the window's send every 100 ms from its first image on, while the window holds on for
// it, and counts the looks that found the send already over: failed, or its three seconds up with
// nothing left going out. The window lets go of a send in the pass of its event loop that saw it
// end, so at most one look finds it over while the window still holds on, however loaded the
// machine; a window that waits a fixed time more lets more looks find it. The looks are timer
// events the window handles while it waits.
class SendEndWatch
{
public:
    // holdingOn tells whether the window still holds on: still sending, its ports still open, ...
    SendEndWatch(MainWindow &window, std::function<bool()> holdingOn);

    int looks() const;
    int looksAfterTheEnd() const;

private:
    void look();
    bool sendOver() const;

    QPointer<MainWindow> window;
    std::function<bool()> holdingOn;
    QTimer ticker;
    bool begun = false;
    int looked = 0;
    int lookedAfterTheEnd = 0;
};

#endif // SENDENDWATCH_H
