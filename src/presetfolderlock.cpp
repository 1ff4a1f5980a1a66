#include "presetfolderlock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Attempt {
    Taken,
    HeldByAnotherEditor,
    MayBeHeldByAnotherEditor, // a lock whose editor cannot be seen, running or gone
    StaleLockStays, // its editor is gone, but its file cannot be deleted
    CannotBeMade,
};

// How long a start waits for another one that is settling the same stale lock at that moment.
constexpr int settlingMilliseconds = 3000;

// What a lock file records of the editor that made it, in the lines Qt's lock file writes.
struct LockOwner
{
    qint64 pid = 0;
    QString application;
    QString hostName;
    QByteArray machineId;
    QByteArray bootId;
};

// False where the file records no owner: one whose editor is still writing it, or no lock file.
bool readOwner(QFile &lockFile, LockOwner *owner)
{
    // Qt ends each of its lines with a newline: a record whose fourth line is not ended is one
    // still being written (or cut short), whatever its fields would say.
    const QList<QByteArray> lines = lockFile.readAll().split('\n');
    if (lines.size() < 5 || !lines.constLast().isEmpty()) {
        return false;
    }
    bool isNumber = false;
    owner->pid = lines.at(0).toLongLong(&isNumber);
    owner->application = QString::fromUtf8(lines.at(1));
    owner->hostName = QString::fromUtf8(lines.at(2));
    owner->machineId = lines.at(3);
    owner->bootId = lines.value(4);
    return isNumber && owner->pid > 0 && pid_t(owner->pid) == owner->pid;
}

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

enum class OwnerSeen {
    Runs, // its process runs the program it records
    LooksGone,
    Unseen, // on another machine, or a process whose program the system does not name
};

// What the lock's record tells of its owner. It looks gone where it crashed or was killed, this
// machine has restarted since, or its process id has since been given to another program. That is
// only a guess: an editor in another pid namespace, or one whose program was renamed, looks gone
// and runs. A lock made on another machine, which may bear the same host name, is not this one's
// to judge.
OwnerSeen judgeOwner(const LockOwner &owner)
{
    if (owner.hostName != QSysInfo::machineHostName() || owner.machineId != QSysInfo::machineUniqueId()) {
        return OwnerSeen::Unseen;
    }
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!owner.bootId.isEmpty() && !boot.isEmpty() && owner.bootId != boot) {
        return OwnerSeen::LooksGone;
    }
    if (kill(pid_t(owner.pid), 0) != 0) {
        // Another user's process that runs cannot be signalled either.
        return errno == ESRCH ? OwnerSeen::LooksGone : OwnerSeen::Unseen;
    }
    const QString program = programOfProcess(owner.pid);
    if (program.isEmpty()) {
        return OwnerSeen::Unseen;
    }
    return program == QFileInfo(owner.application).fileName() ? OwnerSeen::Runs : OwnerSeen::LooksGone;
}

// Takes the native locks that Qt's lock file holds for as long as its editor runs (flock, and
// fcntl for network folders): false while any process holds them. A read lock needs only the right
// to read the file, and Qt's write lock excludes it.
bool takeNativeLock(int fd)
{
    struct flock whole = {};
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 && fcntl(fd, F_SETLK, &whole) == 0;
}

// Whether a process holds the native locks of the open file, which shows that an editor runs with it.
// A system that cannot take them at all (some network folders) shows no holder.
bool nativeLockHeld(int fd)
{
    return !takeNativeLock(fd) && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EACCES);
}

// Whether the path still names the open file: another start may have replaced it meanwhile.
bool isStillAt(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return fstat(fd, &opened) == 0 && stat(QFile::encodeName(path).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

enum class Removal {
    OwnerRuns,
    OwnerUnseen, // no editor can be seen with it: one may run elsewhere, or none
    Gone, // removed, or settled by another start meanwhile: try again
    Busy, // another start is settling it now
    Unwritten, // it shows no owner and nothing is seen holding it: an editor may be making it
    Failed, // its editor is gone, but this one may not delete its file
};

// A lock whose record does not show its owner gone is seen held where its owner runs, or where a
// process holds its native locks; otherwise no editor can be seen with it.
Removal judgeHeld(QFile &lockFile, bool ownerRecorded, OwnerSeen owner)
{
    if (owner == OwnerSeen::Runs || nativeLockHeld(lockFile.handle())) {
        return Removal::OwnerRuns;
    }
    return ownerRecorded ? Removal::OwnerUnseen : Removal::Unwritten;
}

// Deletes the lock at that path where its editor is gone: only while holding its native lock,
// which shows that no editor runs with it, and only while the path still names the file judged.
// Under the guard of Qt's own take-over, so that of two starts only one deletes it. Qt's take-over
// opens the file for writing, so a lock file the user may not write (left by an editor run as root,
// say) would stay for good; deleting it takes only the folder's write right.
Removal removeIfStale(const QString &path)
{
    QFile lockFile(path);
    if (!lockFile.open(QIODevice::ReadOnly)) {
        // One that cannot be read is not this editor's to judge, but it may also be one another
        // start just took over and made anew: looked at again until the settling is over.
        return lockFile.exists() ? Removal::Unwritten : Removal::Gone;
    }
    LockOwner owner;
    const bool ownerRecorded = readOwner(lockFile, &owner);
    const OwnerSeen seen = ownerRecorded ? judgeOwner(owner) : OwnerSeen::Unseen;
    if (seen != OwnerSeen::LooksGone) {
        return judgeHeld(lockFile, ownerRecorded, seen);
    }
    QLockFile guard(path + QStringLiteral(".rmlock"));
    const bool guarded = guard.tryLock(0);
    if (!guarded && guard.error() == QLockFile::LockFailedError) {
        return Removal::Busy;
    }
    if (!takeNativeLock(lockFile.handle())) {
        return Removal::OwnerRuns;
    }
    if (!isStillAt(lockFile.handle(), path)) {
        return Removal::Gone;
    }
    // Where no guard can be made, the folder does not let this user delete the lock either.
    if (!guarded || unlink(QFile::encodeName(path).constData()) != 0) {
        return Removal::Failed;
    }
    qDebug() << "Stale presets lock" << path << "removed";
    return Removal::Gone;
}

Attempt attemptToTake(QLockFile &lockFile, const QString &path)
{
    // An editor runs for as long as the user likes: its lock never goes stale by age.
    lockFile.setStaleLockTime(0);
    const QDeadlineTimer settling(settlingMilliseconds);
    Removal last = Removal::Gone;
    do {
        if (lockFile.tryLock(0)) {
            return Attempt::Taken;
        }
        if (lockFile.error() != QLockFile::LockFailedError) {
            return Attempt::CannotBeMade;
        }
        last = removeIfStale(path);
        switch (last) {
        case Removal::OwnerRuns:
            return Attempt::HeldByAnotherEditor;
        case Removal::OwnerUnseen:
            return Attempt::MayBeHeldByAnotherEditor;
        case Removal::Failed:
            return Attempt::StaleLockStays;
        case Removal::Busy:
        case Removal::Unwritten:
            QThread::msleep(5);
            break;
        case Removal::Gone:
            break;
        }
    } while (!settling.hasExpired());
    if (last == Removal::Unwritten) {
        qDebug() << "Presets lock" << path << "shows no editor, and no editor is seen holding it";
        return Attempt::MayBeHeldByAnotherEditor;
    }
    // The start that settles it is an editor that will hold it.
    qDebug() << "Presets lock" << path << "still settled by another start: taken as held by it";
    return Attempt::HeldByAnotherEditor;
}

// Taken, or held by an editor that runs or may run: there is nothing else to try then.
bool settles(Attempt attempt)
{
    return attempt == Attempt::Taken || attempt == Attempt::HeldByAnotherEditor
        || attempt == Attempt::MayBeHeldByAnotherEditor;
}

PresetFolderLock::State stateAfter(Attempt settling)
{
    switch (settling) {
    case Attempt::Taken:
        return PresetFolderLock::State::Held;
    case Attempt::MayBeHeldByAnotherEditor:
        return PresetFolderLock::State::MayBeHeldByAnotherEditor;
    default:
        return PresetFolderLock::State::HeldByAnotherEditor;
    }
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

const QString unseenEditorProblem = QStringLiteral(
    "This lock file keeps every editor from starting on these presets, and no editor can be seen holding it. "
    "When no Vantelo Editor is running with them, on this computer or another, it may be deleted.");

} // namespace

PresetFolderLock::PresetFolderLock(const QString &presetsFolder)
    : folderLock(lockFilePath(presetsFolder))
{
    const State inRuntimeFolder = takeInRuntimeFolder(presetsFolder);
    if (inRuntimeFolder == State::HeldByAnotherEditor || inRuntimeFolder == State::MayBeHeldByAnotherEditor) {
        lockState = inRuntimeFolder;
        return;
    }
    const QString path = lockFilePath(presetsFolder);
    const Attempt inFolder = attemptToTake(folderLock, path);
    if (settles(inFolder)) {
        lockState = stateAfter(inFolder);
        if (lockState != State::Held) {
            runtimeLock.reset();
        }
        if (lockState == State::MayBeHeldByAnotherEditor) {
            startNotices.append({path, unseenEditorProblem});
        }
        return;
    }
    qDebug() << "Presets folder lock not taken:" << path << whyNotTaken(inFolder, folderLock);
    lockState = inRuntimeFolder;
    if (lockState == State::Held) {
        qDebug() << "Presets held with the lock in the runtime folder alone";
    } else {
        qDebug() << "No presets lock taken for" << presetsFolder << "- starting without it";
        startNotices.append({presetsFolder,
            QStringLiteral("No lock could be taken on these presets, in this folder or in your runtime folder. "
                           "Another Vantelo Editor started on them would not be stopped and could overwrite this "
                           "editor's saves.")});
    }
    if (inFolder == Attempt::StaleLockStays) {
        startNotices.prepend({path, staleLockProblem(lockState == State::Held)});
    }
}

PresetFolderLock::State PresetFolderLock::takeInRuntimeFolder(const QString &presetsFolder)
{
    const QString path = runtimeLockFilePath(presetsFolder);
    if (path.isEmpty()) {
        qDebug() << "Runtime folder lock not taken: the system gives this user no runtime folder";
        return State::Unavailable;
    }
    runtimeLock = std::make_unique<QLockFile>(path);
    const Attempt inRuntimeFolder = attemptToTake(*runtimeLock, path);
    if (settles(inRuntimeFolder)) {
        if (inRuntimeFolder == Attempt::HeldByAnotherEditor) {
            qDebug() << "Presets lock in the runtime folder:" << path << "held by another editor";
        } else if (inRuntimeFolder == Attempt::MayBeHeldByAnotherEditor) {
            qDebug() << "Presets lock in the runtime folder:" << path << "kept by an editor that cannot be seen";
            startNotices.append({path, unseenEditorProblem});
        }
        return stateAfter(inRuntimeFolder);
    }
    qDebug() << "Runtime folder lock not taken:" << path << whyNotTaken(inRuntimeFolder, *runtimeLock);
    return State::Unavailable;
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
