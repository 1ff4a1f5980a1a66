/*
 * Paths under the test bundle's Resources folder, taken from bundleResourceFolder(), plus helpers
 * to wipe and recreate it and to read and write files. The QVERIFY and QCOMPARE checks record a
 * failure and return from the helper.
 */
#include "testbundle.h"

#include "bundlepaths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace TestBundle {

QString resourcesPath()
{
    return bundleResourceFolder();
}

QString firmwarePath()
{
    // Names are joined without a separator, so resourcesPath() must end in one.
    return resourcesPath() + QStringLiteral("vantelo.syx");
}

QString presetsPath(const QString &fileName)
{
    return resourcesPath() + QStringLiteral("presets/") + fileName;
}

void removeResources()
{
    QDir resources(resourcesPath());
    // Refuses to delete anything that is not inside a bundle's Resources folder.
    QVERIFY(resources.path().contains(QLatin1String(".app/Contents/Resources")));
    if (resources.exists()) {
        QVERIFY(resources.removeRecursively());
    }
}

void reset()
{
    removeResources();
    QVERIFY(QDir().mkpath(resourcesPath() + QStringLiteral("presets")));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array and no test failure.
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

} // namespace TestBundle
