// One editor per presets folder. A second start on a bundle whose presets another editor holds
// reads and writes no data file, opens no MIDI port and quits once the user has read its notice;
// a lock whose editor is gone, or another bundle's lock, keeps no editor from starting. Where the
// presets folder cannot hold the lock, the user's runtime folder holds it; where neither can,
// the editor starts and its window says so. A stale lock the user may not write is deleted where
// its folder lets the user, and named in a notice where it does not.
//
// The first editor is the program itself where it must be another process: a copy of it runs in
// a bundle of its own (this test's bundle, or a temporary one), never in the program's bundle.
// Every test has a runtime folder of its own, never the user's.
#include "editorlaunch.h"
#include "editorundertest.h"
#include "fileaccess.h"
#include "mainwindow.h"
#include "midiservice.h"
#include "presetfolderlock.h"
#include "presetstorekit.h"
#include "reachablebundle.h"
#include "testbundle.h"
#include "virtualmidisystem.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

#include <cerrno>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");
const QString alreadyRunning = QStringLiteral("The Vantelo Editor is already running with these presets.");
const QString noLockTaken = QStringLiteral(
    "No lock could be taken on these presets, in this folder or in your runtime folder. Another Vantelo Editor "
    "started on them would not be stopped and could overwrite this editor's saves.");
const QString staleLockStays = QStringLiteral(
    "This lock was left by a Vantelo Editor that is no longer running, and this editor may not delete it.");
const QString heldInRuntimeFolder = QStringLiteral(
    " Until it is deleted, the editor holds these presets with a lock in your runtime folder instead.");
const QString cannotTell
    = QStringLiteral("The Vantelo Editor cannot tell whether another editor is running with these presets.");
const QString unseenEditor = QStringLiteral(
    "This lock file keeps every editor from starting on these presets, and no editor can be seen holding it. When "
    "no Vantelo Editor is running with them, on this computer or another, it may be deleted.");
// A copy of the program needs this long at most to start on a shared machine.
constexpr int programStartMilliseconds = 30000;
// Starts at the same moment on a stale lock, each with its own: where two editors can come to
// hold the presets, they do so within the first few.
constexpr int simultaneousStarts = 40;

QString ownBundle()
{
    return QDir::cleanPath(TestBundle::resourcesPath() + QStringLiteral("../.."));
}

QString presetsFolderOf(const QString &bundle)
{
    return bundle + QStringLiteral("/Contents/Resources/presets");
}

QString lockOf(const QString &bundle)
{
    return PresetFolderLock::lockFilePath(presetsFolderOf(bundle));
}

QString runtimeLockOf(const QString &bundle)
{
    return PresetFolderLock::runtimeLockFilePath(presetsFolderOf(bundle));
}

QString editorProgramOf(const QString &bundle)
{
    return bundle + QStringLiteral("/Contents/MacOS/VanteloEditor");
}

using Notice = QPair<QString, QString>;

QList<Notice> noticesOf(const PresetFolderLock &lock)
{
    QList<Notice> notices;
    for (const PresetFolderLock::Notice &notice : lock.notices()) {
        notices.append({notice.path, notice.problem});
    }
    return notices;
}

constexpr uid_t nobodyUser = 65534;
constexpr gid_t nobodyGroup = 65534;

// The whole process as an ordinary user has it, for folders and lock files that user may not
// write. Where the tests run as root, whom no permission stops, the process takes the effective
// ids of the unprivileged user "nobody" while this lives; its saved ids stay root's, so that it
// can return. UnprivilegedFileAccess, which changes the thread's file ids only, does not do here:
// the system gives a process a runtime folder only where it belongs to the process's effective
// user, so the test's runtime folder is handed to that user too.
class OrdinaryUser
{
public:
    explicit OrdinaryUser(const QString &runtimeFolder)
    {
        if (geteuid() == 0) {
            switched = chown(QFile::encodeName(runtimeFolder).constData(), nobodyUser, nobodyGroup) == 0
                && setresgid(gid_t(-1), nobodyGroup, gid_t(-1)) == 0
                && setresuid(uid_t(-1), nobodyUser, uid_t(-1)) == 0;
        }
    }
    ~OrdinaryUser()
    {
        if (switched && (setresuid(uid_t(-1), 0, uid_t(-1)) != 0 || setresgid(gid_t(-1), 0, gid_t(-1)) != 0)) {
            qFatal("The test process cannot return to root");
        }
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    // False where the ids could not be changed: permissions do not count for this process then.
    bool active() const
    {
        return geteuid() != 0;
    }

private:
    bool switched = false;
};

// A copy of the program that a process of root acting as an OrdinaryUser starts runs as that
// user for good, without root's groups. (Qt refuses to run with an effective user that differs
// from the real one.) Elsewhere it runs as the test does.
class OrdinaryUserProcess : public QProcess
{
protected:
    void setupChildProcess() override
    {
        if (getuid() == 0 && geteuid() != 0
            && (setresuid(0, 0, 0) != 0 || setgroups(0, nullptr) != 0
                || setresgid(nobodyGroup, nobodyGroup, nobodyGroup) != 0
                || setresuid(nobodyUser, nobodyUser, nobodyUser) != 0)) {
            _exit(EXIT_FAILURE);
        }
    }
};

// While it lives the system gives this process no runtime folder: the variable that names one,
// and the temporary folder where the system would make one in its place, both name a file.
class NoRuntimeFolder
{
public:
    explicit NoRuntimeFolder(const QString &file)
        : runtimeFolder(qgetenv("XDG_RUNTIME_DIR"))
        , temporaryFolder(qgetenv("TMPDIR"))
        , temporaryFolderSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        TestBundle::writeFile(file, "not a folder\n");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file));
        qputenv("TMPDIR", QFile::encodeName(file));
    }
    ~NoRuntimeFolder()
    {
        qputenv("XDG_RUNTIME_DIR", runtimeFolder);
        if (temporaryFolderSet) {
            qputenv("TMPDIR", temporaryFolder);
        } else {
            qunsetenv("TMPDIR");
        }
    }
    NoRuntimeFolder(const NoRuntimeFolder &) = delete;
    NoRuntimeFolder &operator=(const NoRuntimeFolder &) = delete;

private:
    QByteArray runtimeFolder;
    QByteArray temporaryFolder;
    bool temporaryFolderSet;
};

// The process id recorded in a lock file, 0 when there is none.
qint64 lockHolder(const QString &lockPath)
{
    qint64 pid = 0;
    QString hostName;
    QString application;
    return QLockFile(lockPath).getLockInfo(&pid, &hostName, &application) ? pid : 0;
}

struct FileState
{
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState &other) const
    {
        return content == other.content && modified == other.modified;
    }
};

// Every file of the folder: what it holds and when it last changed.
QMap<QString, FileState> folderState(const QString &folder)
{
    QMap<QString, FileState> state;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        state.insert(file.fileName(), {TestBundle::readFile(file.filePath()), file.lastModified()});
    }
    return state;
}

// What the user meets at one start of the editor: a user who dismisses the notice, or closes the
// window as soon as it is up.
struct StartSeen
{
    int exitCode = -1;
    QString notice;
    QString noticeDetail;
    bool windowShown = false;
    qint64 ownLockHolderWhileShown = 0;
    qint64 runtimeLockHolderWhileShown = 0;
    // The window's file notices, each closed with its OK button in turn.
    QList<Notice> fileNotices;
};

QList<Notice> readFileNotices(MainWindow *window)
{
    // The window shows its notices once it stands.
    QCoreApplication::processEvents();
    QList<Notice> notices;
    QWidget *panel = window->fileNoticeDialog;
    while (!panel->isHidden()) {
        notices.append({panel->findChild<QLabel *>(QStringLiteral("path"))->text().remove(QChar(0x200B)),
            panel->findChild<QLabel *>(QStringLiteral("problem"))->text()});
        EditorUnderTest::button(panel, "ok")->click();
    }
    return notices;
}

StartSeen startEditorInThisProcess()
{
    StartSeen seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&seen] {
        if (auto *notice = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen.notice = notice->text();
            seen.noticeDetail = notice->informativeText();
            QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(widget);
            if (window && window->isVisible()) {
                seen.windowShown = true;
                seen.ownLockHolderWhileShown = lockHolder(lockOf(ownBundle()));
                seen.runtimeLockHolderWhileShown = lockHolder(runtimeLockOf(ownBundle()));
                seen.fileNotices = readFileNotices(window);
                window->close();
            }
        }
    });
    user.start(10);
    seen.exitCode = runEditor();
    return seen;
}

// Puts a copy of the program into the bundle at that folder.
void installEditor(const QString &bundle)
{
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    QFile::remove(editorProgramOf(bundle));
    QVERIFY(QFile::copy(QStringLiteral(VANTELO_EDITOR_PROGRAM), editorProgramOf(bundle)));
}

// Starts the copy of the program in that bundle and waits until it holds that lock.
void startEditorProcess(QProcess &process, const QString &bundle, const QString &lock)
{
    process.start(editorProgramOf(bundle), QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lock), process.processId(), programStartMilliseconds);
}

enum class FirstEditor { Program, ThisProcess };
enum class LeftBehind { CrashedEditorsLock, EditorOnAnotherBundle };
enum class Obstacle { NoResourcesFolder, PresetsFolderIsAFile, ReadOnlyPresetsFolder };

void placeObstacle(Obstacle obstacle)
{
    const QString presets = presetsFolderOf(ownBundle());
    switch (obstacle) {
    case Obstacle::NoResourcesFolder:
        TestBundle::removeResources();
        break;
    case Obstacle::PresetsFolderIsAFile:
        QVERIFY(QDir(presets).removeRecursively());
        TestBundle::writeFile(presets, "not a folder\n");
        break;
    case Obstacle::ReadOnlyPresetsFolder:
        FilePermissions::forbidWriting(presets);
        break;
    }
}

// A process id that names no process here, as the id of a process in another pid namespace may.
qint64 unusedProcessId()
{
    const qint64 highest = TestBundle::readFile(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong();
    for (qint64 pid = highest - 1; pid > 1; --pid) {
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            return pid;
        }
    }
    return 0;
}

// The lines of an editor's lock file, as Qt writes them: process id, program, host name, machine
// id and boot id.
QStringList lockLines(qint64 pid, const QString &program, const QByteArray &machineId = QSysInfo::machineUniqueId(),
    const QByteArray &bootId = QSysInfo::bootUniqueId())
{
    return {QString::number(pid), program, QSysInfo::machineHostName(), QString::fromLatin1(machineId),
        QString::fromLatin1(bootId)};
}

// The lock file of an editor that is gone: nothing holds it.
void writeLockLeftBy(const QString &lockPath, const QStringList &lines)
{
    TestBundle::writeFile(lockPath, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// The lock of an editor on this machine that was killed.
QStringList killedEditorsLock()
{
    return lockLines(unusedProcessId(), QStringLiteral("VanteloEditor"));
}

// Another editor's lock in a process of its own (tests/presetlockpeer.cpp), which ends with this.
class LockPeer
{
public:
    explicit LockPeer(const QStringList &arguments, const QString &program = QStringLiteral(VANTELO_LOCK_PEER_PROGRAM),
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
    }
    ~LockPeer()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(programStartMilliseconds)) {
            process.kill();
            process.waitForFinished();
        }
    }
    LockPeer(const LockPeer &) = delete;
    LockPeer &operator=(const LockPeer &) = delete;

    void send(const QByteArray &command)
    {
        process.write(command + '\n');
        process.waitForBytesWritten();
    }
    // The next line it writes; empty where it writes none.
    QByteArray answer()
    {
        while (!process.canReadLine() && process.waitForReadyRead(programStartMilliseconds)) { }
        return process.readLine().trimmed();
    }
    QByteArray ask(const QByteArray &command)
    {
        send(command);
        return answer();
    }
    qint64 processId() const
    {
        return process.processId();
    }

private:
    QProcess process;
};

} // namespace

Q_DECLARE_METATYPE(FirstEditor)
Q_DECLARE_METATYPE(PresetFolderLock::State)
Q_DECLARE_METATYPE(LeftBehind)
Q_DECLARE_METATYPE(Obstacle)

class TestPresetFolderLock : public QObject
{
    Q_OBJECT

    VirtualMidiSystem midi;
    std::unique_ptr<QTemporaryDir> runtimeFolder;
    std::unique_ptr<QTemporaryDir> otherBundles;
    // Bundles in the system's temporary folder, which the user "nobody" may enter wherever the
    // build lies.
    std::unique_ptr<QTemporaryDir> sharedBundles;
    std::unique_ptr<QProcess> otherEditor;

    QString sharedBundle() const
    {
        return sharedBundles->filePath(QStringLiteral("Shared.app"));
    }

    // A bundle with the program and a store file in it that the user may write, in a presets
    // folder that the user may not write.
    void prepareReadOnlySharedBundle()
    {
        const QString presets = presetsFolderOf(sharedBundle());
        QVERIFY(QDir().mkpath(presets));
        installEditor(sharedBundle());
        const QString store = presets + QStringLiteral("/Vantelo.json");
        TestBundle::writeFile(store, "{}\n");
        FilePermissions::allowWriting(store);
        FilePermissions::forbidWriting(presets);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows that open leave their port managers running on it until the test ends.
        MidiService::install(&midi);
        midi.plugIn(devicePort);
    }

    void init()
    {
        TestBundle::reset();
        runtimeFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(runtimeFolder->isValid());
        // The copies of the program started from here take it too.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
        otherBundles = std::make_unique<QTemporaryDir>(QDir::cleanPath(ownBundle() + QStringLiteral("/../XXXXXX")));
        QVERIFY(otherBundles->isValid());
        sharedBundles = std::make_unique<QTemporaryDir>();
        QVERIFY(sharedBundles->isValid());
        QVERIFY(QFile::setPermissions(sharedBundles->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther));
        otherEditor = std::make_unique<QProcess>();
    }

    void cleanup()
    {
        // The copy of the program ends before its bundle goes.
        otherEditor->kill();
        otherEditor->waitForFinished();
        otherEditor.reset();
        // Where the tests run as an ordinary user, a read-only folder keeps its files.
        for (const QString &presets : {presetsFolderOf(ownBundle()), presetsFolderOf(sharedBundle())}) {
            if (QFileInfo(presets).isDir()) {
                FilePermissions::allowWriting(presets);
            }
        }
        otherBundles.reset();
        sharedBundles.reset();
        runtimeFolder.reset();
    }

    void secondStartTouchesNothingAndQuitsAfterItsNotice_data()
    {
        QTest::addColumn<FirstEditor>("first");
        QTest::newRow("the program runs on this bundle with its files") << FirstEditor::Program;
        // Reading a missing data file creates it: the folder shows every read.
        QTest::newRow("an editor of this process holds the bundle, no file yet") << FirstEditor::ThisProcess;
    }

    void secondStartTouchesNothingAndQuitsAfterItsNotice()
    {
        QFETCH(FirstEditor, first);
        std::unique_ptr<PresetFolderLock> heldHere;
        if (first == FirstEditor::Program) {
            EditorUnderTest::writeStore({EditorUnderTest::preset(QStringLiteral("Lead"))});
            EditorUnderTest::writeSetlist({QStringLiteral("Lead")});
            EditorUnderTest::writeSettings({{QStringLiteral("midiVolume"), 1}});
            installEditor(ownBundle());
            startEditorProcess(*otherEditor, ownBundle(), lockOf(ownBundle()));
            if (QTest::currentTestFailed()) {
                return;
            }
        } else {
            heldHere = std::make_unique<PresetFolderLock>(presetsFolderOf(ownBundle()));
            QCOMPARE(heldHere->state(), PresetFolderLock::State::Held);
        }
        const QMap<QString, FileState> before = folderState(presetsFolderOf(ownBundle()));

        const StartSeen seen = startEditorInThisProcess();

        QCOMPARE(seen.notice, alreadyRunning);
        QVERIFY(!seen.windowShown);
        QCOMPARE(seen.exitCode, 0);
        QCOMPARE(folderState(presetsFolderOf(ownBundle())), before);
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Input, devicePort), 0);
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Output, devicePort), 0);
    }

    // The presets folder here cannot hold a lock for anyone, root included: the first editor
    // holds it in the runtime folder, where the second one finds it.
    void secondStartQuitsWhereTheRuntimeFolderHoldsTheLock_data()
    {
        QTest::addColumn<FirstEditor>("first");
        QTest::newRow("the program runs on this bundle") << FirstEditor::Program;
        QTest::newRow("an editor of this process holds the bundle") << FirstEditor::ThisProcess;
    }

    void secondStartQuitsWhereTheRuntimeFolderHoldsTheLock()
    {
        QFETCH(FirstEditor, first);
        placeObstacle(Obstacle::PresetsFolderIsAFile);
        std::unique_ptr<PresetFolderLock> heldHere;
        if (first == FirstEditor::Program) {
            installEditor(ownBundle());
            startEditorProcess(*otherEditor, ownBundle(), runtimeLockOf(ownBundle()));
            if (QTest::currentTestFailed()) {
                return;
            }
        } else {
            heldHere = std::make_unique<PresetFolderLock>(presetsFolderOf(ownBundle()));
            QCOMPARE(heldHere->state(), PresetFolderLock::State::Held);
            QCOMPARE(lockHolder(runtimeLockOf(ownBundle())), QCoreApplication::applicationPid());
        }

        const StartSeen seen = startEditorInThisProcess();

        QCOMPARE(seen.notice, alreadyRunning);
        QVERIFY(!seen.windowShown);
        QCOMPARE(seen.exitCode, 0);
        QCOMPARE(TestBundle::readFile(presetsFolderOf(ownBundle())), QByteArray("not a folder\n"));
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Input, devicePort), 0);
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Output, devicePort), 0);
    }

    // Two editors of one user on a shared bundle whose presets folder is read-only while its
    // files are not: the second one is stopped, whichever path leads it to the folder.
    void editorsOfOneUserStopEachOtherOnAReadOnlyFolder_data()
    {
        QTest::addColumn<FirstEditor>("first");
        QTest::addColumn<bool>("secondThroughALink");
        QTest::newRow("the program runs on it") << FirstEditor::Program << false;
        QTest::newRow("an editor of this process holds it") << FirstEditor::ThisProcess << false;
        QTest::newRow("the second editor reaches it through a link") << FirstEditor::ThisProcess << true;
    }

    void editorsOfOneUserStopEachOtherOnAReadOnlyFolder()
    {
        QFETCH(FirstEditor, first);
        QFETCH(bool, secondThroughALink);
        prepareReadOnlySharedBundle();
        const QString presets = presetsFolderOf(sharedBundle());
        const QString link = sharedBundles->filePath(QStringLiteral("presets-link"));
        QVERIFY(QFile::link(presets, link));
        OrdinaryUser user(runtimeFolder->path());
        if (!user.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        std::unique_ptr<PresetFolderLock> heldHere;
        if (first == FirstEditor::Program) {
            otherEditor = std::make_unique<OrdinaryUserProcess>();
            startEditorProcess(*otherEditor, sharedBundle(), runtimeLockOf(sharedBundle()));
            if (QTest::currentTestFailed()) {
                return;
            }
        } else {
            heldHere = std::make_unique<PresetFolderLock>(presets);
            QCOMPARE(heldHere->state(), PresetFolderLock::State::Held);
            QCOMPARE(lockHolder(runtimeLockOf(sharedBundle())), QCoreApplication::applicationPid());
        }

        const PresetFolderLock second(secondThroughALink ? link : presets);

        QCOMPARE(second.state(), PresetFolderLock::State::HeldByAnotherEditor);
        QCOMPARE(noticesOf(second), QList<Notice>());
        QVERIFY(!QFile::exists(lockOf(sharedBundle())));
    }

    void editorStartsBesideALockThatStopsNobody_data()
    {
        QTest::addColumn<LeftBehind>("leftBehind");
        QTest::newRow("the program crashed on this bundle") << LeftBehind::CrashedEditorsLock;
        QTest::newRow("the program runs on another bundle") << LeftBehind::EditorOnAnotherBundle;
    }

    void editorStartsBesideALockThatStopsNobody()
    {
        QFETCH(LeftBehind, leftBehind);
        const QString otherBundle = leftBehind == LeftBehind::CrashedEditorsLock
            ? ownBundle()
            : otherBundles->filePath(QStringLiteral("Other.app"));
        QVERIFY(QDir().mkpath(presetsFolderOf(otherBundle)));
        installEditor(otherBundle);
        startEditorProcess(*otherEditor, otherBundle, lockOf(otherBundle));
        if (QTest::currentTestFailed()) {
            return;
        }
        const QString otherLock = lockOf(otherBundle);
        if (leftBehind == LeftBehind::CrashedEditorsLock) {
            otherEditor->kill();
            QVERIFY(otherEditor->waitForFinished());
            QVERIFY(QFile::exists(otherLock));
        }

        const StartSeen seen = startEditorInThisProcess();

        QVERIFY(seen.notice.isEmpty());
        QVERIFY(seen.windowShown);
        QCOMPARE(seen.ownLockHolderWhileShown, QCoreApplication::applicationPid());
        QCOMPARE(seen.exitCode, 0);
        // The lock goes with the editor.
        QVERIFY(!QFile::exists(lockOf(ownBundle())));
        if (leftBehind == LeftBehind::EditorOnAnotherBundle) {
            QCOMPARE(otherEditor->state(), QProcess::Running);
            QCOMPARE(lockHolder(otherLock), otherEditor->processId());
        }
    }

    // A killed editor's lock that the user may not write: one that an editor run as root left,
    // or one of mode 0444. Its folder's write right is enough to delete it.
    void staleLockTheUserMayNotWrite_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("runtimeFolderGiven");
        QTest::newRow("in a folder the user may write") << true << true;
        QTest::newRow("in a read-only folder") << false << true;
        QTest::newRow("in a read-only folder, no runtime folder") << false << false;
    }

    void staleLockTheUserMayNotWrite()
    {
        QFETCH(bool, folderWritable);
        QFETCH(bool, runtimeFolderGiven);
        const QString presets = presetsFolderOf(sharedBundle());
        const QString lock = lockOf(sharedBundle());
        QVERIFY(QDir().mkpath(presets));
        installEditor(sharedBundle());
        startEditorProcess(*otherEditor, sharedBundle(), lock);
        if (QTest::currentTestFailed()) {
            return;
        }
        const qint64 killedEditor = otherEditor->processId();
        otherEditor->kill();
        QVERIFY(otherEditor->waitForFinished());
        FilePermissions::forbidWriting(lock);
        if (folderWritable) {
            FilePermissions::allowWriting(presets);
        } else {
            FilePermissions::forbidWriting(presets);
        }
        std::unique_ptr<NoRuntimeFolder> noRuntimeFolder;
        if (!runtimeFolderGiven) {
            noRuntimeFolder = std::make_unique<NoRuntimeFolder>(runtimeFolder->filePath(QStringLiteral("none")));
        }
        OrdinaryUser user(runtimeFolder->path());
        if (!user.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }

        const PresetFolderLock taken(presets);

        if (folderWritable) {
            QCOMPARE(taken.state(), PresetFolderLock::State::Held);
            QCOMPARE(lockHolder(lock), QCoreApplication::applicationPid());
            QCOMPARE(noticesOf(taken), QList<Notice>());
        } else if (runtimeFolderGiven) {
            QCOMPARE(taken.state(), PresetFolderLock::State::Held);
            QCOMPARE(lockHolder(runtimeLockOf(sharedBundle())), QCoreApplication::applicationPid());
            QCOMPARE(lockHolder(lock), killedEditor);
            QCOMPARE(noticesOf(taken), QList<Notice>({{lock, staleLockStays + heldInRuntimeFolder}}));
        } else {
            QCOMPARE(taken.state(), PresetFolderLock::State::Unavailable);
            QCOMPARE(lockHolder(lock), killedEditor);
            QCOMPARE(noticesOf(taken), QList<Notice>({{lock, staleLockStays}, {presets, noLockTaken}}));
        }
    }

    void editorStartsWhereItsPresetsFolderCannotHoldTheLock_data()
    {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("runtimeFolderGiven");
        const QList<QPair<const char *, Obstacle>> obstacles = {{"no Resources folder", Obstacle::NoResourcesFolder},
            {"presets is a file", Obstacle::PresetsFolderIsAFile},
            {"read-only presets folder", Obstacle::ReadOnlyPresetsFolder}};
        for (const auto &obstacle : obstacles) {
            QTest::addRow("%s", obstacle.first) << obstacle.second << true;
            QTest::addRow("%s, no runtime folder", obstacle.first) << obstacle.second << false;
        }
    }

    void editorStartsWhereItsPresetsFolderCannotHoldTheLock()
    {
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, runtimeFolderGiven);
        const QString presets = TestBundle::resourcesPath() + QStringLiteral("presets");
        placeObstacle(obstacle);
        std::unique_ptr<NoRuntimeFolder> noRuntimeFolder;
        if (!runtimeFolderGiven) {
            noRuntimeFolder = std::make_unique<NoRuntimeFolder>(runtimeFolder->filePath(QStringLiteral("none")));
        }
        std::unique_ptr<OrdinaryUser> user;
        if (obstacle == Obstacle::ReadOnlyPresetsFolder) {
            user = std::make_unique<OrdinaryUser>(runtimeFolder->path());
            if (!user->active()) {
                QSKIP("file permissions cannot be made to count for this test process");
            }
        }
        LogCapture log;

        const StartSeen seen = startEditorInThisProcess();

        QVERIFY(seen.windowShown);
        QCOMPARE(seen.exitCode, 0);
        QVERIFY(!QFile::exists(lockOf(ownBundle())));
        QVERIFY(log.mentions(QStringLiteral("Presets folder lock not taken")));
        if (runtimeFolderGiven) {
            QCOMPARE(seen.runtimeLockHolderWhileShown, QCoreApplication::applicationPid());
            QVERIFY(!seen.fileNotices.contains(Notice(presets, noLockTaken)));
            // The lock goes with the editor.
            QVERIFY(!QFile::exists(runtimeLockOf(ownBundle())));
        } else {
            QVERIFY(seen.fileNotices.contains(Notice(presets, noLockTaken)));
        }
    }

    // A lock is taken over only where its editor is gone, and only by the machine it was made on.
    // An editor in another pid namespace (a sandboxed or containerised editor beside one on the
    // host) records a process id that names no process, or another program, on the other side:
    // its native lock on the file still shows that it runs.
    void lockIsTakenOverOnlyWhereItsEditorIsGone_data()
    {
        QTest::addColumn<QStringList>("lock");
        QTest::addColumn<bool>("heldNatively");
        QTest::addColumn<PresetFolderLock::State>("state");
        const QString editor = QStringLiteral("VanteloEditor");
        const qint64 noProcess = unusedProcessId();
        const qint64 anotherProgram = QCoreApplication::applicationPid();
        QTest::newRow("an editor on the host, seen from a container: its pid names no process")
            << lockLines(noProcess, editor) << true << PresetFolderLock::State::HeldByAnotherEditor;
        QTest::newRow("an editor in a container, seen from the host: its pid names another program")
            << lockLines(anotherProgram, editor) << true << PresetFolderLock::State::HeldByAnotherEditor;
        QTest::newRow("an editor on another machine of the same host name, its lock shown on the network folder")
            << lockLines(noProcess, editor, "another machine", "another boot") << true
            << PresetFolderLock::State::HeldByAnotherEditor;
        QTest::newRow("a killed editor of another pid namespace: nothing holds its lock")
            << lockLines(noProcess, editor) << false << PresetFolderLock::State::Held;
        QTest::newRow("left before a restart, its pid since given to a program of its name") << lockLines(
            anotherProgram, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QSysInfo::machineUniqueId(),
            "an earlier boot") << false << PresetFolderLock::State::Held;
    }

    void lockIsTakenOverOnlyWhereItsEditorIsGone()
    {
        QFETCH(QStringList, lock);
        QFETCH(bool, heldNatively);
        QFETCH(PresetFolderLock::State, state);
        const QString lockPath = lockOf(ownBundle());
        std::unique_ptr<LockPeer> holder;
        if (heldNatively) {
            holder = std::make_unique<LockPeer>(QStringList({QStringLiteral("hold"), lockPath}) + lock);
            QCOMPARE(holder->answer(), QByteArray("held"));
        } else {
            writeLockLeftBy(lockPath, lock);
        }
        const QByteArray before = TestBundle::readFile(lockPath);

        const PresetFolderLock taken(presetsFolderOf(ownBundle()));

        QCOMPARE(taken.state(), state);
        QCOMPARE(noticesOf(taken), QList<Notice>());
        if (state == PresetFolderLock::State::Held) {
            QCOMPARE(lockHolder(lockPath), QCoreApplication::applicationPid());
        } else {
            QCOMPARE(TestBundle::readFile(lockPath), before);
        }
    }

    // A lock that keeps every editor out while no editor can be seen with it: one that records no
    // editor (its editor was killed as it made it), one the user may not read, one made on another
    // machine that nothing here holds. It is neither taken over nor called held by a running editor:
    // the editor stays out and names it, for the user to delete where no editor runs.
    void lockWhoseEditorCannotBeSeenIsNamed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        const QString editor = QStringLiteral("VanteloEditor");
        auto lock = [](const QStringList &lines) { return lines.join(QLatin1Char('\n')).toUtf8() + '\n'; };
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cut short") << lock(killedEditorsLock().mid(0, 2)) << true;
        QTest::newRow("made on another machine of the same host name")
            << lock(lockLines(unusedProcessId(), editor, "another machine", "another boot")) << true;
        QTest::newRow("left by an editor, and the user may not read it") << lock(killedEditorsLock()) << false;
    }

    void lockWhoseEditorCannotBeSeenIsNamed()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        const QString presets = presetsFolderOf(sharedBundle());
        const QString lockPath = lockOf(sharedBundle());
        QVERIFY(QDir().mkpath(presets));
        TestBundle::writeFile(lockPath, content);
        if (!readable) {
            QVERIFY(QFile::setPermissions(lockPath, QFile::WriteOwner));
        }
        OrdinaryUser user(runtimeFolder->path());
        if (!readable && !user.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }

        const PresetFolderLock taken(presets);

        QCOMPARE(taken.state(), PresetFolderLock::State::MayBeHeldByAnotherEditor);
        QCOMPARE(noticesOf(taken), QList<Notice>({{lockPath, unseenEditor}}));
        QVERIFY(!QFile::exists(runtimeLockOf(sharedBundle())));
        QCOMPARE(QFileInfo(lockPath).size(), qint64(content.size()));
    }

    // Another start is still writing its record: read part-way, its fields would name another
    // machine. The lock is looked at again until the record is whole, here a killed editor's, which
    // is then taken over.
    void lockStillBeingWrittenIsReadOnceWhole()
    {
        const QString lockPath = lockOf(ownBundle());
        const QByteArray whole = killedEditorsLock().join(QLatin1Char('\n')).toUtf8() + '\n';
        const QByteArray partWay = whole.left(whole.indexOf(QSysInfo::machineUniqueId()) + 4);
        TestBundle::writeFile(lockPath, partWay);
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            TestBundle::writeFile(lockPath, whole);
        });

        const PresetFolderLock taken(presetsFolderOf(ownBundle()));
        writer.join();

        QCOMPARE(taken.state(), PresetFolderLock::State::Held);
        QCOMPARE(lockHolder(lockPath), QCoreApplication::applicationPid());
    }

    // The editor kept out by such a lock says so, names the lock file, and touches nothing.
    void startKeptOutByALockOfNoEditorNamesIt()
    {
        EditorUnderTest::writeStore({EditorUnderTest::preset(QStringLiteral("Lead"))});
        TestBundle::writeFile(lockOf(ownBundle()), QByteArray());
        const QMap<QString, FileState> before = folderState(presetsFolderOf(ownBundle()));

        const StartSeen seen = startEditorInThisProcess();

        QCOMPARE(seen.notice, cannotTell);
        QCOMPARE(seen.noticeDetail, lockOf(ownBundle()) + QStringLiteral("\n\n") + unseenEditor);
        QVERIFY(!seen.windowShown);
        QCOMPARE(seen.exitCode, 0);
        QCOMPARE(folderState(presetsFolderOf(ownBundle())), before);
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Input, devicePort), 0);
        QCOMPARE(midi.openPortCount(VirtualMidiSystem::Output, devicePort), 0);
    }

    // An editor whose program file is renamed while it runs (an update that keeps the old file)
    // still runs, and still holds its presets.
    void editorWhoseProgramIsRenamedKeepsItsPresets()
    {
        const QString program = otherBundles->filePath(QStringLiteral("VanteloEditor"));
        QVERIFY(QFile::copy(QStringLiteral(VANTELO_LOCK_PEER_PROGRAM), program));
        const QString lockPath = lockOf(ownBundle());
        LockPeer editor({QStringLiteral("hold"), lockPath}, program);
        QCOMPARE(editor.answer(), QByteArray("held"));
        QVERIFY(QFile::rename(program, program + QStringLiteral(".old")));

        const PresetFolderLock second(presetsFolderOf(ownBundle()));

        QCOMPARE(second.state(), PresetFolderLock::State::HeldByAnotherEditor);
        QCOMPARE(lockHolder(lockPath), editor.processId());
    }

    // Two editors started at the same moment beside a killed editor's locks (after a crash, a
    // double click or a session restore): exactly one holds the presets, and neither claims the
    // stale lock cannot be deleted. Editors of two users, or a sandboxed one, each have a runtime
    // folder of their own.
    void simultaneousStartsBesideAStaleLockLeaveOneHolder_data()
    {
        QTest::addColumn<bool>("oneRuntimeFolder");
        QTest::newRow("editors of one user") << true;
        QTest::newRow("editors with runtime folders of their own") << false;
    }

    void simultaneousStartsBesideAStaleLockLeaveOneHolder()
    {
        QFETCH(bool, oneRuntimeFolder);
        const QString presets = presetsFolderOf(ownBundle());
        const QString lockPath = lockOf(ownBundle());
        QTemporaryDir otherRuntimeFolder;
        QVERIFY(otherRuntimeFolder.isValid());
        const QString secondsRuntimeFolder = oneRuntimeFolder ? runtimeFolder->path() : otherRuntimeFolder.path();
        QProcessEnvironment secondsEnvironment = QProcessEnvironment::systemEnvironment();
        secondsEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), secondsRuntimeFolder);
        const QString runtimeLockName = QFileInfo(runtimeLockOf(ownBundle())).fileName();
        const QStringList staleLocks
            = {lockPath, runtimeLockOf(ownBundle()), QDir(secondsRuntimeFolder).filePath(runtimeLockName)};
        const QStringList contend = {QStringLiteral("contend"), presets};
        LockPeer first(contend);
        LockPeer second(contend, QStringLiteral(VANTELO_LOCK_PEER_PROGRAM), secondsEnvironment);

        for (int start = 0; start < simultaneousStarts; ++start) {
            for (const QString &staleLock : staleLocks) {
                writeLockLeftBy(staleLock, killedEditorsLock());
            }
            first.send("take");
            second.send("take");
            const QByteArray firstState = first.answer();
            const QByteArray secondState = second.answer();

            const QList<QByteArray> states = {firstState, secondState};
            QVERIFY2(states.count("Held 0") == 1 && states.count("HeldByAnotherEditor 0") == 1,
                qPrintable(QStringLiteral("start %1: %2, %3")
                               .arg(start)
                               .arg(QString::fromLatin1(firstState), QString::fromLatin1(secondState))));
            const qint64 holder = firstState == "Held 0" ? first.processId() : second.processId();
            QCOMPARE(lockHolder(lockPath), holder);
            QCOMPARE(first.ask("release"), QByteArray("released"));
            QCOMPARE(second.ask("release"), QByteArray("released"));
        }
    }

    // An editor that holds its presets with the runtime-folder lock alone, while the folder's own
    // lock cannot be taken, still stops every later editor of its user once that lock could be
    // taken: the stale lock it may not delete has been deleted, or a passing failure has cleared.
    void runtimeFolderLockStopsLaterEditorsOnceTheFolderHoldsLocksAgain_data()
    {
        QTest::addColumn<bool>("staleLockLeft");
        QTest::newRow("a stale lock it may not delete, deleted since") << true;
        QTest::newRow("a folder it may not write, writable since") << false;
    }

    void runtimeFolderLockStopsLaterEditorsOnceTheFolderHoldsLocksAgain()
    {
        QFETCH(bool, staleLockLeft);
        const QString presets = presetsFolderOf(sharedBundle());
        const QString lockPath = lockOf(sharedBundle());
        QVERIFY(QDir().mkpath(presets));
        if (staleLockLeft) {
            writeLockLeftBy(lockPath, killedEditorsLock());
        }
        FilePermissions::forbidWriting(presets);
        std::unique_ptr<PresetFolderLock> first;
        QString runtimeLock;
        {
            OrdinaryUser user(runtimeFolder->path());
            if (!user.active()) {
                QSKIP("file permissions cannot be made to count for this test process");
            }
            first = std::make_unique<PresetFolderLock>(presets);
            runtimeLock = runtimeLockOf(sharedBundle());
        }
        QCOMPARE(first->state(), PresetFolderLock::State::Held);
        QCOMPARE(lockHolder(runtimeLock), QCoreApplication::applicationPid());
        FilePermissions::allowWriting(presets);
        QVERIFY(!staleLockLeft || QFile::remove(lockPath));

        OrdinaryUser user(runtimeFolder->path());
        const PresetFolderLock second(presets);

        QCOMPARE(second.state(), PresetFolderLock::State::HeldByAnotherEditor);
        QVERIFY(!QFile::exists(lockPath));
    }
};

TEST_MAIN_IN_REACHABLE_BUNDLE(TestPresetFolderLock)
#include "tst_presetfolderlock.moc"
