// The editor against damaged, unreadable and unwritable data files: it starts, loses nothing
// that was on disk and logs what it could not read or write.
//
// Each row damages one of the three files the editor keeps (or the folder they live in), starts
// the editor, makes it write all three files as a user does (a preset import, the setlist's
// auto-populate, a settings change, then quitting), and starts it once more on what is left.
#include "editorundertest.h"
#include "fileaccess.h"
#include "globalpresetinterface.h"
#include "mainwindow.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "reachablebundle.h"
#include "setlist.h"
#include "settings.h"
#include "testbundle.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

enum class Condition {
    AsWritten,
    ReadOnlyFile,
    ReadOnlyFolder,
    WriteFailsPartWay,
    WriteFailsPartWayInReadOnlyFolder,
    FolderInItsPlace,
    PresetsFolderIsAFile,
};

const QString storeFile = QStringLiteral("Vantelo.json");
const QString settingsFile = QStringLiteral("settings.json");
const QString setlistFile = QStringLiteral("setlist.json");

// Long names, so that every write the session makes needs more room than the file had.
const QString leadName = QStringLiteral("Lead Synth Layered");
const QString bassName = QStringLiteral("Deep Bass Pedals");

QByteArray json(const QVariant &value)
{
    return QJsonDocument::fromVariant(value).toJson();
}

QVariantMap healthyStore()
{
    return {{QStringLiteral("Preset_000"), EditorUnderTest::preset(leadName, 60)},
        {QStringLiteral("Preset_001"), EditorUnderTest::preset(bassName, 36)}};
}

QVariantMap healthySetlist()
{
    QVariantMap setlist;
    for (int slot = 0; slot < 64; ++slot) {
        setlist.insert(QString::number(slot), slot == 0 ? bassName : QStringLiteral("[EMPTY]"));
    }
    return setlist;
}

QVariantMap healthySettings()
{
    return {{QStringLiteral("Global"),
        QVariantMap {{QStringLiteral("globalSensitivity"), 2}, {QStringLiteral("selectSensitivity"), 1},
            {QStringLiteral("midiVolume"), 0}, {QStringLiteral("velocityOverride"), 0}}}};
}

QByteArray healthy(const QString &file)
{
    if (file == storeFile) {
        return json(healthyStore());
    }
    return json(file == settingsFile ? healthySettings() : healthySetlist());
}

// What the editor logs when it cannot open the file to read it: a missing file is not found, one
// that is there cannot be read.
QString notFound(const QString &file)
{
    if (file == storeFile) {
        return QStringLiteral("WARNING: Vantelo Editor JSON Not Found");
    }
    return file == settingsFile ? QStringLiteral("WARNING: Settings JSON not found")
                                : QStringLiteral("Setlist Not Found");
}

QString cannotRead(const QString &file)
{
    if (file == storeFile) {
        return QStringLiteral("WARNING: Vantelo Editor JSON cannot be read");
    }
    return file == settingsFile ? QStringLiteral("WARNING: Settings JSON cannot be read")
                                : QStringLiteral("Setlist cannot be read");
}

// What the editor logs when a file that is there cannot be written.
QString cannotWrite(const QString &file)
{
    if (file == storeFile) {
        return QStringLiteral("Vantelo Editor JSON cannot be written");
    }
    return file == settingsFile ? QStringLiteral("Settings cannot be written")
                                : QStringLiteral("Setlist cannot be written");
}

// The file's own text with one byte in a name that UTF-8 does not allow.
QByteArray latin1Named(const QString &file)
{
    QByteArray text = healthy(file);
    const QByteArray name = (file == settingsFile ? QStringLiteral("midiVolume") : bassName).toUtf8();
    text.replace(name, name + "\xE9");
    return text;
}

QByteArray wrongTypes(const QString &file)
{
    if (file == storeFile) {
        QVariantMap odd {{"preset_name", 7}, {"key01_note1", "sixty"}, {"voice_a_channel", QVariantList {1}},
            {"modline1_gain", QVariantMap {{"x", 1}}}, {"settings_note_mode", QVariant::fromValue(nullptr)},
            {"preset_displayname_1", true}, {"modline3_destination", 5}};
        return json(QVariantMap {{"Preset_000", leadName}, {"Preset_001", QVariantList {1, 2}}, {"Preset_002", odd}});
    }
    if (file == settingsFile) {
        return json(QVariantMap {
            {"Global",
                QVariantMap {{"globalSensitivity", "high"}, {"midiVolume", "yes"},
                    {"selectSensitivity", QVariant::fromValue(nullptr)}, {"velocityOverride", QVariantList {1}}}},
            {"Other", QVariantList {1, 2}}});
    }
    return json(QVariantMap {{"0", 5}, {"1", QVariantMap {{"a", 1}}}, {"2", QVariant::fromValue(nullptr)},
        {"3", QVariantList {leadName}}, {"4", true}});
}

QByteArray hugeValues(const QString &file)
{
    if (file == storeFile) {
        QVariantMap huge = EditorUnderTest::preset(QString(100000, QLatin1Char('N')));
        huge.insert("key01_note1", 1e308);
        huge.insert("key02_note1", -1e308);
        huge.insert("voice_a_channel", 9007199254740993.0);
        huge.insert("voice_a_bend_range", 1e19);
        huge.insert("modline1_gain", -1e300);
        huge.insert("modline1_max", 4294967296.0);
        return json(QVariantMap {{"Preset_000", huge}, {"Preset_001", healthyStore().value("Preset_001")}});
    }
    if (file == settingsFile) {
        return json(QVariantMap {{"Global",
            QVariantMap {{"globalSensitivity", 1e308}, {"selectSensitivity", -1e308}, {"midiVolume", 1e19},
                {"velocityOverride", -1e19}}}});
    }
    QVariantMap setlist = healthySetlist();
    setlist.insert("0", QString(1 << 20, QLatin1Char('S')));
    return json(setlist);
}

QByteArray tenMegabytes(const QString &file)
{
    const QString filler(10 << 20, QLatin1Char('x'));
    if (file == storeFile) {
        QVariantMap store = healthyStore();
        QVariantMap bass = store.value("Preset_001").toMap();
        bass.insert("comment", filler);
        store.insert("Preset_001", bass);
        return json(store);
    }
    if (file == settingsFile) {
        QVariantMap settings = healthySettings();
        settings.insert("history", filler);
        return json(settings);
    }
    QVariantMap setlist = healthySetlist();
    setlist.insert("notes", filler);
    return json(setlist);
}

// The file's own text as an editor on another system saves it: every line ends in CR LF.
QByteArray withCrLf(const QByteArray &text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

// Every byte value, CR and NUL among them: no text encoding may touch it.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(char(value));
    }
    return bytes + bytes;
}

QStringList asideCopies(const QString &file)
{
    return QDir(TestBundle::presetsPath(QString())).entryList({file + QStringLiteral(".unreadable-*")}, QDir::Files);
}

QString presetsFolder()
{
    return TestBundle::presetsPath(QString());
}

int shownPresets(EditorUnderTest &editor)
{
    return editor.find<QComboBox>(QStringLiteral("presetmenu"))->count();
}

// A notice as the window shows it.
struct Notice
{
    QString path;
    QString problem;
};

// The notices the window shows once the flow at hand is done, each closed with its OK button.
QList<Notice> closeNotices(EditorUnderTest &editor)
{
    QWidget *notice = editor.window->fileNoticeDialog;
    auto shown = [notice](const char *label) {
        return notice->findChild<QLabel *>(QLatin1String(label))->text().remove(QChar(0x200B));
    };
    QList<Notice> notices;
    QCoreApplication::processEvents();
    while (!notice->isHidden()) {
        notices.append({shown("path"), shown("problem")});
        EditorUnderTest::button(notice, "ok")->click();
    }
    return notices;
}

// The window's one notice is the presets folder's: its files can be read, not written.
void checkOnlyTheFolderNotice(EditorUnderTest &editor)
{
    const QList<Notice> notices = closeNotices(editor);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().path, QFileInfo(presetsFolder()).absolutePath());
    QCOMPARE(notices.first().problem,
        QStringLiteral("Files in this folder can be read but not written: Permission denied. What they hold is "
                       "shown, but changes cannot be kept here."));
}

bool saveMarked(EditorUnderTest &editor)
{
    return editor.find<QToolButton>(QStringLiteral("save"))->styleSheet().contains(QLatin1String("background:red"));
}

// Moves the global sensitivity slider to the position; whether the settings tab then had the
// settings written, after its delay.
bool changeASettingAndWaitForItsWrite(EditorUnderTest &editor, int position = 251)
{
    QSignalSpy settingsWritten(editor.window->settingsTab, SIGNAL(signalWriteSettings()));
    editor.find<QSlider>(QStringLiteral("globalSensitivity"))->setValue(position);
    return settingsWritten.wait();
}

// The window connected to the device, with every preset in the setlist.
void startConnectedWithEveryPresetInTheSetlist(EditorUnderTest &editor)
{
    editor.device->plugIn();
    editor.start();
    QVERIFY(editor.waitUntilConnected());
    editor.menuAction(QStringLiteral("Auto Populate Setlist"))->trigger();
}

// An edit of the setlist's second preset: the send now saves it first.
void editPresetOfTheSetlist(EditorUnderTest &editor, const QString &displayLetter)
{
    editor.find<QComboBox>(QStringLiteral("presetmenu"))->setCurrentIndex(1);
    auto *displayName = editor.find<QComboBox>(QStringLiteral("preset_displayname_2"));
    displayName->setCurrentIndex(displayName->findText(displayLetter));
    QCOMPARE(editor.find<QToolButton>(QStringLiteral("update"))->text(), QStringLiteral("Save and Send Setlist"));
}

const QStringList keptFiles = {storeFile, settingsFile, setlistFile};

// What a read-only mount looks like to its user: the folder and every file in it may be read,
// none may be written. Only the files named are there.
void makeFolderReadOnly(const QStringList &files = keptFiles)
{
    for (const QString &name : files) {
        TestBundle::writeFile(TestBundle::presetsPath(name), healthy(name));
        FilePermissions::forbidWriting(TestBundle::presetsPath(name));
    }
    FilePermissions::forbidWriting(presetsFolder());
}

QString cannotBeWritten(const QString &reason)
{
    return QStringLiteral("This file cannot be written: %1. Your last change is not saved in it.").arg(reason);
}

} // namespace

Q_DECLARE_METATYPE(Condition)

class TestDamagedFiles : public QObject
{
    Q_OBJECT

private:
    QString importFile;

    // What a user does that writes every file: a preset import, the setlist's auto-populate and
    // a settings change, written after its delay. Collects the paths of the file notices the
    // window showed meanwhile, each closed with its OK button in turn; then the user quits.
    void writeEveryFile(EditorUnderTest &editor, QStringList *noticed)
    {
        editor.answerFileDialogs({importFile});
        editor.menuAction(QStringLiteral("Import Preset"))->trigger();
        editor.menuAction(QStringLiteral("Auto Populate Setlist"))->trigger();
        QVERIFY(changeASettingAndWaitForItsWrite(editor));

        QWidget *notice = editor.window->fileNoticeDialog;
        // Notices come up once the flow that failed is done.
        QCoreApplication::processEvents();
        while (!notice->isHidden()) {
            QVERIFY2(editor.window->overlay->isVisible(), "the notice stands above the overlay");
            *noticed << notice->findChild<QLabel *>(QStringLiteral("path"))->text().remove(QChar(0x200B));
            EditorUnderTest::button(notice, "ok")->click();
        }
        editor.quit();
    }

    void prepareFolder(const QString &file, const QByteArray &content, Condition condition)
    {
        for (const QString &name : {storeFile, settingsFile, setlistFile}) {
            TestBundle::writeFile(TestBundle::presetsPath(name), healthy(name));
            FilePermissions::allowWriting(TestBundle::presetsPath(name));
        }
        FilePermissions::allowWriting(presetsFolder());
        FilePermissions::allowWriting(TestBundle::resourcesPath());
        const QString path = TestBundle::presetsPath(file);
        switch (condition) {
        case Condition::FolderInItsPlace:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            return;
        case Condition::PresetsFolderIsAFile:
            QVERIFY(QDir(presetsFolder()).removeRecursively());
            TestBundle::writeFile(TestBundle::resourcesPath() + QStringLiteral("presets"), content);
            return;
        default:
            break;
        }
        TestBundle::writeFile(path, content);
        FilePermissions::allowWriting(path);
        if (condition == Condition::ReadOnlyFile) {
            FilePermissions::forbidWriting(path);
        }
        if (condition == Condition::ReadOnlyFolder || condition == Condition::WriteFailsPartWayInReadOnlyFolder) {
            FilePermissions::forbidWriting(presetsFolder());
        }
    }

    static bool needsPermissions(Condition condition)
    {
        return condition == Condition::ReadOnlyFile || condition == Condition::ReadOnlyFolder
            || condition == Condition::WriteFailsPartWayInReadOnlyFolder;
    }

    static bool writesFail(Condition condition)
    {
        return condition == Condition::WriteFailsPartWay || condition == Condition::WriteFailsPartWayInReadOnlyFolder;
    }

    // Clicks the button while the store file takes no write: a full disk's, or the read-only
    // folder's, whose permissions count already.
    static void clickWhileTheStoreCannotBeWritten(QToolButton *button, Condition condition)
    {
        std::optional<FileSizeLimit> limit;
        if (writesFail(condition)) {
            limit.emplace(healthy(storeFile).size() / 2);
        }
        button->click();
    }

private Q_SLOTS:
    void init()
    {
        EditorUnderTest::freshBundle();
        importFile = TestBundle::resourcesPath() + QStringLiteral("Import.vantelopreset");
        TestBundle::writeFile(importFile, json(EditorUnderTest::preset(QStringLiteral("Imported"), 72)));
        FilePermissions::allowWriting(importFile);
    }

    void cleanup()
    {
        // A folder left read-only would keep the next row from emptying the bundle.
        if (QFileInfo(presetsFolder()).isDir()) {
            FilePermissions::allowWriting(presetsFolder());
        }
    }

    void editorKeepsWhatIsOnDisk_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<int>("presetsShown");
        // The file's own text is still on disk afterwards: in a copy beside it, or unchanged.
        QTest::addColumn<bool>("keptAside");
        QTest::addColumn<bool>("leftAlone");
        QTest::addColumn<QString>("logged");

        const QString unreadable = QStringLiteral("Unreadable JSON file");
        for (const QString &file : {storeFile, settingsFile, setlistFile}) {
            const bool store = file == storeFile;
            const QByteArray good = healthy(file);
            auto row = [&](const char *damage) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(file, QLatin1String(damage))));
            };
            *row("empty") << file << QByteArray() << Condition::AsWritten << (store ? 0 : 2) << false << false
                          << QString();
            *row("truncated") << file << good.left(good.size() / 2) << Condition::AsWritten << (store ? 0 : 2) << true
                              << false << unreadable;
            *row("not JSON") << file << QByteArray("presets: Lead, Bass\n\x01\x02\xff") << Condition::AsWritten
                             << (store ? 0 : 2) << true << false << unreadable;
            *row("top level not an object") << file << QByteArray("[1, 2, 3]\n") << Condition::AsWritten
                                            << (store ? 0 : 2) << true << false << unreadable;
            *row("not UTF-8") << file << latin1Named(file) << Condition::AsWritten << (store ? 0 : 2) << true << false
                              << unreadable;
            *row("truncated, CR LF line ends") << file << withCrLf(good).left(good.size() / 2)
                                               << Condition::AsWritten << (store ? 0 : 2) << true << false << unreadable;
            *row("binary, every byte value") << file << everyByte() << Condition::AsWritten << (store ? 0 : 2) << true
                                             << false << unreadable;
            *row("UTF-8 with a byte order mark") << file << QByteArray("\xEF\xBB\xBF") + good << Condition::AsWritten
                                                 << 2 << false << false << QString();
            *row("wrong types") << file << wrongTypes(file) << Condition::AsWritten << (store ? 3 : 2) << false << false
                                << QString();
            *row("huge values") << file << hugeValues(file) << Condition::AsWritten << 2 << false << false << QString();
            *row("10 MB") << file << tenMegabytes(file) << Condition::AsWritten << 2 << false << false << QString();
            *row("read-only file") << file << good << Condition::ReadOnlyFile << 2 << false << true
                                   << cannotWrite(file);
            *row("folder in its place") << file << good << Condition::FolderInItsPlace << (store ? 0 : 2) << false
                                        << false << cannotRead(file);
            *row("read-only folder") << file << good << Condition::ReadOnlyFolder << 2 << false << false << QString();
            *row("unreadable in a read-only folder")
                << file << good.left(good.size() / 2) << Condition::ReadOnlyFolder << (store ? 0 : 2) << false << true
                << QStringLiteral("could not be kept");
            *row("write fails part-way") << file << good << Condition::WriteFailsPartWay << 2 << false << true
                                         << cannotWrite(file);
            *row("write fails part-way in a read-only folder")
                << file << good << Condition::WriteFailsPartWayInReadOnlyFolder << 2 << false << true
                << cannotWrite(file);
            if (store) {
                // Only the import outgrows the longer CR LF text for sure: it adds a whole preset.
                *row("CR LF line ends, write fails part-way in a read-only folder")
                    << file << withCrLf(good) << Condition::WriteFailsPartWayInReadOnlyFolder << 2 << false << true
                    << cannotWrite(file);
            }
        }
        QTest::newRow("presets folder is a file")
            << QStringLiteral("presets") << QByteArray("not a folder\n") << Condition::PresetsFolderIsAFile << 0
            << false << true << notFound(storeFile);
    }

    void editorKeepsWhatIsOnDisk()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(Condition, condition);
        QFETCH(int, presetsShown);
        QFETCH(bool, keptAside);
        QFETCH(bool, leftAlone);
        QFETCH(QString, logged);

        prepareFolder(file, content, condition);
        const QString path = condition == Condition::PresetsFolderIsAFile ? TestBundle::resourcesPath() + file
                                                                          : TestBundle::presetsPath(file);
        const QStringList before = QDir(TestBundle::resourcesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        UnprivilegedFileAccess access;
        if (needsPermissions(condition) && !access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        LogCapture log;
        EditorUnderTest editor;
        editor.start();
        QVERIFY(editor.window->isVisible());
        QCOMPARE(shownPresets(editor), presetsShown);
        QStringList noticed;
        {
            std::optional<FileSizeLimit> limit;
            if (writesFail(condition)) {
                limit.emplace(content.size());
            }
            writeEveryFile(editor, &noticed);
        }
        // Whatever kept the file from being read or written, or set it aside, is shown once; the
        // store file's import that could not be written is shown besides.
        const bool shown = keptAside || leftAlone || condition == Condition::FolderInItsPlace;
        const bool storeNoticed = file == storeFile || condition == Condition::PresetsFolderIsAFile;
        const bool toldAtRead = shown && condition != Condition::ReadOnlyFile && !writesFail(condition);
        const bool importFails = leftAlone || condition == Condition::FolderInItsPlace;
        const int notices = storeNoticed ? int(toldAtRead) + int(importFails) : int(shown);
        const QString noticedPath
            = condition == Condition::PresetsFolderIsAFile ? TestBundle::presetsPath(storeFile) : path;
        QVERIFY2(noticed.count(noticedPath) == notices, qPrintable(noticed.join('\n')));

        if (!logged.isEmpty()) {
            QVERIFY2(log.mentions(logged), qPrintable(log.messages.join('\n').left(4000)));
        }
        const QStringList copies = condition == Condition::PresetsFolderIsAFile ? QStringList() : asideCopies(file);
        QCOMPARE(copies.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QVERIFY(TestBundle::readFile(TestBundle::presetsPath(copies.first())) == content);
        }
        if (leftAlone) {
            QVERIFY(TestBundle::readFile(path) == content);
        }
        if (condition == Condition::FolderInItsPlace) {
            QVERIFY(QFileInfo(path).isDir());
        }
        // Nothing is left behind but the files and the copies of unreadable ones, and beside a
        // store set aside, the setlist that names its presets as it was, under the same time.
        if (condition == Condition::PresetsFolderIsAFile) {
            QCOMPARE(QDir(TestBundle::resourcesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        } else {
            QStringList kept = QDir(presetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &copy : copies) {
                kept.removeOne(copy);
            }
            if (file == storeFile && keptAside) {
                const QString setlistCopy = QString(copies.first())
                                                .replace(storeFile + QStringLiteral(".unreadable-"),
                                                    setlistFile + QStringLiteral(".set-aside-"));
                QVERIFY2(kept.removeOne(setlistCopy), qPrintable(kept.join('\n')));
                QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(setlistCopy)), healthy(setlistFile));
            }
            QCOMPARE(kept, (QStringList {storeFile, setlistFile, settingsFile}));
        }

        // The next start reads what the first one left.
        editor.start();
        QVERIFY(editor.window->isVisible());
        const bool storeWritten = condition != Condition::PresetsFolderIsAFile && !writesFail(condition)
            && !(file == storeFile && (leftAlone || condition == Condition::FolderInItsPlace));
        QCOMPARE(shownPresets(editor), storeWritten ? presetsShown + 1 : presetsShown);
        editor.quit();
    }

    // A presets folder that may be read but not written (a read-only mount) shows everything it
    // holds, and says once that changes cannot be kept there.
    void readOnlyFolderShowsEverythingItHolds()
    {
        makeFolderReadOnly();
        UnprivilegedFileAccess access;
        if (!access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        EditorUnderTest editor;
        editor.start();

        QCOMPARE(shownPresets(editor), 2);
        QCOMPARE(editor.find<QComboBox>(QStringLiteral("presetmenu"))->itemText(1), bassName);
        QCOMPARE(editor.window->setlistTab->setlistMenus.at(0)->currentText(), bassName);
        QCOMPARE(editor.window->globalPresetInterface->globalSettings(), healthySettings().value("Global").toMap());
        QCOMPARE(editor.find<QSlider>(QStringLiteral("globalSensitivity"))->value(), 200);
        checkOnlyTheFolderNotice(editor);
        editor.quit();
        for (const QString &name : {storeFile, settingsFile, setlistFile}) {
            QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(name)), healthy(name));
        }
    }

    // A read-only folder of a bundle never started, or one that lacks some of the files: a file
    // that is not there has nothing to show, and the folder's notice alone says that nothing can
    // be kept there.
    void readOnlyFolderWithoutSomeFilesSaysItOnce_data()
    {
        QTest::addColumn<QStringList>("missing");
        for (const QString &file : keptFiles) {
            QTest::newRow(qPrintable(QStringLiteral("no %1").arg(file))) << QStringList {file};
        }
        QTest::newRow("no file at all") << keptFiles;
    }

    void readOnlyFolderWithoutSomeFilesSaysItOnce()
    {
        QFETCH(QStringList, missing);
        QStringList present = keptFiles;
        for (const QString &file : qAsConst(missing)) {
            present.removeOne(file);
        }
        makeFolderReadOnly(present);
        UnprivilegedFileAccess access;
        if (!access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        EditorUnderTest editor;
        editor.start();

        QCOMPARE(shownPresets(editor), present.contains(storeFile) ? 2 : 0);
        checkOnlyTheFolderNotice(editor);
        editor.quit();
        QStringList left = present;
        left.sort();
        QCOMPARE(QDir(presetsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), left);
        for (const QString &name : qAsConst(present)) {
            QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(name)), healthy(name));
        }
    }

    // Each command that writes the store file on the user's request and fails says so every
    // time, and the window claims nothing the file does not hold: the menu keeps its presets,
    // the edited preset stays shown and SAVE stays marked.
    void storeCommandThatCannotWriteSaysSoEachTime_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command :
            {"SAVE", "SAVE AS", "DELETE", "Paste Preset to New", "Import Preset", "Import All Presets from V1.0"}) {
            QTest::newRow(command) << QString::fromLatin1(command);
        }
    }

    void storeCommandThatCannotWriteSaysSoEachTime()
    {
        QFETCH(QString, command);
        const QString collection = TestBundle::resourcesPath() + QStringLiteral("Collection.json");
        TestBundle::writeFile(
            collection, TestBundle::readFile(QStringLiteral(VANTELO_TEST_FIXTURES "/v1_collection.json")));
        makeFolderReadOnly();
        UnprivilegedFileAccess access;
        if (!access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        EditorUnderTest editor;
        editor.start();
        QCOMPARE(closeNotices(editor).size(), 1);
        auto *presetMenu = editor.find<QComboBox>(QStringLiteral("presetmenu"));
        presetMenu->setCurrentIndex(1);
        auto *displayName = editor.find<QComboBox>(QStringLiteral("preset_displayname_2"));
        displayName->setCurrentIndex(displayName->findText(QStringLiteral("Z")));
        QVERIFY(saveMarked(editor));
        editor.window->copyPresetAction->trigger();
        const QString chosen = command.contains(QLatin1String("V1.0")) ? collection : importFile;
        editor.answerFileDialogs({chosen, chosen});
        const QStringList presetsBefore {leadName, bassName};

        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (command == QLatin1String("SAVE")) {
                editor.find<QToolButton>(QStringLiteral("save"))->click();
            } else if (command == QLatin1String("SAVE AS")) {
                editor.find<QToolButton>(QStringLiteral("saveas"))->click();
                QTest::keyClicks(editor.window->saveAsDialog->findChild<QLineEdit *>(QStringLiteral("name")),
                    QStringLiteral("Kept"));
                EditorUnderTest::button(editor.window->saveAsDialog, "save")->click();
            } else if (command == QLatin1String("DELETE")) {
                editor.find<QToolButton>(QStringLiteral("deletepreset"))->click();
                EditorUnderTest::button(editor.window->deleteDialog, "delete_2")->click();
            } else {
                editor.menuAction(command)->trigger();
            }
            QTRY_VERIFY(editor.window->fileNoticeDialog->isVisible());
            const QList<Notice> notices = closeNotices(editor);
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().path, TestBundle::presetsPath(storeFile));
            QCOMPARE(notices.first().problem, cannotBeWritten(QStringLiteral("Permission denied")));

            QStringList shown;
            for (int i = 0; i < presetMenu->count(); ++i) {
                shown << presetMenu->itemText(i);
            }
            QCOMPARE(shown, presetsBefore);
            QCOMPARE(presetMenu->currentIndex(), 1);
            QCOMPARE(editor.window->presetInterface->currentPresetIndex, 1);
            QCOMPARE(displayName->currentText(), QStringLiteral("Z"));
            QVERIFY(saveMarked(editor));
            QCOMPARE(editor.window->presetInterface->jsonMasterMap, healthyStore());
        }
        editor.quit();
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(storeFile)), healthy(storeFile));
    }

    // "Save and Send Setlist" whose save the store file does not take sends nothing: the device
    // would get the stored preset while the window shows the edit. The notice says why, and that
    // nothing was sent; SAVE, the send's label and the setlist's mark stay. A plain SAVE after it
    // that fails says why only.
    void sendWhoseSaveFailsSendsNothing_data()
    {
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << Condition::ReadOnlyFolder << QStringLiteral("Permission denied");
        QTest::newRow("full disk") << Condition::WriteFailsPartWay << QStringLiteral("File too large");
    }

    void sendWhoseSaveFailsSendsNothing()
    {
        QFETCH(Condition, condition);
        QFETCH(QString, reason);
        if (condition == Condition::ReadOnlyFolder) {
            makeFolderReadOnly();
        } else {
            prepareFolder(storeFile, healthy(storeFile), Condition::AsWritten);
        }
        UnprivilegedFileAccess access;
        if (needsPermissions(condition) && !access.active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        EditorUnderTest editor;
        startConnectedWithEveryPresetInTheSetlist(editor);
        editPresetOfTheSetlist(editor, QStringLiteral("Z"));
        auto *displayName = editor.find<QComboBox>(QStringLiteral("preset_displayname_2"));
        auto *send = editor.find<QToolButton>(QStringLiteral("update"));
        QCOMPARE(editor.window->tabArea->tabText(2), QStringLiteral("*Setlist"));
        closeNotices(editor);

        clickWhileTheStoreCannotBeWritten(send, condition);

        const QList<Notice> notices = closeNotices(editor);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().path, TestBundle::presetsPath(storeFile));
        QCOMPARE(notices.first().problem, cannotBeWritten(reason) + QStringLiteral("\nNothing was sent to the Vantelo."));
        QVERIFY(editor.device->settingsImage.isEmpty());
        QCOMPARE(editor.device->presetRecords, QList<QByteArray>());
        QVERIFY(saveMarked(editor));
        QCOMPARE(displayName->currentText(), QStringLiteral("Z"));
        QCOMPARE(send->text(), QStringLiteral("Save and Send Setlist"));
        QCOMPARE(editor.window->tabArea->tabText(2), QStringLiteral("*Setlist"));
        QCOMPARE(editor.window->presetInterface->jsonMasterMap, healthyStore());

        clickWhileTheStoreCannotBeWritten(editor.find<QToolButton>(QStringLiteral("save")), condition);
        const QList<Notice> afterTheSend = closeNotices(editor);
        QCOMPARE(afterTheSend.size(), 1);
        QCOMPARE(afterTheSend.first().problem, cannotBeWritten(reason));
        editor.quit();
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(storeFile)), healthy(storeFile));
    }

    // After a "Save and Send Setlist" whose save and send went, a file that takes no write says
    // why only: no send was asked for.
    void fileNoticeAfterASaveAndSendSaysNothingOfASend_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a SAVE") << storeFile;
        QTest::newRow("a settings change") << settingsFile;
    }

    void fileNoticeAfterASaveAndSendSaysNothingOfASend()
    {
        QFETCH(QString, file);
        prepareFolder(storeFile, healthy(storeFile), Condition::AsWritten);
        EditorUnderTest editor;
        startConnectedWithEveryPresetInTheSetlist(editor);
        editPresetOfTheSetlist(editor, QStringLiteral("Z"));
        closeNotices(editor);
        editor.find<QToolButton>(QStringLiteral("update"))->click();
        QCOMPARE(closeNotices(editor).size(), 0);
        QVERIFY(!saveMarked(editor));
        QCOMPARE(editor.device->settingsImage.size(), 15);

        {
            // A full disk: the file cannot grow past half its size.
            FileSizeLimit limit(healthy(file).size() / 2);
            if (file == storeFile) {
                editPresetOfTheSetlist(editor, QStringLiteral("Y"));
                editor.find<QToolButton>(QStringLiteral("save"))->click();
            } else {
                QVERIFY(changeASettingAndWaitForItsWrite(editor));
            }
        }

        const QList<Notice> notices = closeNotices(editor);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().path, TestBundle::presetsPath(file));
        QCOMPARE(notices.first().problem, cannotBeWritten(QStringLiteral("File too large")));
        editor.quit();
    }

    // A store that cannot be read at start, on a disk without room for its copy or for the
    // setlist's: the setlist that names its presets is held as it is, also once there is room
    // again, and a send, which would give the device a setlist of nothing, sends nothing.
    void setlistOfAStoreThatCouldNotBeKeptIsHeldAsItIs_data()
    {
        QTest::addColumn<int>("storeBytes");
        QTest::addColumn<QString>("ofTheSetlist");
        // The disk's room lies between the two: the store's cut text is copied, the setlist is not.
        QTest::newRow("no room for the store's copy")
            << int(healthy(storeFile).size() / 2)
            << " The setlist that names its presets is left as it is too: nothing is saved in setlist.json while "
               "the editor runs.";
        QTest::newRow("no room for the setlist's copy")
            << 100
            << " The setlist that names its presets could not be copied, so it is left as it is: nothing is saved "
               "in setlist.json while the editor runs.";
    }

    void setlistOfAStoreThatCouldNotBeKeptIsHeldAsItIs()
    {
        QFETCH(int, storeBytes);
        QFETCH(QString, ofTheSetlist);
        const QByteArray setlist = healthy(setlistFile);
        const qint64 room = setlist.size() - 1;
        QVERIFY(healthy(storeFile).size() / 2 > room && 100 < room);
        // The other files as written.
        prepareFolder(storeFile, healthy(storeFile).left(storeBytes), Condition::AsWritten);
        EditorUnderTest editor;
        editor.device->plugIn();
        {
            const FileSizeLimit fullDisk(room);
            editor.start();
        }
        QVERIFY(editor.waitUntilConnected());
        const QList<Notice> atStart = closeNotices(editor);
        QCOMPARE(atStart.size(), 1);
        QCOMPARE(atStart.first().path, TestBundle::presetsPath(storeFile));
        QVERIFY2(atStart.first().problem.endsWith(ofTheSetlist), qPrintable(atStart.first().problem));

        const QString held = cannotBeWritten(
            QStringLiteral("it goes with Vantelo.json, which could not be read, and is left as it is with it"));
        editor.find<QComboBox>(QStringLiteral("setlistmenu0"))->setCurrentIndex(0);
        const QList<Notice> ofTheChange = closeNotices(editor);
        QCOMPARE(ofTheChange.size(), 1);
        QCOMPARE(ofTheChange.first().path, TestBundle::presetsPath(setlistFile));
        QCOMPARE(ofTheChange.first().problem, held);

        editor.find<QToolButton>(QStringLiteral("update"))->click();
        const QList<Notice> ofTheSend = closeNotices(editor);
        QCOMPARE(ofTheSend.size(), 1);
        QCOMPARE(ofTheSend.first().path, TestBundle::presetsPath(setlistFile));
        QCOMPARE(ofTheSend.first().problem, held + QStringLiteral("\nNothing was sent to the Vantelo."));
        QVERIFY(editor.device->settingsImage.isEmpty());
        QCOMPARE(editor.device->presetRecords, QList<QByteArray>());
        QCOMPARE(editor.window->tabArea->tabText(2), QStringLiteral("*Setlist"));
        editor.quit();
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(setlistFile)), setlist);
    }

    // A settings change the disk refused reaches the device only with the file holding it: the
    // send writes the setlist and the settings first, and goes only when both are kept.
    void sendCarriesWhatTheFilesKeep_data()
    {
        QTest::addColumn<bool>("roomGivenBack");
        QTest::newRow("room given back") << true;
        // The setlist, the larger file, is the first the send writes.
        QTest::newRow("disk still full") << false;
    }

    void sendCarriesWhatTheFilesKeep()
    {
        QFETCH(bool, roomGivenBack);
        prepareFolder(storeFile, healthy(storeFile), Condition::AsWritten);
        EditorUnderTest editor;
        startConnectedWithEveryPresetInTheSetlist(editor);
        closeNotices(editor);
        std::optional<FileSizeLimit> fullDisk(std::in_place, healthy(settingsFile).size() / 2);
        QVERIFY(changeASettingAndWaitForItsWrite(editor));
        QCOMPARE(closeNotices(editor).size(), 1);
        if (roomGivenBack) {
            fullDisk.reset();
        }

        editor.find<QToolButton>(QStringLiteral("update"))->click();

        const QList<Notice> notices = closeNotices(editor);
        fullDisk.reset();
        const QVariantMap kept = QJsonDocument::fromJson(TestBundle::readFile(TestBundle::presetsPath(settingsFile)))
                                     .object()
                                     .toVariantMap()
                                     .value(QStringLiteral("Global"))
                                     .toMap();
        if (roomGivenBack) {
            QCOMPARE(notices.size(), 0);
            QCOMPARE(editor.device->settingsImage, EditorUnderTest::settingsImageOf(kept));
            QCOMPARE(EditorUnderTest::settingsImageOf(kept),
                EditorUnderTest::settingsImageOf(editor.window->globalPresetInterface->globalSettings()));
            QCOMPARE(editor.window->tabArea->tabText(3), QStringLiteral("Settings"));
        } else {
            QCOMPARE(notices.size(), 1);
            QCOMPARE(notices.first().path, TestBundle::presetsPath(setlistFile));
            QCOMPARE(notices.first().problem,
                cannotBeWritten(QStringLiteral("File too large")) + QStringLiteral("\nNothing was sent to the Vantelo."));
            QVERIFY(editor.device->settingsImage.isEmpty());
            QCOMPARE(editor.device->presetRecords, QList<QByteArray>());
            QCOMPARE(editor.window->tabArea->tabText(3), QStringLiteral("*Settings"));
            QCOMPARE(kept, healthySettings().value(QStringLiteral("Global")).toMap());
        }
        editor.quit();
    }

    // The settings and the setlist are written on their own after each change: a file that
    // cannot take them says so once, and again only after a write it took.
    void fileWrittenOnItsOwnSaysItOnceUntilAWriteSucceeds_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << settingsFile;
        QTest::newRow("setlist") << setlistFile;
    }

    void fileWrittenOnItsOwnSaysItOnceUntilAWriteSucceeds()
    {
        QFETCH(QString, file);
        const QString path = TestBundle::presetsPath(file);
        prepareFolder(file, healthy(file), Condition::ReadOnlyFile);
        std::optional<UnprivilegedFileAccess> access;
        if (!access.emplace().active()) {
            QSKIP("file permissions cannot be made to count for this test process");
        }
        EditorUnderTest editor;
        editor.start();
        QCOMPARE(closeNotices(editor).size(), 1);
        int position = 120;
        auto change = [&] {
            if (file == settingsFile) {
                QVERIFY(changeASettingAndWaitForItsWrite(editor, ++position));
            } else {
                QComboBox *slot = editor.window->setlistTab->setlistMenus.at(1);
                slot->setCurrentIndex(slot->currentIndex() == 1 ? 2 : 1);
            }
        };
        QList<Notice> notices;
        for (int i = 0; i < 2; ++i) {
            change();
            notices += closeNotices(editor);
        }
        access.reset();
        FilePermissions::allowWriting(path);
        access.emplace();
        change();
        notices += closeNotices(editor);
        access.reset();
        FilePermissions::forbidWriting(path);
        access.emplace();
        change();
        notices += closeNotices(editor);

        QCOMPARE(notices.size(), 2);
        for (const Notice &notice : qAsConst(notices)) {
            QCOMPARE(notice.path, path);
            QCOMPARE(notice.problem, cannotBeWritten(QStringLiteral("Permission denied")));
        }
        editor.quit();
    }

    // Odd values that a readable file holds reach the device as whole records.
    void damagedPresetsAreSentWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        for (const QString &file : {storeFile, settingsFile}) {
            QTest::newRow(qPrintable(file + ": wrong types")) << file << wrongTypes(file);
            QTest::newRow(qPrintable(file + ": huge values")) << file << hugeValues(file);
        }
    }

    void damagedPresetsAreSentWhole()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        prepareFolder(file, content, Condition::AsWritten);
        EditorUnderTest editor;
        editor.device->plugIn();
        editor.start();
        QVERIFY(editor.waitUntilConnected());
        editor.menuAction(QStringLiteral("Auto Populate Setlist"))->trigger();
        // A preset without a name cannot be named in the setlist, so it is not sent.
        int named = 0;
        for (const QVariant &entry : qAsConst(editor.window->setlistTab->setlistMap)) {
            named += !entry.toString().isEmpty() && entry.toString() != QLatin1String("[EMPTY]");
        }
        QVERIFY(named > 0);

        editor.find<QToolButton>(QStringLiteral("update"))->click();

        QCOMPARE(editor.device->rejected, QStringList());
        QCOMPARE(editor.device->presetRecords.size(), named);
        QCOMPARE(editor.device->settingsImage.size(), 15);
    }
};

TEST_MAIN_IN_REACHABLE_BUNDLE(TestDamagedFiles)
#include "tst_damagedfiles.moc"
