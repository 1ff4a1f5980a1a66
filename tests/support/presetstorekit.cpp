/*
 * Sets up preset stores for tests and captures Qt's log output. The kit fills a store with named
 * default presets, writes them to the test bundle's store file, and reads the names and the file
 * back. It takes preset keys from the store's own index-to-key conversion. LogCapture installs a
 * message handler for its lifetime, records each message with its source under a shared mutex, and
 * passes the message on to the handler it replaced.
 */
#include "presetstorekit.h"

#include "presetinterface.h"
#include "testbundle.h"

#include <QJsonDocument>

#include <mutex>

namespace PresetStoreKit {

QVariantMap defaultPreset(const QString &name)
{
    // A fresh store supplies the defaults, so the passed store's own state plays no part.
    PresetInterface reference;
    QVariantMap preset = reference.defaultPresetMap;
    preset.insert(QStringLiteral("preset_name"), name);
    return preset;
}

void fill(PresetInterface &store, const QStringList &names)
{
    store.jsonPath = TestBundle::presetsPath(QStringLiteral("Vantelo.json"));
    store.jsonMasterMap.clear();
    for (int i = 0; i < names.size(); ++i) {
        store.jsonMasterMap.insert(presetKey(i), defaultPreset(names.at(i)));
    }
    store.jsonMasterMapCopy = store.jsonMasterMap;
    store.slotWriteJSON(store.jsonMasterMap);
    // With no names there is no preset to make current, hence -1.
    store.currentPresetIndex = names.isEmpty() ? -1 : 0;
}

QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("P%1").arg(i);
    }
    return names;
}

QString presetKey(int index)
{
    // Keys come from a temporary store's conversion rather than from a format of the kit's own.
    return PresetInterface().slotGetPresetStringFromInt(index);
}

QStringList savedNames(const PresetInterface &store)
{
    QStringList names;
    // A QVariantMap iterates in key order, so the names follow the sorted preset keys.
    for (const QVariant &preset : store.jsonMasterMap) {
        names.append(preset.toMap().value(QStringLiteral("preset_name")).toString());
    }
    return names;
}

QVariantMap storeFile(const PresetInterface &store)
{
    return QJsonDocument::fromJson(TestBundle::readFile(store.jsonPath)).toVariant().toMap();
}

} // namespace PresetStoreKit

namespace {

LogCapture *activeCapture = nullptr;
QtMessageHandler previousHandler = nullptr;
// Ports log from threads of their own, at times while the GUI thread logs too. A standard mutex:
// ThreadSanitizer sees it, unlike Qt's in its uninstrumented library.
std::mutex captureLock;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        const std::lock_guard<std::mutex> guard(captureLock);
        if (activeCapture) {
            activeCapture->messages.append(message);
            activeCapture->sources.append(
                {QString::fromUtf8(context.file), context.line, QString::fromUtf8(context.function)});
        }
    }
    // The previous handler is called after the lock is released, so its output never runs while
    // other threads wait to log.
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

LogCapture::LogCapture()
{
    const std::lock_guard<std::mutex> guard(captureLock);
    activeCapture = this;
    // The replaced handler is kept for chaining, and the destructor restores it.
    previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    const std::lock_guard<std::mutex> guard(captureLock);
    qInstallMessageHandler(previousHandler);
    activeCapture = nullptr;
}

QStringList LogCapture::startingWith(const QString &prefix) const
{
    // Locked because port threads may still be appending while a test asks.
    std::lock_guard<std::mutex> guard(captureLock);
    QStringList found;
    for (const QString &message : messages) {
        if (message.startsWith(prefix)) {
            found.append(message);
        }
    }
    return found;
}

bool LogCapture::mentions(const QString &text) const
{
    std::lock_guard<std::mutex> guard(captureLock);
    for (const QString &message : messages) {
        if (message.contains(text)) {
            return true;
        }
    }
    return false;
}
