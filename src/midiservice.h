#ifndef MIDISERVICE_H
#define MIDISERVICE_H

#include <QStringList>

#include <memory>

class MidiInputPort;
class MidiInputReceiver;
class MidiOutputPort;

// The operating system's MIDI service as the port manager sees it: port names in the system's
// order, ports opened by their index in those lists and closed by destroying them. The program
// runs on JUCE's; tests put a virtual one in its place.
class MidiService {
public:
    virtual ~MidiService() = default;

    virtual QStringList inputPortNames() = 0;
    virtual QStringList outputPortNames() = 0;
    // Opens the port at index of the current list; null when there is none there or it does not
    // open. The receiver gets the port's messages once it is started.
    virtual std::unique_ptr<MidiInputPort> openInputPort(int index, MidiInputReceiver* receiver) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutputPort(int index) = 0;

    // The service that port managers created from now on use: the installed one, else JUCE's.
    static MidiService* system();
    // Puts service in place of JUCE's for port managers created afterwards; null puts JUCE's back.
    // The caller keeps it alive for as long as those managers live.
    static void install(MidiService* service);
};

#endif // MIDISERVICE_H
