#ifndef SYSEXMANAGER_H
#define SYSEXMANAGER_H

#include "midimanager.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QTimer;

// The live dialogue with the device: opens its ports by name, follows the port lists to know
// whether it is connected, asks for its firmware until a reply comes, tells a matching reply
// from an out-of-date one, loads the firmware file on request and sends the editor's
// settings and preset images.
class SysexManager : public QObject {
    Q_OBJECT

public:
    explicit SysexManager(QObject* parent);

    // The firmware version this editor expects the device to run.
    static QString expectedFirmwareVersion();

    QString portName;
    QString firmwarePath;
    bool connected = false;
    bool firmwareOk = false;
    bool updateRequested = false;
    bool fwUpdated = false;
    bool updateCancelled = false;
    QTimer* queryTimer = nullptr;
    // Runs the accepted update once its wait is over; started again, the wait starts again.
    QTimer* updateDelay = nullptr;
    // Runs from when the device has had the whole firmware file until it answers again.
    QTimer* restartWait = nullptr;
    // How long that may take: a device restarts with its new firmware well within it.
    qint64 restartAllowanceMs = 30000;
    // Its child: the ports close, in bounded time, when the link goes, whichever way the program
    // ends.
    MidiManager* midiManager = nullptr;

    // What a send carries: the settings and preset images, or the firmware file.
    enum class Cargo { Setlist, Firmware };
    // A send, as far as the device's port can tell.
    struct SendProgress {
        Cargo cargo = Cargo::Setlist;
        // The port tells what its device has, or there was no open port for the send; of a send
        // not followed nothing more is known.
        bool followed = false;
        // The port failed, went or was not open, or the device took the bytes too slowly: what it
        // had not sent on by then is lost, and none of the rest goes out. Also of a send not
        // followed, whose port went before one of its images.
        bool broken = false;
        // The opening of the port that took the send (0: none was open), and what it had been
        // given before it.
        quint64 opening = 0;
        qint64 start = 0;
        qint64 total = 0;
        // Of the send's bytes, those the device has had, as of the last look.
        qint64 arrived = 0;
        // The device went as the firmware's last bytes left the port: it is taken to have had them
        // all, which no count showed.
        bool endInferred = false;
        // The device was no longer listed when the send began: nothing of it went out.
        bool deviceAbsent = false;
    };
    // Call before the first image of a send: the images sent from then on are followed. A port
    // waiting to be opened again is opened for it; where the device is listed but its port does
    // not open, the send has failed.
    void beginSend();
    // Whether the send's bytes may still arrive: they are followed, not all there yet, the port
    // still the same and alive, and the device taking them at a tenth of MIDI's pace or more.
    bool sendGoingOut();
    // The firmware file is followed on its way and the device does not have it all yet.
    bool firmwareGoingOut();
    // Ends a send still going out, the setlist's or the firmware's: what has not gone out yet is
    // dropped, and nothing more is told of it.
    void stopSend();
    // Since the last send began (with none, the longest time there is).
    qint64 sendElapsedMs() const;
    const SendProgress& sendProgress() const;

Q_SIGNALS:
    void signalConnected(bool connected);
    void signalOpenFwDialog();
    void signalFwUpdateStarted();
    void signalFwUpdateFinished();
    void signalFwVersion(QString fwVersionNum);
    void signalStartTimer(int ms);
    void signalStopTimer();
    // The firmware file at the path is missing or cannot be read: the update sent nothing.
    void signalFwFileUnreadable(QString path);
    // The device is listed but its port cannot be opened: nothing of the update was sent.
    void signalFwPortNotOpened(QString portName);
    // The device went while the accepted update waited to begin: nothing of it was sent.
    void signalFwDeviceWentBeforeUpdate(QString portName);
    // The port failed, stalled or went before the device had the whole firmware file: the send's
    // progress tells how much of it arrived.
    void signalFwNotWhole();
    // The whole firmware file has gone out to the device, as far as its port can tell.
    void signalFwTransferred();
    // The device had the whole firmware file and has not answered since, within the restart wait.
    void signalFwDeviceNotBack(QString portName);

public Q_SLOTS:
    void slotStartTimer(int ms);
    void slotStopTimer();
    void slotSetUpMidiPorts();
    void slotMidiOutputsChanged();
    void slotMidiInputsChanged();
    void slotClosePorts();
    void slotSendFwQuery();
    void slotQueryTimeout();
    void slotReceiveFwQuery(QString sourceName, const MidiMessage& message);
    void slotCancelFwUpdate();
    void slotUpdateFw();
    void slotResetVariables();
    void slotSendSettingsOrPresetImage(char* presetOrSettingsImage, int length);

private:
    void makeLinks();
    void dropLinks();
    void sendToDevice(QByteArray bytes);
    void refuseUnreadableFirmwareFile();
    // Starts following a send of that cargo on the device's port, opened for it where it waits to
    // be opened again; a port that does not open has failed the send.
    MidiManager::OutputForSending beginFollowing(Cargo cargo);
    // Hands one part of the send to the port, unless its port has already gone.
    void sendFollowed(char* bytes, int length);
    void followSend();
    // Once a followed send has arrived whole or failed: tells what became of the firmware.
    void concludeSend();
    // The device has the whole firmware file, or will once the bytes still on their way have
    // arrived, and is to restart with it.
    void firmwareTransferred(qint64 stillArrivingMs = 0);
    // The device went right as the firmware's last bytes left the port: within what its pace let
    // it take since the port's last look, it may have had them all, and restarts with them.
    bool mayHaveHadTheRest() const;
    // Whether the device took fewer bytes over the last stall window than its least pace allows;
    // once the send is that old.
    bool sendStalled(qint64 elapsedMs, qint64 progress);
    void dropUnsent(const char* why);

    // The stored firmware query, sent as it is.
    const QByteArray firmwareQuery;
    // The reply link; replies already queued when it is dropped still arrive and are ignored.
    QMetaObject::Connection replyLink;
    SendProgress send;
    QElapsedTimer sendClock;
    // Follows the send while it goes out, whatever loop the window runs meanwhile.
    QTimer* sendFollower = nullptr;
    // What the device had sent on when the send began: its pace counts every byte it takes since,
    // so bytes queued before the send do not make the send's own look stalled.
    qint64 deliveredAtStart = 0;
    struct Arrival {
        qint64 elapsedMs;
        // The bytes the device took since the send began.
        qint64 progress;
    };
    // The looks over the last stall window, the oldest at or before its start.
    std::deque<Arrival> arrivals;
};

#endif // SYSEXMANAGER_H
