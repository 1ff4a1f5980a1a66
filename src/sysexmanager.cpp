#include "sysexmanager.h"

#include "bundlepaths.h"
#include "sysexencoder.h"

#include <QDebug>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr int queryRepeatMs = 3500;
// A send goes on while its device takes its bytes at a tenth of MIDI's pace (31,250 baud at ten
// bits a byte) or more, measured over the last two seconds; slower, it has stalled.
constexpr qint64 midiBytesPerSecond = 3125;
constexpr qint64 leastBytesPerSecond = midiBytesPerSecond / 10;
constexpr qint64 stallWindowMs = 2000;
constexpr int followIntervalMs = 50;
// The reply's bytes that identify the firmware, as SysEx data positions (after the F0).
constexpr int windowStart = 67;
constexpr int windowEnd = 78;

struct KnownFirmware {
    const char* window;
    const char* version;
};

const KnownFirmware expectedFirmware = { "28 41 76 60 64 104 71 71 0 0 50 56 ", "28" };

// Earlier firmware, in the order they are checked.
const KnownFirmware outOfDateFirmware[] = {
    { "21 43 61 47 90 8 71 71 0 0 65 49 ", "A1" },
    { "23 43 16 14 110 72 71 71 0 0 65 50 ", "A2" },
    { "24 43 60 50 48 8 71 71 0 0 50 52 ", "24" },
    { "25 43 112 73 110 72 71 71 0 0 50 53 ", "25" },
    { "26 41 76 51 25 8 71 71 0 0 50 54 ", "26" },
    { "27 41 76 45 33 40 71 71 0 0 50 55 ", "27" },
};

const QString allZeroWindow = QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0 ");
const QString unknownVersion = QStringLiteral("Unknown");

QString replyWindow(const juce::MidiMessage& message)
{
    const juce::uint8* data = message.getSysExData();
    const int end = std::min(message.getSysExDataSize(), windowEnd + 1);
    QString window;
    for (int position = windowStart; position < end; ++position) {
        window += QStringLiteral("%1 ").arg(data[position]);
    }
    return window;
}

QString outOfDateVersion(const QString& window)
{
    for (const KnownFirmware& firmware : outOfDateFirmware) {
        if (window == QLatin1String(firmware.window)) {
            return QString::fromLatin1(firmware.version);
        }
    }
    return unknownVersion;
}

// Whole, or empty when the file cannot be read.
QByteArray readFirmwareFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

QString SysexManager::expectedFirmwareVersion()
{
    return QString::fromLatin1(expectedFirmware.version);
}

SysexManager::SysexManager(QObject* parent)
    : QObject(parent)
    , firmwareQuery(reinterpret_cast<const char*>(fw_query_syx), fw_query_syx_length)
{
    setObjectName(QStringLiteral("SysexManager"));
    midiManager = new MidiManager(this);
    queryTimer = new QTimer(this);
    updateDelay = new QTimer(this);
    updateDelay->setSingleShot(true);
    sendFollower = new QTimer(this);
    sendFollower->setInterval(followIntervalMs);
    connect(sendFollower, &QTimer::timeout, this, &SysexManager::followSend);
    connect(updateDelay, SIGNAL(timeout()), this, SLOT(slotUpdateFw()));
    restartWait = new QTimer(this);
    restartWait->setSingleShot(true);
    connect(restartWait, &QTimer::timeout, this, [this] {
        qDebug() << "the device has not answered since it had the whole firmware file";
        Q_EMIT signalFwDeviceNotBack(portName);
    });
    firmwarePath = bundleResourceFolder() + QStringLiteral("vantelo.syx");
    portName = QStringLiteral("Vantelo Port 1");
    slotSetUpMidiPorts();
    connect(midiManager, SIGNAL(signal_MidiInputsChanged()), this, SLOT(slotMidiInputsChanged()));
    connect(midiManager, SIGNAL(signal_MidiOutputsChanged()), this, SLOT(slotMidiOutputsChanged()));
    makeLinks();
}

void SysexManager::makeLinks()
{
    const QMetaObject::Connection made = connect(midiManager, SIGNAL(signal_ReceiveMidiInput(QString, MidiMessage)),
        this, SLOT(slotReceiveFwQuery(QString, MidiMessage)), Qt::UniqueConnection);
    if (made) {
        replyLink = made;
    }
    connect(queryTimer, SIGNAL(timeout()), this, SLOT(slotSendFwQuery()), Qt::UniqueConnection);
}

void SysexManager::dropLinks()
{
    disconnect(midiManager, SIGNAL(signal_ReceiveMidiInput(QString, MidiMessage)), this,
        SLOT(slotReceiveFwQuery(QString, MidiMessage)));
    disconnect(queryTimer, SIGNAL(timeout()), this, SLOT(slotSendFwQuery()));
}

void SysexManager::sendToDevice(QByteArray bytes)
{
    midiManager->outputSysEx(portName, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
}

void SysexManager::slotStartTimer(int ms)
{
    queryTimer->start(ms);
}

void SysexManager::slotStopTimer()
{
    queryTimer->stop();
}

void SysexManager::slotSetUpMidiPorts()
{
    qDebug() << "Vantelo Input Opened:" << midiManager->openInputDevice(portName);
    connected = midiManager->openOutputDevice(portName);
    qDebug() << "Vantelo Output Opened:" << connected;
}

void SysexManager::slotMidiOutputsChanged()
{
    const QStringList outputs = midiManager->getOutputDevices();
    qDebug() << "____New Output Devices:" << outputs;
    // The device's port failed while its name stayed listed: the device went and is back already
    // (a quick replug, a reset after a firmware update). That is a new connection. A port that
    // failed with its device still there is held by the port manager, which opens it again.
    const bool cameBack = connected && outputs.contains(portName) && !midiManager->holdsOutput(portName);
    if (outputs.isEmpty()) {
        connected = false;
        midiManager->closeOutputDevice(portName);
    } else {
        // An open port is kept: opening it again would cut a message still going out.
        connected = midiManager->holdsOutput(portName) || midiManager->openOutputDevice(portName);
    }
    if (!connected || cameBack) {
        // An update accepted and still waiting to go out is called off: none of it was sent.
        const bool updateCalledOff = updateRequested && !fwUpdated;
        firmwareOk = false;
        updateRequested = false;
        updateCancelled = false;
        makeLinks();
        if (updateCalledOff) {
            Q_EMIT signalFwDeviceWentBeforeUpdate(portName);
        }
    }
    if (cameBack && connected) {
        qDebug() << "connection" << false;
        Q_EMIT signalConnected(false);
    }
    qDebug() << "connection" << connected;
    Q_EMIT signalConnected(connected);
}

void SysexManager::slotMidiInputsChanged()
{
    const QStringList inputs = midiManager->getInputDevices();
    qDebug() << "____New Input Devices:" << inputs;
    if (inputs.isEmpty()) {
        midiManager->closeInputDevice(portName);
    } else if (!midiManager->holdsInput(portName)) {
        midiManager->openInputDevice(portName);
    }
}

void SysexManager::slotClosePorts()
{
    midiManager->closeInputDevice(portName);
    midiManager->closeOutputDevice(portName);
}

void SysexManager::slotSendFwQuery()
{
    // Nothing goes between the bytes of a send still going out: the query timer asks again.
    if (connected && !sendGoingOut()) {
        sendToDevice(firmwareQuery);
    }
    slotQueryTimeout();
}

void SysexManager::slotQueryTimeout()
{
    if (!connected || firmwareOk) {
        Q_EMIT signalStopTimer();
    } else {
        Q_EMIT signalStartTimer(queryRepeatMs);
    }
}

void SysexManager::slotReceiveFwQuery(QString sourceName, const MidiMessage& message)
{
    // Queued before the link was dropped: the link's promise is that nothing more is checked.
    if (!replyLink || sourceName != portName || !message.isSysEx()) {
        return;
    }
    // Whatever it answers, the device is back.
    restartWait->stop();
    const QString window = replyWindow(message);
    bool unreadable = window.isEmpty();
    if (unreadable) {
        qDebug() << "ERROR: an unidentified sysex message was received instead of the firmware query";
    }
    const QString expectedWindow = QString::fromLatin1(expectedFirmware.window);
    if (window == expectedWindow) {
        qDebug() << "firmware match";
        Q_EMIT signalFwVersion(expectedFirmwareVersion());
        firmwareOk = true;
        dropLinks();
        Q_EMIT signalStopTimer();
        if (fwUpdated) {
            Q_EMIT signalFwUpdateFinished();
        }
        return;
    }
    qDebug() << QStringLiteral("inquiry response: %1  check response: %2").arg(window, expectedWindow);
    Q_EMIT signalFwVersion(outOfDateVersion(window));
    unreadable = unreadable || window == allZeroWindow;
    firmwareOk = false;
    if (!unreadable && fwUpdated) {
        // Back with another firmware than the file's: that update did not take, and a later
        // match is not its completion.
        qDebug() << "the update did not take: the device answers with firmware" << outOfDateVersion(window);
        fwUpdated = false;
    }
    if (unreadable) {
        if (connected) {
            Q_EMIT signalStartTimer(queryRepeatMs);
        } else {
            Q_EMIT signalStopTimer();
        }
    } else if (!updateCancelled && !updateRequested) {
        Q_EMIT signalOpenFwDialog();
    }
}

void SysexManager::slotCancelFwUpdate()
{
    updateCancelled = true;
    Q_EMIT signalStopTimer();
}

void SysexManager::slotUpdateFw()
{
    // A connection lost during the wait called the update off: a device back by now is offered
    // it again, and only a new acceptance sends it.
    if (!updateRequested) {
        qDebug() << "firmware not sent: the device went before the update began";
        return;
    }
    if (fwUpdated) {
        qDebug() << "Something weird is happening: the fwUpdated variable is true and yet the slotUpdateFw was "
                    "called again. So this is probably running on windows right now, isn't it?";
    }
    Q_EMIT signalFwUpdateStarted();
    if (!QFile::exists(firmwarePath)) {
        qDebug() << "firmware sysex file doesn't exist" << firmwarePath;
        refuseUnreadableFirmwareFile();
        return;
    }
    // An unreadable or empty file is left alone like a missing one: nothing was sent, so the
    // device must not be reported as updating.
    QByteArray firmware = readFirmwareFile(firmwarePath);
    if (firmware.isEmpty()) {
        qDebug() << "firmware sysex file can't be read or is empty" << firmwarePath;
        refuseUnreadableFirmwareFile();
        return;
    }
    // The device can leave during the wait before the update. Sent to nowhere, the file would
    // count as loaded and the replies of the device, once back, would no longer be heard.
    switch (beginFollowing(Cargo::Firmware)) {
    case MidiManager::OutputForSending::Open:
        break;
    case MidiManager::OutputForSending::NotListed:
        // Gone without a port poll seeing it: the device that comes back is offered the update again.
        qDebug() << "firmware not sent: the device is not connected";
        updateRequested = false;
        Q_EMIT signalFwDeviceWentBeforeUpdate(portName);
        return;
    case MidiManager::OutputForSending::DoesNotOpen:
        // Its port failed and does not open again: the update can be tried again.
        qDebug() << "firmware not sent: the device's port cannot be opened";
        updateRequested = false;
        Q_EMIT signalFwPortNotOpened(portName);
        return;
    }
    dropLinks();
    Q_EMIT signalStopTimer();
    qDebug() << "firmware should begin updating";
    fwUpdated = true;
    sendFollowed(firmware.data(), firmware.size());
    // A port that cannot tell has nothing more to tell: the device has the file once its bytes
    // would have arrived at MIDI's pace.
    if (!send.followed) {
        firmwareTransferred(qint64(firmware.size()) * 1000 / midiBytesPerSecond);
    }
}

void SysexManager::firmwareTransferred(qint64 stillArrivingMs)
{
    restartWait->start(static_cast<int>(restartAllowanceMs + stillArrivingMs));
    Q_EMIT signalFwTransferred();
}

void SysexManager::refuseUnreadableFirmwareFile()
{
    // No update can follow without the file: the link goes on as after a cancelled offer, its
    // links as they are, until the device reconnects or the user asks again.
    updateRequested = false;
    slotCancelFwUpdate();
    Q_EMIT signalFwFileUnreadable(firmwarePath);
}

void SysexManager::slotResetVariables()
{
    Q_EMIT signalStopTimer();
    // The update is over, not the connection: its ports are still open, and the device is asked
    // for its firmware as at any connection.
    connected = midiManager->holdsOutput(portName);
    firmwareOk = false;
    updateRequested = false;
    fwUpdated = false;
    updateCancelled = false;
    makeLinks();
    slotSendFwQuery();
}

void SysexManager::slotSendSettingsOrPresetImage(char* presetOrSettingsImage, int length)
{
    qDebug() << "send presets.";
    sendFollowed(presetOrSettingsImage, length);
}

void SysexManager::sendFollowed(char* bytes, int length)
{
    send.total += length;
    // The port that took the send's first part is gone (its device went): the send has failed,
    // and nothing more of it goes out.
    send.broken = send.broken || (send.opening != 0 && midiManager->outputOpening(portName) != send.opening);
    if (!send.broken) {
        midiManager->outputSysEx(portName, reinterpret_cast<unsigned char*>(bytes), length);
    }
}

void SysexManager::beginSend()
{
    // Listed, its port failed and does not open again, or no longer listed: the send cannot go out.
    switch (beginFollowing(Cargo::Setlist)) {
    case MidiManager::OutputForSending::Open:
        break;
    case MidiManager::OutputForSending::NotListed:
        qDebug() << "____ERROR: Cannot send the setlist to" << portName << "-- it is not connected.";
        break;
    case MidiManager::OutputForSending::DoesNotOpen:
        qDebug() << "____ERROR: Cannot send the setlist to" << portName << "-- its port does not open.";
        break;
    }
}

MidiManager::OutputForSending SysexManager::beginFollowing(Cargo cargo)
{
    send = SendProgress();
    send.cargo = cargo;
    sendClock.start();
    arrivals = { { 0, 0 } };
    const MidiManager::OutputForSending port = midiManager->openOutputForSending(portName);
    if (port == MidiManager::OutputForSending::DoesNotOpen) {
        send.followed = true;
        send.broken = true;
        return port;
    }
    // Gone before a port poll saw it: nothing is handed to a port that is not there.
    if (port == MidiManager::OutputForSending::NotListed) {
        send.broken = true;
        send.deviceAbsent = true;
        return port;
    }
    send.opening = midiManager->outputOpening(portName);
    if (const auto delivery = midiManager->trackOutput(send.opening).delivery) {
        send.followed = true;
        send.start = delivery->given;
        deliveredAtStart = delivery->delivered;
        sendFollower->start();
    }
    return port;
}

bool SysexManager::sendGoingOut()
{
    followSend();
    return send.followed && !send.broken && send.arrived < send.total;
}

bool SysexManager::firmwareGoingOut()
{
    return send.cargo == Cargo::Firmware && sendGoingOut();
}

void SysexManager::stopSend()
{
    if (sendGoingOut()) {
        dropUnsent("asked to stop before the device had it all");
    }
}

qint64 SysexManager::sendElapsedMs() const
{
    // No send begun: none is waited for.
    return sendClock.isValid() ? sendClock.elapsed() : std::numeric_limits<qint64>::max();
}

const SysexManager::SendProgress& SysexManager::sendProgress() const
{
    return send;
}

void SysexManager::followSend()
{
    if (!send.followed || send.broken || send.arrived == send.total) {
        sendFollower->stop();
        return;
    }
    const MidiManager::OutputTrack port = midiManager->trackOutput(send.opening);
    if (port.delivery) {
        send.arrived = std::clamp(port.delivery->delivered - send.start, qint64(0), send.total);
    }
    const bool working = port.working && port.delivery;
    const qint64 elapsedMs = sendElapsedMs();
    // A port that failed or closed (or was opened anew) takes no more of the send: what it had
    // sent on by then is what arrived.
    if (!working && send.arrived < send.total) {
        if (send.cargo == Cargo::Firmware && port.deviceGone && mayHaveHadTheRest()) {
            send.arrived = send.total;
            send.endInferred = true;
        } else {
            send.broken = true;
        }
    } else if (working && send.arrived < send.total
        && sendStalled(elapsedMs, port.delivery->delivered - deliveredAtStart)) {
        dropUnsent(qPrintable(QStringLiteral("the device took %1 bytes in the last %2 s")
                                  .arg(arrivals.back().progress - arrivals.front().progress)
                                  .arg(double(elapsedMs - arrivals.front().elapsedMs) / 1000, 0, 'f', 2)));
    }
    if (send.broken || send.arrived == send.total) {
        sendFollower->stop();
        concludeSend();
    }
}

bool SysexManager::mayHaveHadTheRest() const
{
    const Arrival& first = arrivals.front();
    const Arrival& last = arrivals.back();
    const qint64 spanMs = last.elapsedMs - first.elapsedMs;
    // The port sees the device gone at its next look, a scheduling delay perhaps later: what the
    // device took meanwhile, at the pace it had, is not counted.
    const qint64 unseenMs = 3 * MidiOutputPort::inFlightLookMs;
    return spanMs > 0 && (send.total - send.arrived) * spanMs <= (last.progress - first.progress) * unseenMs;
}

void SysexManager::concludeSend()
{
    if (send.cargo != Cargo::Firmware) {
        return;
    }
    if (!send.broken) {
        qDebug() << "firmware sent whole:" << send.total << "bytes";
        firmwareTransferred();
        return;
    }
    // The device keeps the firmware it had: its replies are heard again, and an old version
    // brings the offer back.
    qDebug() << "firmware not sent whole:" << send.arrived << "of" << send.total << "bytes arrived";
    fwUpdated = false;
    updateRequested = false;
    makeLinks();
    Q_EMIT signalFwNotWhole();
    slotQueryTimeout();
}

bool SysexManager::sendStalled(qint64 elapsedMs, qint64 progress)
{
    arrivals.push_back({ elapsedMs, progress });
    while (arrivals.size() > 1 && arrivals[1].elapsedMs <= elapsedMs - stallWindowMs) {
        arrivals.pop_front();
    }
    const Arrival& oldest = arrivals.front();
    const qint64 spanMs = elapsedMs - oldest.elapsedMs;
    // Either count may be a look old: the span between them is judged one look short.
    return spanMs >= stallWindowMs
        && (progress - oldest.progress) * 1000 < leastBytesPerSecond * (spanMs - followIntervalMs);
}

void SysexManager::dropUnsent(const char* why)
{
    qDebug() << "____ERROR: The send to" << portName << "is stopped:" << why;
    send.broken = true;
    sendFollower->stop();
    if (const auto delivery = midiManager->dropUnsentOutput(portName)) {
        send.arrived = std::clamp(delivery->delivered - send.start, qint64(0), send.total);
    }
}
