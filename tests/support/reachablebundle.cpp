#include "reachablebundle.h"

#include "fileaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Set for the copy, which runs its tests wherever it lies.
const char copyMarker[] = "VANTELO_TEST_RUNS_IN_REACHABLE_COPY";

bool unprivilegedUserReaches(const QString &folder)
{
    UnprivilegedFileAccess access;
    // Its type is read with this thread's file ids; Qt may check a path's existence with access(),
    // which asks with the real user's.
    return !access.active() || QFileInfo(folder).isDir();
}

// The program in a bundle of the same layout under the folder, which the unprivileged user is
// let in (a temporary folder is its owner's alone). Empty when it cannot be made.
QString copyProgram(const QFileInfo &program, const QTemporaryDir &folder)
{
    if (!folder.isValid()) {
        return QString();
    }
    const QString inBundle = QDir(program.path() + QStringLiteral("/../../..")).relativeFilePath(program.filePath());
    const QString copy = folder.filePath(inBundle);
    const QFile::Permissions enterable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(folder.path(), enterable) || !QDir().mkpath(QFileInfo(copy).path())
        || !QFile::copy(program.filePath(), copy)) {
        return QString();
    }
    return copy;
}

int runToItsEnd(const QString &program)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(copyMarker), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.start(program, QCoreApplication::arguments().mid(1));
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
        qCritical("%s: %s", qPrintable(program), qPrintable(run.errorString()));
        return EXIT_FAILURE;
    }
    return run.exitCode();
}

} // namespace

namespace ReachableBundle {

std::optional<int> runCopyIfOutOfReach(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // Where Qt takes the application's path from, and with it the bundle the editor uses.
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    if (qEnvironmentVariableIsSet(copyMarker) || unprivilegedUserReaches(program.path())) {
        return std::nullopt;
    }
    const QCoreApplication application(argc, argv);
    const QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + program.fileName() + QStringLiteral("-XXXXXX"));
    const QString copy = copyProgram(program, folder);
    if (copy.isEmpty()) {
        qCritical("%s: no copy of the test program can be made in %s", qPrintable(program.fileName()),
            qPrintable(QDir::tempPath()));
        return EXIT_FAILURE;
    }
    qInfo("%s: the unprivileged user cannot reach %s, so the tests run from %s", qPrintable(program.fileName()),
        qPrintable(program.path()), qPrintable(copy));
    return runToItsEnd(copy);
#else
    // Only Linux gives a thread another user's file access; permissions count for everyone else.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return std::nullopt;
#endif
}

} // namespace ReachableBundle
