#include "sendendwatch.h"

#include "mainwindow.h"
#include "sysexmanager.h"

namespace {

// How long the window gives a send that got through.
constexpr qint64 sendWaitMs = 3000;

} // namespace

SendEndWatch::SendEndWatch(MainWindow &window, std::function<bool()> holdingOn)
    : window(&window)
    , holdingOn(std::move(holdingOn))
{
    // The send's clock and progress are this send's once its first image is handed over.
    QObject::connect(&window.imageFormatter.deviceManager, &DeviceManager::sigSysex, &ticker, [this] { begun = true; });
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] { look(); });
    ticker.start(100);
}

int SendEndWatch::looks() const
{
    return looked;
}

int SendEndWatch::looksAfterTheEnd() const
{
    return lookedAfterTheEnd;
}

void SendEndWatch::look()
{
    if (!window || (begun && !holdingOn())) {
        ticker.stop();
        return;
    }
    if (begun) {
        ++looked;
        lookedAfterTheEnd += sendOver() ? 1 : 0;
    }
}

bool SendEndWatch::sendOver() const
{
    const SysexManager &link = *window->sysexManager;
    const SysexManager::SendProgress &send = link.sendProgress();
    const bool goingOut = send.followed && !send.broken && send.arrived < send.total;
    return !goingOut && (send.broken || link.sendElapsedMs() >= sendWaitMs);
}
