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
    // The firmware file has been handed to the port, and the device has neither gone (to restart
    // with it) nor failed.
    bool firmwareGoingOut = false;
    QTimer* queryTimer = nullptr;
    // Runs the accepted update once its wait is over; started again, the wait starts again.
    QTimer* updateDelay = nullptr;
    // Its child: the ports close, in bounded time, when the link goes, whichever way the program
    // ends.
    MidiManager* midiManager = nullptr;

    // A send of the settings and preset images, as far as the device's port can tell.
    struct SendProgress {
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
    };
    // Call before the first image of a send: the images sent from then on are followed. A port
    // waiting to be opened again is opened for it; where the device is listed but its port does
    // not open, the send has failed.
    void beginSend();
    // Whether the send's bytes may still arrive: they are followed, not all there yet, the port
    // still the same and alive, and the device taking them at a tenth of MIDI's pace or more.
    bool sendGoingOut();
    // Ends a send still going out: what has not gone out yet is dropped.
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
    // The device is listed but its port cannot be opened, or failed while the file went out: the
    // update did not reach the device.
    void signalFwUpdateNotSent();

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
    void slotOutputFailed(QString name);

private:
    void makeLinks();
    void dropLinks();
    void sendToDevice(QByteArray bytes);
    void refuseUnreadableFirmwareFile();
    void followSend();
    // Whether the device took fewer of the send's bytes over the last stall window than its
    // least pace allows; once the send is that old.
    bool sendStalled(qint64 elapsedMs);
    void dropUnsent(const char* why);

    // The stored firmware query, sent as it is.
    const QByteArray firmwareQuery;
    // The reply link; replies already queued when it is dropped still arrive and are ignored.
    QMetaObject::Connection replyLink;
    SendProgress send;
    QElapsedTimer sendClock;
    // Follows the send while it goes out, whatever loop the window runs meanwhile.
    QTimer* sendFollower = nullptr;
    struct Arrival {
        qint64 elapsedMs;
        qint64 arrived;
    };
    // The send's arrivals over the last stall window, the oldest at or before its start.
    std::deque<Arrival> arrivals;
};

#endif // SYSEXMANAGER_H
