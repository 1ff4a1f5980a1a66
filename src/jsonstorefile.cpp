#include "jsonstorefile.h"

#include "fastjson.h"
#include "storefileproblems.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>

namespace {

// Files no write may replace while the program runs, each with the reason a write is told: an
// unreadable file whose copy could not be made, whose text is kept nowhere else, and a companion
// of such a file, or one whose own copy could not be made, which would lose what the two held
// together.
QHash<QString, QString> &heldFiles()
{
    static QHash<QString, QString> files;
    return files;
}

const QString unkeptReason = QStringLiteral("it could not be read and no copy of it could be made");

void report(const QString &path, const QString &problem)
{
    StoreFileProblems::instance().report(path, problem);
}

// Tells the window that the file could not be written, and why; always false.
bool writeFailed(const QString &path, const QString &reason)
{
    report(path, QStringLiteral("This file cannot be written: %1. Your last change is not saved in it.").arg(reason));
    return false;
}

// Tells the window that the file could not be read, and why; always false.
bool readFailed(const QString &path, const QString &reason)
{
    report(path,
        QStringLiteral("This file cannot be read: %1. What it holds is not shown, and nothing is saved in it.")
            .arg(reason));
    return false;
}

// Tells the window that the folder of the file takes no write, and why: once for all its files.
void reportUnwritableFolder(const QString &path, const QString &reason)
{
    StoreFileProblems::instance().reportUnwritable(QFileInfo(path).absolutePath(),
        QStringLiteral("Files in this folder can be read but not written: %1. What they hold is shown, "
                       "but changes cannot be kept here.")
            .arg(reason));
}

// Whether a file that is not there could not be made because its folder takes no new file: the
// folder's notice says it all then. A link that leads nowhere is a file of its own that cannot
// be read.
bool folderTakesNoNewFile(const QString &path)
{
    const QFileInfo file(path);
    return !file.isSymLink() && file.dir().exists();
}

// Tells the window that the file holds what the editor shows again; always true.
bool written(const QString &path)
{
    StoreFileProblems::instance().reportWritten(path);
    return true;
}

// A companion that is not there, or a file that holds nothing, has nothing to keep.
bool holdsSomething(const QString &path)
{
    const QFileInfo file(path);
    return file.exists() && !(file.isFile() && file.size() == 0);
}

// Holds the companion of an unreadable file as it is while the program runs; returns the
// notice's sentence of it, which begins with what happened.
QString holdCompanion(const JsonStoreFile::Companion &companion, const QString &path, const QString &happened)
{
    heldFiles().insert(companion.path,
        QStringLiteral("it goes with %1, which could not be read, and is left as it is with it")
            .arg(QFileInfo(path).fileName()));
    return QStringLiteral(" %1 %2: nothing is saved in %3 while the editor runs.")
        .arg(companion.description, happened, QFileInfo(companion.path).fileName());
}

// Copies the companion under the time its store file was set aside; returns what the notice
// says of it. A copy that cannot be made does not undo the store file's own, but holds the
// companion as it is: what it names is gone from the file started anew.
QString keepCompanion(const JsonStoreFile::Companion &companion, const QString &path, const QString &stamp)
{
    const QString copyPath = QStringLiteral("%1.set-aside-%2").arg(companion.path, stamp);
    QFile file(companion.path);
    if (file.copy(copyPath)) {
        qDebug() << "JSON file" << companion.path << "that goes with it kept as" << copyPath;
        return QStringLiteral(" %1 was kept as %2.").arg(companion.description, QFileInfo(copyPath).fileName());
    }
    qDebug() << "JSON file" << companion.path << "that goes with it could not be kept as" << copyPath << ":"
             << file.errorString();
    return holdCompanion(companion, path, QStringLiteral("could not be copied, so it is left as it is"));
}

bool keepUnreadableCopy(
    const QString &path, const QByteArray &content, const QList<JsonStoreFile::Companion> &companions)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString copyPath = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    QFile copy(copyPath);
    if (copy.open(QIODevice::WriteOnly) && copy.write(content) == content.size() && copy.flush()) {
        qDebug() << "Unreadable JSON file" << path << "kept as" << copyPath;
        QString notice
            = QStringLiteral("This file could not be read. It was set aside as %1, and the editor starts it anew.")
                  .arg(QFileInfo(copyPath).fileName());
        for (const JsonStoreFile::Companion &companion : companions) {
            if (holdsSomething(companion.path)) {
                notice += keepCompanion(companion, path, stamp);
            }
        }
        report(path, notice);
        return true;
    }
    copy.close();
    copy.remove();
    qDebug() << "Unreadable JSON file" << path << "could not be kept as" << copyPath << "and will not be written over";
    QString notice = QStringLiteral("This file could not be read, and no copy of it could be made. It is left as it "
                                    "is: nothing is saved in it while the editor runs.");
    for (const JsonStoreFile::Companion &companion : companions) {
        if (holdsSomething(companion.path)) {
            notice += holdCompanion(companion, path, QStringLiteral("is left as it is too"));
        }
    }
    report(path, notice);
    return false;
}

// Whether every byte reached the file. QSaveFile reports a write that stopped part-way (a full
// disk) only through its flush: its commit alone would put the cut text in the file's place.
// A write that stopped part-way gives no reason: the rest is offered once more, so that the
// system refuses it at once and says why.
bool writeWhole(QFileDevice &file, const QByteArray &text)
{
    const qint64 taken = file.write(text);
    if (taken < 0) {
        return false;
    }
    const qint64 rest = text.size() - taken;
    const bool allTaken = rest == 0 || file.write(text.constData() + taken, rest) == rest;
    // A buffered write goes out at the flush, which may stop part-way in the same way.
    return allTaken && (file.flush() || file.flush());
}

// A folder that takes no new file beside the old one leaves no atomic replace: the text is
// written over the old one, which is put back when the write stops part-way. The old text
// needs no more room than it had, so it fits again where the new text did not.
bool writeInPlace(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Unbuffered: bytes a failed write could not place must not linger and go out later.
    // Binary: the old text is put back byte for byte, carriage returns included.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        return writeFailed(path, file.errorString());
    }
    const QByteArray old = file.readAll();
    if (file.seek(0) && writeWhole(file, text) && file.resize(text.size())) {
        return true;
    }
    const QString reason = file.errorString();
    if (!(file.seek(0) && writeWhole(file, old) && file.resize(old.size()))) {
        qDebug() << "The old text of" << path << "could not be put back";
    }
    return writeFailed(path, reason);
}

// Every preset of a store holds the same value keys: the maps share one copy of each key
// instead of one per preset, which with a full store saves a hundred thousand strings.
QVariantMap toVariantMap(const QJsonObject &object, QSet<QString> *keys)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto key = keys->constFind(it.key());
        if (key == keys->constEnd()) {
            key = keys->insert(it.key());
        }
        const QJsonValue value = it.value();
        // The object gives its keys in ascending order: each goes at the map's end without a search.
        map.insert(map.constEnd(), *key,
                   value.isObject() ? QVariant(toVariantMap(value.toObject(), keys)) : value.toVariant());
    }
    return map;
}

// A file that exists but cannot be opened for writing is read-only: it is never replaced
// (a new file renamed over it would bypass its protection).
bool mayReplace(const QString &path)
{
    QFile existing(path);
    return !existing.exists() || existing.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)
        || writeFailed(path, existing.errorString());
}

} // namespace

namespace JsonStoreFile {

bool read(const QString &path, QVariantMap *map, const QList<Companion> &companions)
{
    QFile file(path);
    // Binary: an unreadable file is kept aside byte for byte, carriage returns included.
    // Read-write, so that a missing file is made where its folder allows it; a file that may
    // only be read is read all the same, and its writes fail with their own notices.
    if (!file.open(QIODevice::ReadWrite)) {
        const QString notWritable = file.errorString();
        if (!file.exists() && folderTakesNoNewFile(path)) {
            qDebug() << "JSON file" << path << "is missing and cannot be created:" << notWritable;
            reportUnwritableFolder(path, notWritable);
            return false;
        }
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            return readFailed(path, file.exists() ? file.errorString() : notWritable);
        }
        qDebug() << "JSON file" << path << "can be read but not written:" << notWritable;
        reportUnwritableFolder(path, notWritable);
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        // What the file holds is unknown: a write would replace it with what the editor shows.
        heldFiles().insert(path, unkeptReason);
        return readFailed(path, file.errorString());
    }
    file.close();

    heldFiles().remove(path);
    if (std::optional<QVariantMap> object = FastJson::readObject(content)) {
        *map = std::move(*object);
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (!content.trimmed().isEmpty() && (error.error != QJsonParseError::NoError || !document.isObject())
        && !keepUnreadableCopy(path, content, companions)) {
        heldFiles().insert(path, unkeptReason);
    }
    QSet<QString> keys;
    *map = toVariantMap(document.object(), &keys);
    return true;
}

bool write(const QString &path, const QVariantMap &map)
{
    const auto held = heldFiles().constFind(path);
    if (held != heldFiles().constEnd()) {
        return writeFailed(path, held.value());
    }
    if (!mayReplace(path)) {
        return false;
    }
    const QByteArray text = FastJson::indented(map);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return writeInPlace(path, text) && written(path);
    }
    if (!writeWhole(file, text)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
        return writeFailed(path, reason);
    }
    return (file.commit() || writeFailed(path, file.errorString())) && written(path);
}

} // namespace JsonStoreFile
