/*
 * Writes each resource file below one root folder and records its relative path in the order
 * added. writeQrc, called after every add, therefore lists exactly the files written. Each failure
 * to create a folder or write a file logs a message and ends the process through fail.
 */
#include "collection.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdlib>

namespace {

[[noreturn]] void fail(const QString& what)
{
    qCritical("vantelo_images: %s", qPrintable(what));
    std::exit(EXIT_FAILURE);
}

void writeWhole(const QString& fileName, const QByteArray& content)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        fail(QStringLiteral("cannot write ") + fileName);
    }
}

} // namespace

Collection::Collection(const QString& folder)
    : root(folder)
{
}

QString Collection::prepare(const QString& path)
{
    const QString fileName = root.filePath(path);
    // Creates the path's folder below the root, such as ui/ui_images for ui/ui_images/x.png; a
    // folder that already exists counts as success.
    if (!root.mkpath(QFileInfo(path).path())) {
        fail(QStringLiteral("cannot create the folder of ") + fileName);
    }
    // The path is recorded relative to the root, where writeQrc puts the collection file, so rcc
    // resolves each entry next to it.
    paths << path;
    return fileName;
}

void Collection::addImage(const QString& path, const QImage& image)
{
    const QString fileName = prepare(path);
    if (!image.save(fileName, "PNG")) {
        fail(QStringLiteral("cannot write ") + fileName);
    }
}

void Collection::addFile(const QString& path, const QByteArray& content)
{
    writeWhole(prepare(path), content);
}

void Collection::writeQrc(const QString& fileName) const
{
    QByteArray qrc;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const QString& path : paths) {
        out << "    <file>" << path << "</file>\n";
    }
    out << "</qresource>\n</RCC>\n";
    // QTextStream buffers its output, so it is flushed before the byte array is written.
    out.flush();
    writeWhole(root.filePath(fileName), qrc);
}
