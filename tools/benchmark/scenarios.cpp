#include "scenarios.h"

#include "frameclock.h"
#include "staging.h"

#include "devicemanager.h"
#include "editorundertest.h"
#include "globalpresetinterface.h"
#include "importexporthandler.h"
#include "keyedit.h"
#include "keytab.h"
#include "mainwindow.h"
#include "presetinterface.h"
#include "scriptedfilechooser.h"
#include "setlist.h"
#include "simulatedvantelo.h"
#include "sysexmanager.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using Scenarios::Context;
using Scenarios::Figures;
using Scenarios::median;
using Scenarios::repeatsPerRun;

double milliseconds(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "benchmark run failed: %s\n", what);
        std::exit(EXIT_FAILURE);
    }
}

Figures floorWindow(Context &context)
{
    QTabWidget window;
    for (const char *title : {"Note Entry", "MIDI Parameters", "Setlist", "Settings"}) {
        window.addTab(new QWidget, QString::fromLatin1(title));
    }
    window.show();
    require(context.application.waitForFrame(&window), "the bare window showed no frame");
    return {{QStringLiteral("first frame"), milliseconds(context.sinceStart.nsecsElapsed())}};
}

// The editor as main() starts it, up to its first frame.
std::unique_ptr<MainWindow> startEditor(Context &context, Figures &figures)
{
    auto window = std::make_unique<MainWindow>();
    figures.insert(QStringLiteral("constructed"), milliseconds(context.sinceStart.nsecsElapsed()));
    window->show();
    require(context.application.waitForFrame(window.get()), "the editor showed no frame");
    figures.insert(QStringLiteral("first frame"), milliseconds(context.sinceStart.nsecsElapsed()));
    return window;
}

Figures startUp(Context &context)
{
    Figures figures;
    startEditor(context, figures);
    return figures;
}

// Times `step` (call to return, then with the repaint that follows) for repeatsPerRun steps.
Figures timeSteps(Context &context, MainWindow &window, const std::function<void(int)> &step)
{
    QVector<double> calls;
    QVector<double> withRepaint;
    for (int repeat = 1; repeat <= repeatsPerRun; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        step(repeat);
        calls.append(milliseconds(timer.nsecsElapsed()));
        require(context.application.waitForFrame(&window), "a step showed no frame");
        withRepaint.append(milliseconds(timer.nsecsElapsed()));
    }
    return {{QStringLiteral("call"), median(calls)},
        {QStringLiteral("call max"), *std::max_element(calls.cbegin(), calls.cend())},
        {QStringLiteral("with repaint"), median(withRepaint)}};
}

// Chooses presets all over the store in the preset menu, never the shown one twice.
Figures recall(Context &context)
{
    Figures started;
    const std::unique_ptr<MainWindow> window = startEditor(context, started);
    auto *menu = window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
    require(menu && menu->count() == Staging::largeStoreSize, "the preset menu does not hold the store");
    return timeSteps(context, *window, [&](int repeat) {
        const int index = repeat * 397 % menu->count();
        menu->setCurrentIndex(index);
        require(window->presetInterface->currentPresetIndex == index, "the recall did not recall the preset");
    });
}

// Changes key 1's first note on the Note Entry tab, back and forth, so every other edit makes
// the preset dirty and the next one clean again.
Figures edit(Context &context)
{
    Figures started;
    const std::unique_ptr<MainWindow> window = startEditor(context, started);
    auto *note = window->keyTab->keyEdits[0]->findChild<QSpinBox *>(QStringLiteral("note1"));
    require(note != nullptr, "key 1 has no first note field");
    const int saved = note->value();
    return timeSteps(context, *window, [&](int repeat) {
        note->setValue(repeat % 2 ? saved + 1 : saved);
        const QVariantMap preset = window->presetInterface->getPresetMap(window->presetInterface->currentPresetIndex);
        require(preset.value(QStringLiteral("key01_note1")).toInt() == note->value(), "the edit was not stored");
    });
}

// Whether the simulated Vantelo took the settings image and the preset image of every slot,
// each whole and with its checks right.
bool deviceHasTheSend(const SimulatedVantelo &device, const MainWindow &window)
{
    return device.settingsImage == EditorUnderTest::settingsImageOf(window.globalPresetInterface->globalSettings())
        && device.presetRecords.size() == Setlist::numSlots && device.rejected.isEmpty();
}

// The send button's flow with every slot filled, to a simulated Vantelo shown connected: a send
// to a device no longer listed is refused at once and waits for nothing. The setlist writes its
// file after each slot change and once more before the send; its last write before the first
// message ends the compaction. The settings file is written next, before their image.
Figures send(Context &)
{
    EditorUnderTest editor;
    MainWindow *const window = editor.startConnected();
    require(window != nullptr, "the editor did not show the Vantelo connected");
    QElapsedTimer clock;
    QVector<qint64> messagesSent;
    qint64 lastSetlistWrite = 0;
    QObject::connect(&window->imageFormatter.deviceManager, &DeviceManager::sigSysex,
        [&] { messagesSent.append(clock.nsecsElapsed()); });
    QObject::connect(window->setlistTab, &Setlist::signalSetlistDirty, [&] {
        if (messagesSent.isEmpty()) {
            lastSetlistWrite = clock.nsecsElapsed();
        }
    });
    clock.start();
    window->slotCleanUpSetlist();
    const qint64 returned = clock.nsecsElapsed();
    require(messagesSent.size() == 2, "the send did not make its two messages");
    require(!window->sysexManager->sendProgress().broken, "the send was refused or broke off");
    require(deviceHasTheSend(*editor.device, *window),
        "the Vantelo did not get the settings image and the preset image of every slot");
    require(!window->setlistTab->setlistMap.values().contains(QStringLiteral("[EMPTY]")), "the setlist lost a slot");
    return {{QStringLiteral("compaction"), milliseconds(lastSetlistWrite)},
        {QStringLiteral("settings image"), milliseconds(messagesSent.at(0) - lastSetlistWrite)},
        {QStringLiteral("preset image"), milliseconds(messagesSent.at(1) - messagesSent.at(0))},
        {QStringLiteral("wait"), milliseconds(returned - messagesSent.at(1))}};
}

// SAVE on the Note Entry tab's edited preset, as the button does it: the whole store is written.
Figures save(Context &context)
{
    Figures started;
    const std::unique_ptr<MainWindow> window = startEditor(context, started);
    auto *saveButton = window->findChild<QToolButton *>(QStringLiteral("save"));
    require(saveButton != nullptr, "the window has no SAVE button");
    PresetInterface &store = *window->presetInterface;
    QVector<double> saves;
    for (int repeat = 1; repeat <= repeatsPerRun; ++repeat) {
        const int note = 36 + repeat % 60;
        store.slotStoreValue(QStringLiteral("key01_note1"), note, -1);
        QElapsedTimer timer;
        timer.start();
        saveButton->click();
        saves.append(milliseconds(timer.nsecsElapsed()));
        require(store.jsonMasterMap.value(store.slotGetPresetStringFromInt(store.currentPresetIndex))
                        .toMap()
                        .value(QStringLiteral("key01_note1"))
                == note,
            "the save did not save the edit");
    }
    return {{QStringLiteral("save"), median(saves)}};
}

// The store file read into the two master maps, as start-up reads it, without the window.
Figures readStore(Context &)
{
    PresetInterface store;
    store.slotUpdateJSONPath();
    QVector<double> reads;
    for (int repeat = 0; repeat < repeatsPerRun; ++repeat) {
        store.jsonMasterMap.clear();
        store.jsonMasterMapCopy.clear();
        QElapsedTimer timer;
        timer.start();
        store.slotReadJSON();
        reads.append(milliseconds(timer.nsecsElapsed()));
        require(store.slotGetNumPresetsInJson() == Staging::largeStoreSize, "the read did not read the store");
    }
    return {{QStringLiteral("read"), median(reads)}};
}

// The window built a second time in one process, to its first frame: the first build has loaded
// what every window shares (fonts, styles, images), so this is the editor's own work.
Figures rebuild(Context &context)
{
    Figures first;
    startEditor(context, first);
    QElapsedTimer timer;
    timer.start();
    const auto window = std::make_unique<MainWindow>();
    window->show();
    require(context.application.waitForFrame(window.get()), "the second window showed no frame");
    return {{QStringLiteral("rebuilt"), milliseconds(timer.nsecsElapsed())}};
}

// "Import All Presets from V1.0" from the File menu, into an empty store.
Figures import(Context &context)
{
    Figures started;
    const std::unique_ptr<MainWindow> window = startEditor(context, started);
    ScriptedFileChooser::installOn(*window->importExportHandler, {context.collectionPath});
    auto *command = window->findChild<QAction *>(QStringLiteral("importOldPresets"));
    require(command != nullptr, "the File menu has no version 1.0 import");
    QElapsedTimer timer;
    timer.start();
    command->trigger();
    const double took = milliseconds(timer.nsecsElapsed());
    require(window->presetInterface->slotGetNumPresetsInJson() == Staging::largeStoreSize,
        "the import did not add every preset");
    return {{QStringLiteral("import"), took}};
}

} // namespace

namespace Scenarios {

const QList<Scenario> &all()
{
    static const QList<Scenario> scenarios = {
        {QStringLiteral("floor"), Store::Empty, 15, floorWindow},
        {QStringLiteral("start-empty"), Store::Empty, 15, startUp},
        {QStringLiteral("start-1000"), Store::Large, 15, startUp},
        {QStringLiteral("rebuild-empty"), Store::Empty, 9, rebuild},
        {QStringLiteral("rebuild-1000"), Store::Large, 9, rebuild},
        {QStringLiteral("read-1000"), Store::Large, 5, readStore},
        {QStringLiteral("save-1000"), Store::Large, 5, save},
        {QStringLiteral("recall-1000"), Store::Large, 5, recall},
        {QStringLiteral("edit-1000"), Store::Large, 5, edit},
        {QStringLiteral("send-64"), Store::Large, 5, send},
        {QStringLiteral("import-1000"), Store::Empty, 3, import},
    };
    return scenarios;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

const Scenario *find(const QString &name)
{
    for (const Scenario &scenario : all()) {
        if (scenario.name == name) {
            return &scenario;
        }
    }
    return nullptr;
}

} // namespace Scenarios
