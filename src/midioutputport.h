#ifndef MIDIOUTPUTPORT_H
#define MIDIOUTPUTPORT_H

#include <QString>

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// An open output port of the MIDI service. Destroying it closes the port.
class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;

    // The port's name as the MIDI service lists it.
    virtual QString name() const = 0;
    // Sends the message's bytes unchanged, in the order of the calls. It may return before they
    // have all gone out: the port keeps its own copy.
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
    // True once the port has failed for good: its device reported that it is gone (unplugged,
    // even if it is back already) or a write or read failed. Only opening it again helps. Ports
    // that cannot tell stay false.
    virtual bool failed() const
    {
        return false;
    }
    // True once the port has failed because its device went (unplugged, even if it is back
    // already), false when it failed with its device still there (a write or read error). Ports
    // that cannot tell take any failure for the device going.
    virtual bool deviceGone() const
    {
        return failed();
    }

    // What became of the bytes given to sendMessageNow since the port opened.
    struct Delivery {
        qint64 given = 0;
        // Of those, the bytes that have left the port's queue and the device's buffer, as of the
        // port's last look (a fraction of a second ago at most).
        qint64 delivered = 0;
    };
    // Ports that tell it look at their device this often while bytes are on their way, so what
    // they tell is at most this old then.
    static constexpr int inFlightLookMs = 10;
    // Ports that cannot tell (the ALSA sequencer's) give none. A failed port gives the delivery as
    // it last stood: what its device had when the port failed, as of its last look.
    virtual std::optional<Delivery> delivery() const
    {
        return std::nullopt;
    }
    // Throws away what has not gone out yet, the port's queue and the device's buffer, so that the
    // device gets no further byte of it, and gives the delivery as it stood then. From then on the
    // dropped bytes no longer count as given. Ports that cannot tell drop nothing and give none.
    virtual std::optional<Delivery> dropUnsent()
    {
        return std::nullopt;
    }
};

#endif // MIDIOUTPUTPORT_H
