#ifndef SYSEXMANAGER_H
#define SYSEXMANAGER_H

#include "midimanager.h"

#include <QByteArray>
#include <QObject>
#include <QString>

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
    // Created without a parent and kept for the program's life.
    MidiManager* midiManager = nullptr;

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

    // The stored firmware query, sent as it is.
    const QByteArray firmwareQuery;
    // The reply link; replies already queued when it is dropped still arrive and are ignored.
    QMetaObject::Connection replyLink;
};

#endif // SYSEXMANAGER_H
