// What the two import fuzz targets share: a Qt application, a preset store in a scratch
// folder that each input starts from anew, a file chooser that answers with the input's file,
// and the checks every import must pass. A failed check stops the fuzzer (__builtin_trap).
#ifndef IMPORTFUZZING_H
#define IMPORTFUZZING_H

#include "filechooser.h"
#include "importexporthandler.h"
#include "presetinterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ImportFuzzing {

class InputChooser : public FileChooser
{
public:
    explicit InputChooser(QString path)
        : path(std::move(path))
    {
    }
    QString existingFileToOpen(QWidget *, const QString &, const QString &, const QString &) override
    {
        return path;
    }
    QString anyFileToOpen(QWidget *, const QString &, const QString &, const QString &) override
    {
        return path;
    }

private:
    QString path;
};

inline void check(bool holds)
{
    if (!holds) {
        __builtin_trap();
    }
}

struct Rig
{
    QString folder;
    QString inputPath;
    std::unique_ptr<PresetInterface> store;
    std::unique_ptr<ImportExportHandler> handler;
};

inline Rig &rig()
{
    static Rig instance;
    return instance;
}

// The application, without a display and without log output.
inline void initialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QApplication application(*argc, *argv);
    Rig &r = rig();
    r.folder = QDir::tempPath() + QStringLiteral("/vantelo-import-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(r.folder);
    r.inputPath = r.folder + QStringLiteral("/input");
    r.store = std::make_unique<PresetInterface>();
    r.handler = std::make_unique<ImportExportHandler>(r.store.get());
    r.handler->setFileChooser(std::make_unique<InputChooser>(r.inputPath));
}

// A store of two saved presets, written to its file, preset 0 current; the input in its file.
inline void prepare(const uint8_t *data, size_t size)
{
    Rig &r = rig();
    PresetInterface &store = *r.store;
    store.jsonPath = r.folder + QStringLiteral("/Vantelo.json");
    store.jsonMasterMap.clear();
    for (int i = 0; i < 2; ++i) {
        QVariantMap preset = store.defaultPresetMap;
        preset.insert(QStringLiteral("preset_name"), QStringLiteral("Stored %1").arg(i));
        store.jsonMasterMap.insert(store.slotGetPresetStringFromInt(i), preset);
    }
    store.jsonMasterMapCopy = store.jsonMasterMap;
    store.currentPresetIndex = 0;
    store.slotWriteJSON(store.jsonMasterMap);
    QFile input(r.inputPath);
    input.open(QIODevice::WriteOnly | QIODevice::Truncate);
    input.write(reinterpret_cast<const char *>(data), qint64(size));
}

// After an import: every preset from the first new one on holds exactly the default preset's
// keys and was saved as it is held; no two presets share a name; the file holds the saved store
// (compared as JSON: a null read back is a null QVariant where memory holds an empty one).
inline void checkStore(int firstNew)
{
    PresetInterface &store = *rig().store;
    const int count = store.slotGetNumPresetsInJson();
    QSet<QString> names;
    for (int i = 0; i < count; ++i) {
        const QString key = store.slotGetPresetStringFromInt(i);
        const QVariantMap saved = store.jsonMasterMap.value(key).toMap();
        names.insert(saved.value(QStringLiteral("preset_name")).toString());
        if (i >= firstNew) {
            check(saved.keys() == store.defaultPresetMap.keys());
            check(store.jsonMasterMapCopy.value(key) == store.jsonMasterMap.value(key));
        }
    }
    check(names.size() == count);
    QFile file(store.jsonPath);
    check(file.open(QIODevice::ReadOnly));
    check(QJsonDocument::fromJson(file.readAll()) == QJsonDocument::fromVariant(store.jsonMasterMap));
}

} // namespace ImportFuzzing

// Each target is one translation unit that includes this header once.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ImportFuzzing::initialize(argc, argv);
    return 0;
}

#endif // IMPORTFUZZING_H
