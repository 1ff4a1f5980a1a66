/*
 * Builds the resource path by dropping "MacOS" from the application directory.
 */
#include "bundlepaths.h"

#include <QCoreApplication>

QString bundleResourceFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    folder.chop(5);
    return folder + QStringLiteral("Resources/");
}
