#ifndef SIMULATEDVANTELO_H
#define SIMULATEDVANTELO_H

#include "vantelofirmware.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

class VirtualMidiSystem;

// A Vantelo on the virtual MIDI system, with its ports "Vantelo Port 1" in both directions.
// It answers the firmware query with a status reply built from the packet format, reads the
// editor's settings and preset-image messages with its own reader (checking every CRC) and
// keeps what they hold, and takes a firmware file: it then leaves the port lists and comes
// back after a delay with the firmware chosen for after the update. Messages it cannot take
// are kept, with the reason, in rejected().
class SimulatedVantelo : public QObject {
    Q_OBJECT

public:
    // How it answers the firmware query.
    enum class Reply {
        Status, // a well-formed status reply of the current firmware
        Truncated, // that reply cut to truncatedDataBytes of SysEx data (then F7)
        Silent, // no answer
    };

    static const QString portName;

    explicit SimulatedVantelo(VirtualMidiSystem* midi, QObject* parent = nullptr);

    void plugIn();
    void unplug();
    bool pluggedIn() const;

    VanteloFirmware firmware;
    Reply reply = Reply::Status;
    int truncatedDataBytes = 0;
    VanteloFirmware firmwareAfterUpdate = VanteloFirmware::current();
    int reconnectDelayMs = 1000;

    // The status reply it sends now, as built from the packet format.
    QByteArray statusReply() const;
    // The well-formed status reply of that firmware.
    static QByteArray statusReplyOf(const VanteloFirmware& firmware);

    int queriesReceived = 0;
    int firmwareLoads = 0;
    QByteArray settingsImage;
    QList<QByteArray> presetRecords;
    // The info block of every command message taken, in order.
    QList<QByteArray> infoBlocks;
    QStringList rejected;

Q_SIGNALS:
    void firmwareLoaded();
    void cameBack();

private Q_SLOTS:
    void receive(QString outputName, QByteArray bytes);

private:
    void answerQuery();
    void takeCommand(const QList<QByteArray>& blocks);
    void takeFirmware(const QList<QByteArray>& messages);
    void reject(const QString& reason);

    VirtualMidiSystem* const midi;
    bool present = false;
};

#endif // SIMULATEDVANTELO_H
