#ifndef COLLECTION_H
#define COLLECTION_H

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QStringList>

// The files of the resource collection, written below one folder and listed in the
// collection file that rcc compiles. A file that cannot be written stops the build.
class Collection {
public:
    explicit Collection(const QString& folder);

    void addImage(const QString& path, const QImage& image);
    void addFile(const QString& path, const QByteArray& content);
    void writeQrc(const QString& fileName) const;

private:
    QString prepare(const QString& path);

    QDir root;
    QStringList paths;
};

#endif // COLLECTION_H
