#ifndef VIRTUALMIDISYSTEM_H
#define VIRTUALMIDISYSTEM_H

#include "midiservice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVector>

class VirtualMidiInputPort;
class VirtualMidiOutputPort;

// A MIDI service for tests. The test decides which ports exist and in which order; every
// message the program sends is recorded per port and announced with messageSent(); messages
// for the program are delivered to its open, started input ports on the system's own thread,
// as a real MIDI service does. Install it with MidiService::install() before the port manager
// is created, and keep it alive until every port manager that uses it is gone.
class VirtualMidiSystem : public QObject, public MidiService {
    Q_OBJECT

public:
    // Input: ports the program reads from (the devices' outgoing side); Output: ports it sends to.
    enum Direction { Input, Output };

    explicit VirtualMidiSystem(QObject* parent = nullptr);
    ~VirtualMidiSystem() override;

    void addPort(Direction direction, const QString& name);
    // The port goes away; ports the program still holds open on it go dead.
    void removePort(Direction direction, const QString& name);
    // Rearranges the listed ports into the given order of names (the same names, no others).
    void reorderPorts(Direction direction, const QStringList& names);
    // A device appearing or vanishing: its port of that name in both directions.
    void plugIn(const QString& name);
    void unplug(const QString& name);

    // Every message sent to the output port of that name, in order.
    QList<QByteArray> sentMessages(const QString& outputName) const;
    void clearSentMessages();
    // How many ports of that name the program holds open, dead ones (port gone) included.
    int openPortCount(Direction direction, const QString& name) const;

    // Queues one message for the program's ports open on the input port of that name; the
    // system's thread delivers it whole. With a piece size, a SysEx message is announced in
    // pieces of that many bytes first, as a long SysEx message arrives from a real device.
    // False when no input port has that name.
    bool deliver(const QString& inputName, const QByteArray& message, int pieceSize = 0);
    // Returns once every message queued so far has been handed to the receivers, so that what
    // they posted on to the GUI thread is waiting there, in order.
    void flushDeliveries();

    // MidiService
    QStringList inputPortNames() override;
    QStringList outputPortNames() override;
    std::unique_ptr<MidiInputPort> openInputPort(int index, MidiInputReceiver* receiver) override;
    std::unique_ptr<MidiOutputPort> openOutputPort(int index) override;

    // Called by the ports.
    // Whether the port that a port of the program is open on still exists: once it is gone, the
    // program's port is dead, even where a port of the same name has come back.
    bool endpointListed(Direction direction, int endpoint) const;
    void setStarted(VirtualMidiInputPort* port, bool started);
    void closeInputPort(VirtualMidiInputPort* port);
    void closeOutputPort(VirtualMidiOutputPort* port);
    void send(VirtualMidiOutputPort* port, const QByteArray& message);

Q_SIGNALS:
    // Emitted on the sending thread, after the message is recorded.
    void messageSent(QString outputName, QByteArray message);

private:
    struct Endpoint {
        int id;
        QString name;
    };

    QVector<Endpoint>& endpoints(Direction direction);
    const QVector<Endpoint>& endpoints(Direction direction) const;
    int endpointId(Direction direction, const QString& name) const;
    bool endpointExists(Direction direction, int id) const;
    QStringList names(Direction direction) const;
    void deliverNow(int endpoint, const QByteArray& message, int pieceSize);

    mutable QMutex mutex;
    QVector<Endpoint> inputEndpoints;
    QVector<Endpoint> outputEndpoints;
    int nextEndpointId = 1;
    QList<VirtualMidiInputPort*> inputPorts;
    QList<VirtualMidiOutputPort*> outputPorts;
    QHash<QString, QList<QByteArray>> sent;
    QThread deliveryThread;
    QObject deliveryContext;
};

#endif // VIRTUALMIDISYSTEM_H
