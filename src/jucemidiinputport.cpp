#include "jucemidiinputport.h"

#include "midiinputreceiver.h"

#include <mutex>

// JUCE's callback for one input: hands messages to the receiver while delivering, and nothing
// once stopped or detached (its port gone while JUCE's input is kept).
class JuceMidiInputPort::Delivery final : public juce::MidiInputCallback
{
public:
    Delivery(MidiInputPort *port, MidiInputReceiver *receiver)
        : port(port)
        , receiver(receiver)
    {
    }

    void setDelivering(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        delivering = on;
    }
    void detach()
    {
        std::lock_guard<std::mutex> guard(lock);
        delivering = false;
        port = nullptr;
    }

    void handleIncomingMidiMessage(juce::MidiInput *, const juce::MidiMessage &message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (delivering) {
            receiver->handleIncomingMidiMessage(port, message);
        }
    }
    void handlePartialSysexMessage(
        juce::MidiInput *, const juce::uint8 *messageData, int numBytesSoFar, double timestamp) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (delivering) {
            receiver->handlePartialSysexMessage(port, messageData, numBytesSoFar, timestamp);
        }
    }

private:
    std::mutex lock;
    MidiInputPort *port;
    MidiInputReceiver *const receiver;
    bool delivering = false;
};

// A closed port's running JUCE input with its detached callback, kept until the next one.
struct JuceMidiInputPort::KeptInput
{
    std::unique_ptr<Delivery> delivery;
    // After the delivery: closes first.
    std::unique_ptr<juce::MidiInput> input;
};

std::unique_ptr<MidiInputPort> JuceMidiInputPort::open(
    const juce::String &identifier, const QString &name, MidiInputReceiver *receiver)
{
    std::unique_ptr<JuceMidiInputPort> port(new JuceMidiInputPort(name, receiver));
    port->input = juce::MidiInput::openDevice(identifier, port->delivery.get());
    if (!port->input) {
        return nullptr;
    }
    return port;
}

JuceMidiInputPort::JuceMidiInputPort(const QString &name, MidiInputReceiver *receiver)
    : portName(name)
    , delivery(std::make_unique<Delivery>(this, receiver))
{
}

JuceMidiInputPort::~JuceMidiInputPort()
{
    delivery->detach();
    if (!running) {
        return;
    }
    static std::unique_ptr<KeptInput> kept;
    // The new one is in place before the old one closes: JUCE's count of running inputs never
    // drops to none.
    auto next = std::make_unique<KeptInput>();
    next->delivery = std::move(delivery);
    next->input = std::move(input);
    kept.swap(next);
}

QString JuceMidiInputPort::name() const
{
    return portName;
}

void JuceMidiInputPort::start()
{
    if (!running) {
        input->start();
        running = true;
    }
    delivery->setDelivering(true);
}

void JuceMidiInputPort::stop()
{
    delivery->setDelivering(false);
}
