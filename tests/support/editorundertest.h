#ifndef EDITORUNDERTEST_H
#define EDITORUNDERTEST_H

#include "simulatedvantelo.h"
#include "virtualmidisystem.h"

#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class MainWindow;
class QAction;
class QPushButton;
class ScriptedFileChooser;

// The whole editor as a user meets it: a fresh bundle, the virtual MIDI system with a
// simulated Vantelo on it, and the real main window. Everything is torn down in order.
class EditorUnderTest
{
public:
    EditorUnderTest();
    ~EditorUnderTest();

    // An empty Resources folder and no remembered application settings, as on a new machine.
    // Call it before writing the files a test starts from.
    static void freshBundle();

    // A complete preset that agrees with itself (a recall stores no correction): the default
    // preset with voice B off, under the given name and with the given first note on key 1.
    static QVariantMap preset(const QString &name, int key01Note1 = 60);
    // "Preset 0000", "Preset 0001", ...: the names of numberedPresets.
    static QString numberedPresetName(int index);
    // A full store's worth of presets as the benchmark lays it out: numbered names, the first
    // notes of key 1 running from 36 upward.
    static QList<QVariantMap> numberedPresets(int count);
    // Writes the preset store file (presets under Preset_000 upward) before the window starts.
    static void writeStore(const QList<QVariantMap> &presets);
    // Writes the setlist file: the names into slots 0 upward, the rest "[EMPTY]".
    static void writeSetlist(const QStringList &names);
    static void writeSettings(const QVariantMap &global);
    // Puts what the build stages into the bundle's Resources folder (the shipped presets and
    // settings, the blank preset, the firmware file), as the program finds it at its first start.
    static void stageShippedResources();
    // Only the firmware file the build ships.
    static void stageFirmwareFile();

    // What the device should hold after a send: the records of these presets in this order,
    // and the settings image of this settings map, as the editor's image formatter builds them.
    static QByteArray recordsOf(const QList<QVariantMap> &presets);
    static QByteArray settingsImageOf(const QVariantMap &settings);

    // Starts the window; with the device plugged in it waits until the window shows it connected.
    MainWindow *start();
    bool waitUntilConnected();
    // Plugs the device in and starts the window; null when the window does not show the device
    // connected within three seconds.
    MainWindow *startConnected();
    // Closes the window as the user does and lets it go; start() then starts the editor
    // afresh on the same bundle, as the next run of the program does.
    void quit();

    // Answers the window's file dialogs with these paths, in order.
    ScriptedFileChooser *answerFileDialogs(const QStringList &paths);

    // The window's one widget of that class and object name, dialog panels included; the test
    // stops when there is none.
    template<typename T>
    T *find(const QString &name) const
    {
        const QList<T *> found = windowWidget()->findChildren<T *>(name);
        if (found.size() != 1) {
            qFatal("%d widgets named %s", found.size(), qPrintable(name));
        }
        return found.first();
    }
    template<typename T>
    T *find(const char *name) const
    {
        return find<T>(QLatin1String(name));
    }
    // The button of that object name on a dialog panel; the test stops when there is none.
    static QPushButton *button(QWidget *panel, const char *name);
    QAction *menuAction(const QString &text) const;
    // The same, or null when no menu holds an item of that text.
    QAction *findMenuAction(const QString &text) const;

    std::unique_ptr<VirtualMidiSystem> midi;
    std::unique_ptr<SimulatedVantelo> device;
    std::unique_ptr<MainWindow> window;

private:
    void release();
    QWidget *windowWidget() const;
};

#endif // EDITORUNDERTEST_H
