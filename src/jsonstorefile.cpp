#include "jsonstorefile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

void keepUnreadableCopy(const QString &path, const QByteArray &content)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString copyPath = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    QFile copy(copyPath);
    if (copy.open(QIODevice::WriteOnly) && copy.write(content) == content.size()) {
        qDebug() << "Unreadable JSON file" << path << "kept as" << copyPath;
    } else {
        qDebug() << "Unreadable JSON file" << path << "could not be kept as" << copyPath;
    }
}

} // namespace

namespace JsonStoreFile {

bool read(const QString &path, QVariantMap *map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text)) {
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (!content.trimmed().isEmpty() && (error.error != QJsonParseError::NoError || !document.isObject())) {
        keepUnreadableCopy(path, content);
    }
    *map = document.toVariant().toMap();
    return true;
}

bool write(const QString &path, const QVariantMap &map)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    file.write(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace JsonStoreFile
