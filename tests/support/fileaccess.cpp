/*
 * Test helpers that change file-access conditions while an object lives and put them back when it
 * is destroyed. They drop root's file-system ids to those of the unprivileged user, cap the size
 * of files the process may write, and set permission bits on files and folders.
 */
#include "fileaccess.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

namespace {
#ifdef Q_OS_LINUX
constexpr uid_t nobodyUser = 65534;
constexpr gid_t nobodyGroup = 65534;
#endif
} // namespace

UnprivilegedFileAccess::UnprivilegedFileAccess()
    : counts(geteuid() != 0)
{
#ifdef Q_OS_LINUX
    if (!counts) {
        // The group id is switched before the user id.
        setfsgid(nobodyGroup);
        setfsuid(nobodyUser);
        switched = true;
        // Called with an id it refuses, it only tells the id in force.
        counts = setfsuid(uid_t(-1)) == int(nobodyUser);
    }
#endif
}

UnprivilegedFileAccess::~UnprivilegedFileAccess()
{
#ifdef Q_OS_LINUX
    // Only a switch made by the constructor is undone, back to root's ids.
    if (switched) {
        setfsuid(0);
        setfsgid(0);
    }
#endif
}

bool UnprivilegedFileAccess::active() const
{
    return counts;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    getrlimit(RLIMIT_FSIZE, &previous);
    // SIGXFSZ is ignored, so a write that passes the limit fails with an error instead of ending
    // the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous;
    // Only the soft limit changes; the hard limit stays as it was.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}

namespace FilePermissions {

void allowWriting(const QString &path)
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ReadOther | QFile::WriteOther;
    if (QFileInfo(path).isDir()) {
        // Folders also get execute bits so they can still be entered and listed.
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    }
    QVERIFY2(QFile::setPermissions(path, permissions), qPrintable(path));
}

void forbidWriting(const QString &path)
{
    QFile::Permissions permissions = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (QFileInfo(path).isDir()) {
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    }
    QVERIFY2(QFile::setPermissions(path, permissions), qPrintable(path));
}

} // namespace FilePermissions
