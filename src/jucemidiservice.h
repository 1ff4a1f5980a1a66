#ifndef JUCEMIDISERVICE_H
#define JUCEMIDISERVICE_H

#include "midiservice.h"

#include <QSet>

// The MIDI service through JUCE: CoreMIDI on macOS, the ALSA sequencer on Linux. Without a
// MIDI driver (no /dev/snd/seq) JUCE lists nothing.
// On Linux a port that stands for a raw MIDI device (a USB-MIDI device's port) is opened on that
// device instead: the sequencer's bridge to the device keeps at most 4096 bytes of a message and
// drops the rest without a word, while the raw device takes a message of any length.
class JuceMidiService : public MidiService
{
public:
    JuceMidiService();

    QStringList inputPortNames() override;
    QStringList outputPortNames() override;
    std::unique_ptr<MidiInputPort> openInputPort(int index, MidiInputReceiver *receiver) override;
    std::unique_ptr<MidiOutputPort> openOutputPort(int index) override;

private:
    void warnOfSequencerOutput(const QString &name);

    // The ports whose messages go through the sequencer, already warned of once.
    QSet<QString> sequencerOutputsWarned;
};

#endif // JUCEMIDISERVICE_H
