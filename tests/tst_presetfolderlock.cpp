// One editor per presets folder. A second start on a bundle whose presets another editor holds
// reads and writes no data file, opens no MIDI port and quits once the user has read its notice;
// a lock whose editor is gone, or another bundle's lock, keeps no editor from starting; where no
// lock can be made the editor starts as before and logs why.
//
// The first editor is the program itself where it must be another process: a copy of it runs in
// a bundle of its own (this test's bundle, or a temporary one), never in the program's bundle.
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
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");
const QString alreadyRunning = QStringLiteral("The Vantelo Editor is already running with these presets.");
// A copy of the program needs this long at most to start on a shared machine.
constexpr int programStartMilliseconds = 30000;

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
    bool windowShown = false;
    qint64 ownLockHolderWhileShown = 0;
};

StartSeen startEditorInThisProcess()
{
    StartSeen seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&seen] {
        if (auto *notice = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen.notice = notice->text();
            QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<MainWindow *>(widget);
            if (window && window->isVisible()) {
                seen.windowShown = true;
                seen.ownLockHolderWhileShown = lockHolder(lockOf(ownBundle()));
                window->close();
            }
        }
    });
    user.start(10);
    seen.exitCode = runEditor();
    return seen;
}

// Starts a copy of the program in the bundle at that folder and waits until it holds its presets.
void startEditorProcess(QProcess &process, const QString &bundle)
{
    const QString program = bundle + QStringLiteral("/Contents/MacOS/VanteloEditor");
    QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    QVERIFY(QDir().mkpath(presetsFolderOf(bundle)));
    QFile::remove(program);
    QVERIFY(QFile::copy(QStringLiteral(VANTELO_EDITOR_PROGRAM), program));
    process.start(program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(lockOf(bundle)), process.processId(), programStartMilliseconds);
}

enum class FirstEditor { ProgramOnThisBundle, ThisProcess };
enum class LeftBehind { CrashedEditorsLock, EditorOnAnotherBundle };
enum class Obstacle { NoResourcesFolder, PresetsFolderIsAFile, ReadOnlyPresetsFolder };

} // namespace

Q_DECLARE_METATYPE(FirstEditor)
Q_DECLARE_METATYPE(LeftBehind)
Q_DECLARE_METATYPE(Obstacle)

class TestPresetFolderLock : public QObject
{
    Q_OBJECT

    VirtualMidiSystem midi;
    std::unique_ptr<QTemporaryDir> otherBundles;
    std::unique_ptr<QProcess> otherEditor;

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
        otherBundles = std::make_unique<QTemporaryDir>(QDir::cleanPath(ownBundle() + QStringLiteral("/../XXXXXX")));
        QVERIFY(otherBundles->isValid());
        otherEditor = std::make_unique<QProcess>();
    }

    void cleanup()
    {
        // The copy of the program ends before its bundle goes.
        otherEditor->kill();
        otherEditor->waitForFinished();
        otherEditor.reset();
        otherBundles.reset();
    }

    void secondStartTouchesNothingAndQuitsAfterItsNotice_data()
    {
        QTest::addColumn<FirstEditor>("first");
        QTest::newRow("the program runs on this bundle with its files") << FirstEditor::ProgramOnThisBundle;
        // Reading a missing data file creates it: the folder shows every read.
        QTest::newRow("an editor of this process holds the bundle, no file yet") << FirstEditor::ThisProcess;
    }

    void secondStartTouchesNothingAndQuitsAfterItsNotice()
    {
        QFETCH(FirstEditor, first);
        std::unique_ptr<PresetFolderLock> heldHere;
        if (first == FirstEditor::ProgramOnThisBundle) {
            EditorUnderTest::writeStore({EditorUnderTest::preset(QStringLiteral("Lead"))});
            EditorUnderTest::writeSetlist({QStringLiteral("Lead")});
            EditorUnderTest::writeSettings({{QStringLiteral("midiVolume"), 1}});
            startEditorProcess(*otherEditor, ownBundle());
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
        startEditorProcess(*otherEditor, otherBundle);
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

    void editorStartsWithoutALockWhereNoneCanBeMade_data()
    {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::newRow("no Resources folder") << Obstacle::NoResourcesFolder;
        QTest::newRow("presets is a file") << Obstacle::PresetsFolderIsAFile;
        QTest::newRow("read-only presets folder") << Obstacle::ReadOnlyPresetsFolder;
    }

    void editorStartsWithoutALockWhereNoneCanBeMade()
    {
        QFETCH(Obstacle, obstacle);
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
        UnprivilegedFileAccess access;
        if (obstacle == Obstacle::ReadOnlyPresetsFolder && !access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        LogCapture log;

        const StartSeen seen = startEditorInThisProcess();

        QVERIFY(seen.windowShown);
        QCOMPARE(seen.exitCode, 0);
        QVERIFY(!QFile::exists(lockOf(ownBundle())));
        QVERIFY(log.mentions(QStringLiteral("Presets folder lock not taken")));
    }
};

TEST_MAIN_IN_REACHABLE_BUNDLE(TestPresetFolderLock)
#include "tst_presetfolderlock.moc"
