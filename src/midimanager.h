#ifndef MIDIMANAGER_H
#define MIDIMANAGER_H

#include "midiinputport.h"
#include "midiinputreceiver.h"
#include "midioutputport.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

class MidiService;

// The type name under which incoming messages cross threads: signals and slots that carry a
// message are declared with it, so their normalised signatures read "MidiMessage".
using MidiMessage = juce::MidiMessage;
Q_DECLARE_METATYPE(juce::MidiMessage)

// The program's one window onto the system's MIDI ports: lists them, opens and closes them by
// name, sends to open outputs, polls the port lists every 500 ms and reports each change, and
// hands every message that arrives on an open input on as a signal (from the MIDI thread). A
// port that fails while its device stays listed is no change: the manager opens it again itself.
class MidiManager : public QObject, public MidiInputReceiver {
    Q_OBJECT

public:
    explicit MidiManager(QObject* parent);

    // The current port names; open ports whose names are gone, or that failed, are closed on
    // the way.
    QStringList getInputDevices();
    QStringList getOutputDevices();

    // Whether a port of that name is open (as of the last port-list read).
    bool isInputOpen(const QString& name) const;
    bool isOutputOpen(const QString& name) const;
    // Whether a port of that name is open, or failed with its device still there and is to be
    // opened again by the manager: the caller must not open it itself.
    bool holdsInput(const QString& name) const;
    bool holdsOutput(const QString& name) const;
    // How long a port that failed with its device still there waits before it is opened again,
    // by its failures in a row (each soon after the reopen before it): at once after the first,
    // then 1 s, 2 s, 4 s, and 8 s from then on.
    static int reopenWaitMs(int failuresInARow);
    // What became of the bytes given to the output opened as opening (outputOpening): the port's
    // delivery (MidiOutputPort::delivery), kept as it last stood once the port failed or closed;
    // whether the port is still open and working; whether it ended because its device went.
    // Nothing is known of an opening that is neither open nor the last closed one of its name.
    struct OutputTrack {
        std::optional<MidiOutputPort::Delivery> delivery;
        bool working = false;
        bool deviceGone = false;
    };
    OutputTrack trackOutput(quint64 opening) const;
    // Which opening of the output of that name is open now, counted over all outputs from 1; 0
    // when none is open. A port opened anew has another.
    quint64 outputOpening(const QString& name) const;
    // Drops what the open output of that name has not sent yet (MidiOutputPort::dropUnsent); none
    // when no such port is open or it cannot tell.
    std::optional<MidiOutputPort::Delivery> dropUnsentOutput(const QString& name);
    // The output of that name as a send about to begin finds it, as of a fresh port-list read: one
    // that failed with its device still there and waits to be opened again is opened now.
    enum class OutputForSending { Open, NotListed, DoesNotOpen };
    OutputForSending openOutputForSending(const QString& name);
    // Opens (or opens again) the port of that name; false when it is not listed or does not open.
    bool openInputDevice(QString name);
    bool openOutputDevice(QString name);
    // False when no port of that name is open. Either way a port of that name that failed is no
    // longer opened again.
    bool closeInputDevice(QString name);
    bool closeOutputDevice(QString name);

    // Sends len bytes unchanged as one message, then re-reads both port lists.
    void outputSysEx(QString name, unsigned char* data, int len);
    void outputCC(QString name, int channel, int controller, int value);
    void outputNoteOn(QString name, int channel, int note, int velocity);
    void outputNoteOff(QString name, int channel, int note, int velocity);
    void outputProgramChange(QString name, int channel, int program);

    void handleIncomingMidiMessage(MidiInputPort* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage(
        MidiInputPort* source, const unsigned char* messageData, int numBytesSoFar, double timestamp) override;

Q_SIGNALS:
    void signal_MidiInputsChanged();
    void signal_MidiOutputsChanged();
    void signal_ReceiveMidiInput(QString sourceName, MidiMessage message);
    void signalResendFirmware();

private Q_SLOTS:
    void slot_PollDevices();

private:
    enum class Direction { Input, Output };
    // A port that failed with its device still listed: closed, and opened again by the manager.
    struct FailingPort {
        // In a row, each soon after the reopen before it.
        int failures = 0;
        // Since the last reopen; invalid before it.
        QElapsedTimer sinceReopen;
        // Of the reopen now due, 0 when none is: a reopen whose id is not here was cancelled.
        quint64 reopenId = 0;
    };

    MidiOutputPort* sendingPort(
        const QString& name, const char* failure, const char* notFound, std::optional<int> size = std::nullopt) const;
    QMap<QString, FailingPort>& failingPorts(Direction direction);
    // Sets the reopen of each port that just failed with its device still there, and forgets the
    // failed ports whose names are no longer listed: their device went. True when one of those
    // was still to be opened again, a port closed for the next poll to report.
    bool followFailedPorts(Direction direction, const QStringList& listed, const QStringList& justFailed);
    // Counts the failure of the port just closed and sets its reopen, one log line per run.
    void reopenLater(Direction direction, const QString& name);
    void reopenFailedPort(Direction direction, const QString& name, quint64 reopenId);
    // Closes the open output of that name, keeping what it last told.
    void removeOutput(const QString& name, bool deviceGone);

    MidiService* const service;
    QTimer pollTimer;
    QStringList inputNames;
    QStringList outputNames;
    juce::OwnedArray<MidiInputPort> openInputs;
    QMap<QString, int> inputIndex;
    juce::OwnedArray<MidiOutputPort> openOutputs;
    QMap<QString, int> outputIndex;
    // A port-list read closed an open port (its name had gone, or it had failed) since the last
    // report of its direction.
    bool inputPortDropped = false;
    bool outputPortDropped = false;
    QMap<QString, FailingPort> failingInputs;
    QMap<QString, FailingPort> failingOutputs;
    quint64 lastReopenId = 0;
    QMap<QString, quint64> outputOpenings;
    quint64 lastOutputOpening = 0;
    struct ClosedOutput {
        quint64 opening = 0;
        OutputTrack track;
    };
    // The last closed output of each name.
    QMap<QString, ClosedOutput> closedOutputs;
};

#endif // MIDIMANAGER_H
