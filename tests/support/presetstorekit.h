#ifndef PRESETSTOREKIT_H
#define PRESETSTOREKIT_H

#include <QString>
#include <QStringList>
#include <QVariantMap>

class PresetInterface;

// A preset store set up inside the test bundle, for the handlers that work on one.
namespace PresetStoreKit {

// The default preset under the given name.
QVariantMap defaultPreset(const QString &name);
// Points the store at the test bundle's store file, fills both master maps with default presets
// of the given names, writes the file and makes preset 0 current (-1 when there is none).
void fill(PresetInterface &store, const QStringList &names);
// "P0", "P1", ... : enough names to fill the store, for instance.
QStringList numberedNames(int count);
QString presetKey(int index);
QStringList savedNames(const PresetInterface &store);
QVariantMap storeFile(const PresetInterface &store);

} // namespace PresetStoreKit

// Collects the debug output while it lives, from every thread. startingWith and mentions may be
// asked while other threads still log; messages and sources are read directly once they are done.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages;
    // Where each message was logged, in the same order.
    struct Source
    {
        QString file;
        int line;
        QString function;
    };
    QList<Source> sources;
    QStringList startingWith(const QString &prefix) const;
    // Whether any message holds the text.
    bool mentions(const QString &text) const;
};

#endif // PRESETSTOREKIT_H
