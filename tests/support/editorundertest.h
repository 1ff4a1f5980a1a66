#ifndef EDITORUNDERTEST_H
#define EDITORUNDERTEST_H

#include "simulatedvantelo.h"
#include "virtualmidisystem.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>

class MainWindow;

// The whole editor as a user meets it: a fresh bundle, the virtual MIDI system with a
// simulated Vantelo on it, and the real main window. Everything is torn down in order.
class EditorUnderTest
{
public:
    EditorUnderTest();
    ~EditorUnderTest();

    // A complete preset that agrees with itself (a recall stores no correction): the default
    // preset with voice B off, under the given name and with the given first note on key 1.
    static QVariantMap preset(const QString &name, int key01Note1 = 60);
    // Writes the preset store file (presets under Preset_000 upward) before the window starts.
    static void writeStore(const QList<QVariantMap> &presets);
    // Writes the setlist file: the names into slots 0 upward, the rest "[EMPTY]".
    static void writeSetlist(const QStringList &names);
    static void writeSettings(const QVariantMap &global);

    // Starts the window; with the device plugged in it waits until the window shows it connected.
    MainWindow *start();
    bool waitUntilConnected();

    std::unique_ptr<VirtualMidiSystem> midi;
    std::unique_ptr<SimulatedVantelo> device;
    std::unique_ptr<MainWindow> window;
};

#endif // EDITORUNDERTEST_H
