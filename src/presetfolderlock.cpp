#include "presetfolderlock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

namespace {

enum class Attempt {
    Taken,
    HeldByAnotherEditor,
    StaleLockStays, // its editor is gone, but its file cannot be deleted
    CannotBeMade,
};

// The program that runs under that process id now, as the system names it; empty where it does
// not say (another user's process, or no /proc).
QString programOfProcess(qint64 pid)
{
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // A program replaced on disk while it runs still runs.
    const QLatin1String replaced(" (deleted)");
    if (program.endsWith(replaced)) {
        program.chop(replaced.size());
    }
    return QFileInfo(program).fileName();
}

// Whether the lock was made on this machine by a process that no longer runs: an editor that
// crashed or was killed, or whose process id another program has since been given.
bool ownerIsGone(const QLockFile &lockFile)
{
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (!lockFile.getLockInfo(&pid, &hostName, &application) || pid <= 0 || hostName != QSysInfo::machineHostName()) {
        return false;
    }
    if (kill(pid_t(pid), 0) != 0) {
        // Another user's process that runs cannot be signalled either.
        return errno == ESRCH;
    }
    const QString program = programOfProcess(pid);
    return !program.isEmpty() && program != QFileInfo(application).fileName();
}

// Qt's own take-over opens a stale lock for writing before it deletes it, so a lock file the
// user may not write (left by an editor run as root, say) would stay for good; deleting it takes
// only the folder's write right. Under the guard Qt's take-over uses, so that of two editors
// starting at once only one deletes it, and never the lock the other has just made.
bool removeStaleLock(const QLockFile &lockFile, const QString &path)
{
    QLockFile guard(path + QStringLiteral(".rmlock"));
    return guard.tryLock(0) && ownerIsGone(lockFile) && QFile::remove(path);
}

Attempt attemptToTake(QLockFile &lockFile, const QString &path)
{
    // An editor runs for as long as the user likes: its lock never goes stale by age.
    lockFile.setStaleLockTime(0);
    if (lockFile.tryLock(0)) {
        return Attempt::Taken;
    }
    if (lockFile.error() != QLockFile::LockFailedError) {
        return Attempt::CannotBeMade;
    }
    if (!ownerIsGone(lockFile)) {
        return Attempt::HeldByAnotherEditor;
    }
    if (removeStaleLock(lockFile, path) && lockFile.tryLock(0)) {
        qDebug() << "Stale presets lock" << path << "removed and taken";
        return Attempt::Taken;
    }
    // An editor that started at the same moment may have taken it meanwhile.
    return ownerIsGone(lockFile) ? Attempt::StaleLockStays : Attempt::HeldByAnotherEditor;
}

// Taken, or held by an editor that runs: there is nothing else to try then.
bool settles(Attempt attempt)
{
    return attempt == Attempt::Taken || attempt == Attempt::HeldByAnotherEditor;
}

PresetFolderLock::State stateAfter(Attempt settling)
{
    return settling == Attempt::Taken ? PresetFolderLock::State::Held : PresetFolderLock::State::HeldByAnotherEditor;
}

// Why the lock could not be taken there, for the log.
const char *whyNotTaken(Attempt attempt, const QLockFile &lockFile)
{
    if (attempt == Attempt::StaleLockStays) {
        return "was left by an editor that no longer runs and cannot be removed";
    }
    return lockFile.error() == QLockFile::PermissionError ? "is not writable" : "cannot be created";
}

QString staleLockProblem(bool heldInRuntimeFolder)
{
    QString problem = QStringLiteral(
        "This lock was left by a Vantelo Editor that is no longer running, and this editor may not delete it.");
    if (heldInRuntimeFolder) {
        problem += QStringLiteral(
            " Until it is deleted, the editor holds these presets with a lock in your runtime folder instead.");
    }
    return problem;
}

} // namespace

PresetFolderLock::PresetFolderLock(const QString &presetsFolder)
    : folderLock(lockFilePath(presetsFolder))
{
    const QString path = lockFilePath(presetsFolder);
    const Attempt inFolder = attemptToTake(folderLock, path);
    if (settles(inFolder)) {
        lockState = stateAfter(inFolder);
        return;
    }
    qDebug() << "Presets folder lock not taken:" << path << whyNotTaken(inFolder, folderLock);
    takeInRuntimeFolder(presetsFolder);
    if (inFolder == Attempt::StaleLockStays) {
        startNotices.prepend({path, staleLockProblem(lockState == State::Held)});
    }
}

void PresetFolderLock::takeInRuntimeFolder(const QString &presetsFolder)
{
    const QString path = runtimeLockFilePath(presetsFolder);
    if (path.isEmpty()) {
        qDebug() << "Runtime folder lock not taken: the system gives this user no runtime folder";
    } else {
        runtimeLock = std::make_unique<QLockFile>(path);
        const Attempt inRuntimeFolder = attemptToTake(*runtimeLock, path);
        if (settles(inRuntimeFolder)) {
            lockState = stateAfter(inRuntimeFolder);
            qDebug() << "Presets lock in the runtime folder:" << path
                     << (lockState == State::Held ? "taken" : "held by another editor");
            return;
        }
        qDebug() << "Runtime folder lock not taken:" << path << whyNotTaken(inRuntimeFolder, *runtimeLock);
    }
    qDebug() << "No presets lock taken for" << presetsFolder << "- starting without it";
    lockState = State::Unavailable;
    startNotices.append({presetsFolder,
        QStringLiteral("No lock could be taken on these presets, in this folder or in your runtime folder. Another "
                       "Vantelo Editor started on them would not be stopped and could overwrite this editor's "
                       "saves.")});
}

PresetFolderLock::State PresetFolderLock::state() const
{
    return lockState;
}

QList<PresetFolderLock::Notice> PresetFolderLock::notices() const
{
    return startNotices;
}

QString PresetFolderLock::lockFilePath(const QString &presetsFolder)
{
    return presetsFolder + QStringLiteral("/VanteloEditor.lock");
}

QString PresetFolderLock::runtimeLockFilePath(const QString &presetsFolder)
{
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder.isEmpty()) {
        return QString();
    }
    // Every editor on the folder must meet the same file, whichever path it was started from and
    // whichever version it is: the name is the SHA-1 of the folder's canonical path, which no run
    // changes (unlike qHash, seeded anew in each process). Do not change it: editors of two
    // versions would no longer stop each other. A folder that does not exist has no canonical
    // path; its clean absolute path stands in.
    QString folder = QFileInfo(presetsFolder).canonicalFilePath();
    if (folder.isEmpty()) {
        folder = QDir::cleanPath(QFileInfo(presetsFolder).absoluteFilePath());
    }
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("%1/VanteloEditor-%2.lock").arg(runtimeFolder, QString::fromLatin1(hash));
}
