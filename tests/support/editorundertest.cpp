#include "editorundertest.h"

#include "mainwindow.h"
#include "midimanager.h"
#include "midiservice.h"
#include "presetinterface.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QJsonDocument>
#include <QToolButton>
#include <QtTest>

EditorUnderTest::EditorUnderTest()
    : midi(std::make_unique<VirtualMidiSystem>())
{
    MidiService::install(midi.get());
    device = std::make_unique<SimulatedVantelo>(midi.get());
}

EditorUnderTest::~EditorUnderTest()
{
    // The device link leaves its port manager behind on purpose.
    MidiManager *manager = window ? window->sysexManager->midiManager : nullptr;
    window.reset();
    delete manager;
    device.reset();
    MidiService::install(nullptr);
}

QVariantMap EditorUnderTest::preset(const QString &name, int key01Note1)
{
    QVariantMap map = PresetInterface().defaultPresetMap;
    map.insert(QStringLiteral("preset_name"), name);
    map.insert(QStringLiteral("voice_b_channel"), 0);
    map.insert(QStringLiteral("key01_note1"), key01Note1);
    return map;
}

void EditorUnderTest::writeStore(const QList<QVariantMap> &presets)
{
    QVariantMap store;
    for (const QVariantMap &map : presets) {
        store.insert(QStringLiteral("Preset_%1").arg(store.size(), 3, 10, QLatin1Char('0')), map);
    }
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("Vantelo.json")),
                          QJsonDocument::fromVariant(store).toJson());
}

void EditorUnderTest::writeSetlist(const QStringList &names)
{
    QVariantMap setlist;
    for (int slot = 0; slot < 64; ++slot) {
        setlist.insert(QString::number(slot), names.value(slot, QStringLiteral("[EMPTY]")));
    }
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("setlist.json")),
                          QJsonDocument::fromVariant(setlist).toJson());
}

void EditorUnderTest::writeSettings(const QVariantMap &global)
{
    TestBundle::writeFile(TestBundle::presetsPath(QStringLiteral("settings.json")),
                          QJsonDocument::fromVariant(QVariantMap{{QStringLiteral("Global"), global}}).toJson());
}

MainWindow *EditorUnderTest::start()
{
    window = std::make_unique<MainWindow>();
    window->show();
    return window.get();
}

bool EditorUnderTest::waitUntilConnected()
{
    auto *send = window->findChild<QToolButton *>(QStringLiteral("update"));
    return QTest::qWaitFor([send] { return send->isEnabled(); }, 3000);
}
