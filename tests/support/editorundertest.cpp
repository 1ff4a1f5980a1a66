/*
 * Builds the editor as a test drives it. The constructor installs a virtual MIDI system in
 * `MidiService` and then puts a simulated device on it. The destructor drops the window, then the
 * device, then the installed system. Static helpers write preset, setlist and settings files or
 * stage shipped files into the test bundle before `start` creates and shows the real main window.
 * They also build the byte images the device should end up holding. Lookup helpers find widgets
 * and menu actions in the running window and stop the test with `qFatal` when one is missing.
 */
#include "editorundertest.h"

#include "mainwindow.h"
#include "midiservice.h"
#include "imageformatter.h"
#include "importexporthandler.h"
#include "presetinterface.h"
#include "scriptedfilechooser.h"
#include "setlist.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

namespace {

// The resources folder two levels above the fixtures folder given at build time.
const QString shippedResources = QDir::cleanPath(QStringLiteral(VANTELO_TEST_FIXTURES "/../../resources"));

void copyFolder(const QString &from, const QString &to)
{
    // A failed QVERIFY here records the failure and returns from this copy call only, not from the
    // test.
    QVERIFY(QDir().mkpath(to));
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyFolder(entry.filePath(), target);
        } else {
            // `QFile::copy` does not overwrite an existing file, so any earlier copy is removed
            // first.
            QFile::remove(target);
            QVERIFY2(QFile::copy(entry.filePath(), target), qPrintable(target));
            // Owner write is added so that later runs can remove or replace the copied file.
            QVERIFY(QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner));
        }
    }
}

} // namespace

EditorUnderTest::EditorUnderTest()
    : midi(std::make_unique<VirtualMidiSystem>())
{
    // The system is installed before the simulated device is created on it.
    MidiService::install(midi.get());
    device = std::make_unique<SimulatedVantelo>(midi.get());
}

EditorUnderTest::~EditorUnderTest()
{
    // The window goes first, while the device and the MIDI service are still there.
    release();
    device.reset();
    MidiService::install(nullptr);
}

void EditorUnderTest::freshBundle()
{
    // Test mode sends QStandardPaths to test locations, so the user's own files stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    TestBundle::reset();
    QSettings().clear();
}

void EditorUnderTest::release()
{
    window.reset();
}

void EditorUnderTest::quit()
{
    if (window) {
        window->close();
    }
    release();
}

QVariantMap EditorUnderTest::preset(const QString &name, int key01Note1)
{
    // Starts from `PresetInterface`'s default map, so every key the editor expects is present.
    QVariantMap map = PresetInterface().defaultPresetMap;
    map.insert(QStringLiteral("preset_name"), name);
    map.insert(QStringLiteral("voice_b_channel"), 0);
    map.insert(QStringLiteral("key01_note1"), key01Note1);
    return map;
}

QString EditorUnderTest::numberedPresetName(int index)
{
    // The index is padded to at least four digits: 7 gives "Preset 0007", and 12345 stays at five
    // digits.
    return QStringLiteral("Preset %1").arg(index, 4, 10, QLatin1Char('0'));
}

QList<QVariantMap> EditorUnderTest::numberedPresets(int count)
{
    QList<QVariantMap> presets;
    for (int index = 0; index < count; ++index) {
        // First notes run from 36 to 95 and then wrap: index 61 gets 37.
        presets.append(preset(numberedPresetName(index), 36 + index % 60));
    }
    return presets;
}

void EditorUnderTest::writeStore(const QList<QVariantMap> &presets)
{
    QVariantMap store;
    for (const QVariantMap &map : presets) {
        // The key comes from the store's size before each insert, so presets get Preset_000,
        // Preset_001, and so on. QVariantMap sorts keys as text, so past 999 "Preset_1000" sorts
        // between Preset_100 and Preset_101.
        store.insert(QStringLiteral("Preset_%1").arg(store.size(), 3, 10, QLatin1Char('0')), map);
    }
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("Vantelo.json")),
                          QJsonDocument::fromVariant(store).toJson());
}

void EditorUnderTest::writeSetlist(const QStringList &names)
{
    QVariantMap setlist;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Every slot is written; names beyond `Setlist::numSlots` are dropped.
        setlist.insert(Setlist::slotKey(slot), names.value(slot, QStringLiteral("[EMPTY]")));
    }
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("setlist.json")),
                          QJsonDocument::fromVariant(setlist).toJson());
}

void EditorUnderTest::writeSettings(const QVariantMap &global)
{
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("settings.json")),
                          QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("Global"), global}}).toJson());
}

void EditorUnderTest::stageShippedResources()
{
    copyFolder(shippedResources, TestBundle::resourcesPath());
}

QByteArray EditorUnderTest::recordsOf(const QList<QVariantMap> &presets)
{
    QVariantMap image;
    for (const QVariantMap &preset : presets) {
        // Presets are keyed by their position as a decimal string, "0", "1", and so on.
        image.insert(QString::number(image.size()), preset);
    }
    ImageFormatter formatter;
    formatter.formatImage(image);
    // Only the first presets.size() × SCENE::size bytes of the formatted image are returned.
    return QByteArray(reinterpret_cast<const char *>(formatter.imageRaw()), presets.size() * SCENE::size);
}

QByteArray EditorUnderTest::settingsImageOf(const QVariantMap &settings)
{
    ImageFormatter formatter;
    formatter.formatSettings(settings);
    return QByteArray(reinterpret_cast<const char *>(formatter.settingsRaw()), STANDALONE_SETTINGS::size);
}

void EditorUnderTest::stageFirmwareFile()
{
    const QString target = TestBundle::firmwarePath();
    // Removed first because the copy refuses to overwrite an existing file.
    QFile::remove(target);
    QVERIFY(QFile::copy(shippedResources + QStringLiteral("/vantelo.syx"), target));
}

MainWindow *EditorUnderTest::start()
{
    // Assigning a new window destroys any window still held.
    window = std::make_unique<MainWindow>();
    window->show();
    return window.get();
}

MainWindow *EditorUnderTest::startConnected()
{
    // The device is plugged in before the window exists, so it is present when the window starts.
    device->plugIn();
    start();
    return waitUntilConnected() ? window.get() : nullptr;
}

bool EditorUnderTest::waitUntilConnected()
{
    auto *send = window->findChild<QToolButton *>(QStringLiteral("update"));
    // Connection is judged by the tool button named "update" becoming enabled, polled for up to
    // 3000 ms.
    return QTest::qWaitFor([send] { return send->isEnabled(); }, 3000);
}

QWidget *EditorUnderTest::windowWidget() const
{
    return window.get();
}

ScriptedFileChooser *EditorUnderTest::answerFileDialogs(const QStringList &paths)
{
    return ScriptedFileChooser::installOn(*window->importExportHandler, paths);
}

QPushButton *EditorUnderTest::button(QWidget *panel, const char *name)
{
    auto *found = panel->findChild<QPushButton *>(QLatin1String(name));
    if (!found) {
        // `qFatal` aborts the whole test process, not only the current test function.
        qFatal("no button %s", name);
    }
    return found;
}

QAction *EditorUnderTest::findMenuAction(const QString &text) const
{
    // `findChildren` searches recursively, so actions in submenus count as well. The first exact
    // text match wins.
    for (QAction *action : window->mainMenuBar->findChildren<QAction *>()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

QAction *EditorUnderTest::menuAction(const QString &text) const
{
    QAction *action = findMenuAction(text);
    if (!action) {
        qFatal("no menu item %s", qPrintable(text));
    }
    return action;
}
