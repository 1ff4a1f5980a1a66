// Single preset files: export of the current preset, import as a new preset, and the file
// dialogs behind them.
#include "filechooser.h"
#include "importexporthandler.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "scriptedfilechooser.h"
#include "testbundle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <unistd.h>

using PresetStoreKit::presetKey;
using Kind = ScriptedFileChooser::Kind;
using Request = ScriptedFileChooser::Request;

namespace {

// The filter text the handler must pass to the file chooser for both the save request and the
// import request; the request comparisons match it character for character.
const QString presetFilter = QStringLiteral("Vantelo Editor Preset Files (*.vantelopreset)");

// Reference serialization for what the handler writes. QVariantMap keeps its keys sorted, so two
// equal maps give identical bytes, and file contents can be compared byte for byte against this.
QByteArray indentedJson(const QVariantMap &map)
{
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
}

// A JSON object of about `size` bytes: a few preset keys and a mass of keys no preset has.
QByteArray hugePresetObject(int size)
{
    // Three keys a preset has, which the import must keep, next to filler keys it must drop. For a
    // size of 20 * 1024 * 1024 = 20971520, the loop runs for i = 0 through 20971 (20971 * 1000 is
    // still below the size), which gives 20972 keys of 1000 characters each, plus their names and
    // indentation.
    QVariantMap object {{"preset_name", "Huge"}, {"key01_note1", 33}, {"voice_a_channel", 9}};
    const QString filler(1000, QLatin1Char('x'));
    for (int i = 0; i * 1000 < size; ++i) {
        object.insert(QStringLiteral("unknown_%1").arg(i), filler);
    }
    return indentedJson(object);
}

// The JSON text as a text editor saves it as "Unicode": in a wide encoding, with or without its
// byte order mark.
QByteArray wideText(const char *encoding, const QByteArray &json, bool withMark)
{
    // The mark is prepended as a character, so the codec encodes it in the target width.
    // IgnoreHeader stops the codec from adding a mark of its own, so withMark false gives text
    // with no mark and withMark true gives exactly one.
    const QString text = (withMark ? QString(QChar(QChar::ByteOrderMark)) : QString()) + QString::fromUtf8(json);
    QTextCodec::ConverterState noMarkOfItsOwn(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(encoding)->fromUnicode(text.constData(), text.size(), &noMarkOfItsOwn);
}

// Each of these four names yields one row where a marked file imports and one row where an
// unmarked file is refused.
const char *const wideEncodings[] = {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};

} // namespace

// Runs against a fresh temporary folder per test. File dialogs are replaced by a
// ScriptedFileChooser, which answers from a list and records each request, except in the last
// test, which drives Qt's own dialogs.
class TestImportExport : public QObject
{
    Q_OBJECT

private:
    // Clears the log and connects both handler signals so that their emissions are appended in
    // order. Comparing against a list therefore also checks that add/remove comes before the menu
    // signal. The connections end when the stack-local handler is destroyed.
    QStringList recordSignals(ImportExportHandler &handler)
    {
        events.clear();
        connect(&handler, &ImportExportHandler::signalAddOrRemovePreset, this, [this] { events << "add/remove"; });
        connect(&handler, &ImportExportHandler::signalPresetMenu, this,
            [this](int index) { events << QStringLiteral("menu %1").arg(index); });
        return events;
    }

    // Every chosen or written file lives in this test's own temporary folder, never beside the
    // editor's kept files.
    QString filePath(const QString &name)
    {
        return dir->filePath(name);
    }

    // Answers the next modal file dialog as a user would, once it is open.
    void answerNextDialog(const std::function<void(QFileDialog *)> &answer)
    {
        // The dialog's exec() blocks in a nested event loop, so a timer that keeps firing inside
        // that loop is the only way to reach it. Stopping and deleting the timer before answering
        // ensures each call answers exactly one dialog. Ticks that find no visible QFileDialog
        // just wait for the next tick.
        auto *poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, answer] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        });
        poll->start();
    }

    // Filled by recordSignals, one entry per emission, such as "menu 2" for a signalPresetMenu
    // carrying index 2.
    QStringList events;
    // Replaced in init, so each test function and each data row starts with an empty folder. The
    // previous QTemporaryDir is removed together with its files when it is replaced.
    std::unique_ptr<QTemporaryDir> dir;

private Q_SLOTS:
    void init()
    {
        // Runs before every test function and every data row.
        TestBundle::reset();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // Maps the file name typed in the dialog to the preset_name that must be written and logged.
    // Both trailing suffixes are stripped from "a.vantelopreset.vantelopreset", giving "a".
    // "Solo.VANTELOPRESET" stays whole because only the lower-case suffix counts.
    void exportWritesTheEditedPresetUnderTheFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("presetName");
        QTest::newRow("with extension") << "Solo.vantelopreset"
                                        << "Solo";
        QTest::newRow("extension twice") << "a.vantelopreset.vantelopreset"
                                         << "a";
        QTest::newRow("no extension") << "Solo"
                                      << "Solo";
        QTest::newRow("extension in other case") << "Solo.VANTELOPRESET"
                                                 << "Solo.VANTELOPRESET";
    }

    void exportWritesTheEditedPresetUnderTheFileName()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, presetName);
        PresetInterface store;
        PresetStoreKit::fill(store, {"Pad", "Lead"});
        // Makes Lead, index 1, the current preset and edits it only in the working copy, so the
        // file must carry the unsaved edit.
        store.slotRecallPreset(1);
        store.slotStoreValue("key04_note2", 75, -1);
        const QVariantMap storeBefore = store.jsonMasterMapCopy;
        // The handler works on this store; no copy is made of it.
        ImportExportHandler handler(&store);
        ScriptedFileChooser *chooser = ScriptedFileChooser::installOn(handler, {filePath(fileName)});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);
        // The handler must log the derived name as this exact debug line. An expected message that
        // never arrives fails the test.
        QTest::ignoreMessage(QtDebugMsg, qPrintable("filename: " + presetName));

        handler.slotExportPreset();

        QCOMPARE(chooser->requests.size(), 1);
        // A save request parented to the handler, starting at "./" plus the current preset's name,
        // here "./Lead".
        QCOMPARE(
            chooser->requests.first(), (Request {Kind::FileToSave, &handler, "Save Preset", "./Lead", presetFilter}));

        // The expected content is the edited working copy of preset 1 with only its name replaced
        // by the one from the file name.
        QVariantMap expected = storeBefore.value(presetKey(1)).toMap();
        expected.insert("preset_name", presetName);
        QCOMPARE(TestBundle::readFile(filePath(fileName)), indentedJson(expected));
        // Exporting leaves the working copies untouched and adds no preset, so
        // signalAddOrRemovePreset stays silent.
        QCOMPARE(store.jsonMasterMapCopy, storeBefore);
        QCOMPARE(added.size(), 0);
    }

    void exportReplacesAnExistingFileWhole()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"Lead"});
        // 100000 bytes is far longer than one exported preset, so a write that did not truncate
        // first would leave trailing 'z' bytes and fail the comparison.
        TestBundle::writeFile(filePath("Lead.vantelopreset"), QByteArray(100000, 'z'));
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {filePath("Lead.vantelopreset")});

        handler.slotExportPreset();

        QCOMPARE(TestBundle::readFile(filePath("Lead.vantelopreset")),
            indentedJson(store.jsonMasterMap.value(presetKey(0)).toMap()));
    }

    // The store, the setlist and the settings are no preset files, however their path is
    // spelled: an export onto one, the replace question answered yes, writes nothing and says so.
    void exportNeverReplacesAFileTheEditorKeeps_data()
    {
        // keptFile is the editor's file, spelling says how the chosen path reaches it, and told is
        // the phrase expected in the refusal message.
        QTest::addColumn<QString>("keptFile");
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("told");

        const QString store = QStringLiteral("Vantelo.json, which holds every preset");
        QTest::newRow("store") << "Vantelo.json" << "as it is" << store;
        QTest::newRow("setlist") << "setlist.json" << "as it is" << "setlist.json, which holds the setlist";
        QTest::newRow("settings") << "settings.json" << "as it is"
                                  << "settings.json, which holds the device settings";
        QTest::newRow("store through ..") << "Vantelo.json" << "through .." << store;
        QTest::newRow("store through a symbolic link") << "Vantelo.json" << "symbolic link" << store;
        QTest::newRow("store through a second name") << "Vantelo.json" << "hard link" << store;
    }

    void exportNeverReplacesAFileTheEditorKeeps()
    {
        QFETCH(QString, keptFile);
        QFETCH(QString, spelling);
        QFETCH(QString, told);
        PresetInterface store;
        PresetStoreKit::fill(store, {"Lead"});
        const QString keptPath = TestBundle::presetsPath(keptFile);
        // The store file already exists after fill; the setlist and settings files are created
        // here so that there is something to protect.
        if (keptFile != QLatin1String("Vantelo.json")) {
            TestBundle::writeFile(keptPath, "{\n    \"0\": \"Lead\"\n}\n");
        }
        const QByteArray before = TestBundle::readFile(keptPath);
        QString target = keptPath;
        // The path leaves the presets folder and comes back in, so its text differs from keptPath
        // while it names the same file.
        if (spelling == QLatin1String("through ..")) {
            target = TestBundle::presetsPath(QStringLiteral("../presets/") + keptFile);
        } else if (spelling == QLatin1String("symbolic link")) {
            // A path in the temporary folder that resolves to the kept file. In the symbolic and
            // hard link rows, comparing path strings alone would not match the kept path.
            target = filePath("Lead.vantelopreset");
            QVERIFY(QFile::link(keptPath, target));
        } else if (spelling == QLatin1String("hard link")) {
            target = filePath("Lead.vantelopreset");
            // POSIX link() gives the same file a second name in another folder, and it returns 0
            // on success. Only the file's identity, not any name, ties it to the kept file.
            QCOMPARE(::link(QFile::encodeName(keptPath).constData(), QFile::encodeName(target).constData()), 0);
        }
        ImportExportHandler handler(&store);
        // The first answer is refused. The second is for the follow-up export and must be written.
        ScriptedFileChooser::installOn(handler, {target, filePath("Lead.vantelopreset.copy")});
        QSignalSpy refused(&handler, &ImportExportHandler::signalNothingExported);

        handler.slotExportPreset();

        QCOMPARE(TestBundle::readFile(keptPath), before);
        QCOMPARE(refused.size(), 1);
        // The signal reports the path as it was chosen, not its resolved target.
        QCOMPARE(refused.first().at(0).toString(), target);
        QCOMPARE(refused.first().at(1).toString(),
            QStringLiteral("This is the editor's own %1. A preset exported here would replace what it holds, so "
                           "nothing was written. Choose another name for the preset file.")
                .arg(told));

        // The next export, elsewhere, is written as ever.
        handler.slotExportPreset();
        // The refusal is not repeated for the second export, so it does not stick to the handler.
        QCOMPARE(refused.size(), 1);
        QVERIFY(TestBundle::readFile(filePath("Lead.vantelopreset.copy")).contains("\"preset_name\""));
    }

    void exportWritesNothingWhenCancelledOrUnwritable_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logLine");
        // An empty answer is a cancelled dialog; the name logged is then empty. A path into a
        // folder that does not exist still logs the derived name "Lead" before the write fails.
        QTest::newRow("cancelled") << QString() << "filename: ";
        QTest::newRow("missing folder") << "no/such/folder/Lead.vantelopreset"
                                        << "filename: Lead";
    }

    void exportWritesNothingWhenCancelledOrUnwritable()
    {
        QFETCH(QString, answer);
        QFETCH(QString, logLine);
        PresetInterface store;
        PresetStoreKit::fill(store, {"Lead"});
        ImportExportHandler handler(&store);
        // An empty answer is passed on as is, because joining it to the folder would yield the
        // folder's own path rather than a cancel.
        ScriptedFileChooser::installOn(handler, {answer.isEmpty() ? answer : filePath(answer)});
        QTest::ignoreMessage(QtDebugMsg, qPrintable(logLine));

        handler.slotExportPreset();

        // The folder must still be empty. The missing-folder row thus also checks that no
        // subfolders were created on the way.
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void exportNeedsACurrentPreset()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"Lead"});
        // With no current preset, the export must return before any dialog is opened, so the
        // chooser records no request.
        store.currentPresetIndex = -1;
        ImportExportHandler handler(&store);
        ScriptedFileChooser *chooser = ScriptedFileChooser::installOn(handler, {filePath("x.vantelopreset")});

        handler.slotExportPreset();

        QVERIFY(chooser->requests.isEmpty());
        QVERIFY(!QFile::exists(filePath("x.vantelopreset")));
    }

    // With no preset, the shown default preset is exported with its edits; the store stays empty.
    void exportWithAnEmptyStoreWritesTheShownPreset()
    {
        PresetInterface store;
        // An empty store; its file on disk is kept for comparison so that an accidental save of
        // the default preset would show.
        PresetStoreKit::fill(store, {});
        const QByteArray emptyStoreFile = TestBundle::readFile(store.jsonPath);
        store.slotRecallPreset(0);
        store.slotStoreValue("key04_note2", 75, -1);
        ImportExportHandler handler(&store);
        ScriptedFileChooser *chooser = ScriptedFileChooser::installOn(handler, {filePath("Mine.vantelopreset")});

        handler.slotExportPreset();

        QCOMPARE(chooser->requests.size(), 1);
        // With nothing saved, the dialog starts at the default preset's name.
        QCOMPARE(chooser->requests.first().startPath, QString("./DefaultPreset"));
        // The name comes from the chosen file name "Mine", and the unsaved edit is kept.
        QVariantMap expected = PresetStoreKit::defaultPreset("Mine");
        expected.insert("key04_note2", 75);
        QCOMPARE(TestBundle::readFile(filePath("Mine.vantelopreset")), indentedJson(expected));
        QCOMPARE(TestBundle::readFile(store.jsonPath), emptyStoreFile);
    }

    void exportThenImportAddsAnEqualSavedPreset()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"Lead", "Pad"});
        store.slotStoreValue("modline2_source_a", "Tilt", -1);
        store.slotStoreValue("voice_b_channel", 0, -1);
        ImportExportHandler handler(&store);
        // Both dialogs are answered with the same file: the export writes it as preset "Pad" and
        // the import reads it back.
        ScriptedFileChooser *chooser
            = ScriptedFileChooser::installOn(handler, {filePath("Pad.vantelopreset"), filePath("Pad.vantelopreset")});
        handler.slotExportPreset();
        // Connected after the export, so only the import's signals are logged.
        recordSignals(handler);

        handler.slotImportPreset();

        QCOMPARE(chooser->requests.last(),
            (Request {Kind::ExistingFileToOpen, &handler, "Import Preset", "./", presetFilter}));

        // The new preset is appended at index 2, after the two saved ones. "Pad" is taken, so it
        // becomes "Pad copy1".
        QCOMPARE(events, (QStringList {"add/remove", "menu 2"}));
        QCOMPARE(PresetStoreKit::savedNames(store), (QStringList {"Lead", "Pad", "Pad copy1"}));
        QVariantMap imported = store.jsonMasterMap.value(presetKey(2)).toMap();
        QVariantMap exported = store.jsonMasterMapCopy.value(presetKey(0)).toMap();
        imported.remove("preset_name");
        exported.remove("preset_name");
        // Apart from the name, the imported preset equals the edited working copy of preset 0,
        // edits included.
        QCOMPARE(imported, exported);
        // The imported preset is both saved and mirrored into the working copy, so it shows no
        // unsaved changes.
        QCOMPARE(store.jsonMasterMapCopy.value(presetKey(2)), store.jsonMasterMap.value(presetKey(2)));
        // The exported preset's own edits are still unsaved, in memory and in the file.
        QCOMPARE(store.jsonMasterMap.value(presetKey(0)).toMap().value("voice_b_channel"), QVariant(2));
        // The store file on disk holds exactly the saved presets, the new one among them.
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    void importNamesTheNewPresetUniquely_data()
    {
        QTest::addColumn<QStringList>("savedNames");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected");
        // The suffix counts up from 1 past names already taken: with "A" and "A copy1" saved, "A"
        // becomes "A copy2". A free name such as "B copy3" stays as it is and is not renumbered.
        QTest::newRow("taken") << QStringList {"A"} << "A"
                               << "A copy1";
        QTest::newRow("taken with copy") << QStringList {"A", "A copy1"} << "A"
                                         << "A copy2";
        QTest::newRow("free") << QStringList {"A"} << "B"
                              << "B";
        QTest::newRow("empty store") << QStringList {} << "B copy3"
                                     << "B copy3";
        // The setlist's word for an empty slot is no preset's name.
        QTest::newRow("empty slot word") << QStringList {"A"} << "[EMPTY]"
                                         << "empty";
        QTest::newRow("empty slot word, empty taken") << QStringList {"empty"} << "[EMPTY]"
                                                      << "empty copy1";
    }

    void importNamesTheNewPresetUniquely()
    {
        QFETCH(QStringList, savedNames);
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        PresetInterface store;
        PresetStoreKit::fill(store, savedNames);
        TestBundle::writeFile(filePath("in.vantelopreset"), indentedJson(PresetStoreKit::defaultPreset(fileName)));
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {filePath("in.vantelopreset")});
        QSignalSpy menu(&handler, &ImportExportHandler::signalPresetMenu);

        handler.slotImportPreset();

        QCOMPARE(PresetStoreKit::savedNames(store), QStringList(savedNames) << expected);
        // The menu signal carries the new preset's index, which equals the number of presets saved
        // before the import.
        QCOMPARE(menu.takeFirst().at(0), QVariant(savedNames.size()));
    }

    void importBringsTheFileToTheDefaultKeys_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("savedNames");
        QTest::addColumn<QVariantMap>("changed");
        // "legacy" is not a preset key, so it must be dropped; every key the file lacks comes from
        // the default preset.
        QTest::newRow("missing and extra keys")
            << QByteArray(R"({"preset_name": "Odd", "key01_note1": 40, "voice_a_channel": 3, "legacy": [1]})")
            << QStringList {"A"} << QVariantMap {{"preset_name", "Odd"}, {"key01_note1", 40}, {"voice_a_channel", 3}};
        // A file without preset_name is named "DefaultPreset", not after its file name "in". When
        // that name is taken, it becomes "DefaultPreset copy1".
        QTest::newRow("one value") << QByteArray(R"({"key01_note1": 40})") << QStringList {"A"}
                                   << QVariantMap {{"key01_note1", 40}};
        QTest::newRow("one value, default name taken")
            << QByteArray(R"({"key01_note1": 40})") << QStringList {"DefaultPreset"}
            << QVariantMap {{"preset_name", "DefaultPreset copy1"}, {"key01_note1", 40}};
        for (const char *encoding : wideEncodings) {
            // A wide file behind its byte order mark is read, and the non-ASCII name must survive
            // intact.
            QTest::addRow("%s behind its byte order mark", encoding)
                << wideText(encoding, R"({"preset_name": "Chœur à 4", "key01_note1": 40})", true) << QStringList {"A"}
                << QVariantMap {{"preset_name", "Chœur à 4"}, {"key01_note1", 40}};
        }
        // About 20 MiB holding 20972 filler keys, which must all be dropped while the three preset
        // values are kept.
        QTest::newRow("huge object") << hugePresetObject(20 * 1024 * 1024) << QStringList {"A"}
                                     << QVariantMap {
                                            {"preset_name", "Huge"}, {"key01_note1", 33}, {"voice_a_channel", 9}};
    }

    void importBringsTheFileToTheDefaultKeys()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, savedNames);
        QFETCH(QVariantMap, changed);
        PresetInterface store;
        PresetStoreKit::fill(store, savedNames);
        TestBundle::writeFile(filePath("in.vantelopreset"), content);
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {filePath("in.vantelopreset")});

        handler.slotImportPreset();

        // Expected result: the default preset with the row's values laid over it.
        QVariantMap expected = PresetStoreKit::defaultPreset("DefaultPreset");
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
            expected.insert(it.key(), it.value());
        }
        // Appended after the saved presets, at index savedNames.size().
        const QVariantMap imported = store.jsonMasterMap.value(presetKey(savedNames.size())).toMap();
        // Comparing the key lists first makes both extra and missing keys fail. The per-key loop
        // then names any single value that differs.
        QCOMPARE(imported.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QCOMPARE(imported.value(it.key()), it.value());
        }
        // The import also saved the store file to disk.
        QCOMPARE(PresetStoreKit::storeFile(store), store.jsonMasterMap);
    }

    // A file that holds no preset object adds nothing: no default preset passed off as the import.
    // The user is told why.
    void importOfAFileWithoutAPresetObjectAddsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        // logStart must begin exactly one log line. problem is the text the user is shown through
        // signalNothingImported.
        QTest::addColumn<QString>("logStart");
        QTest::addColumn<QString>("problem");
        QByteArray hugeGarbage(20 * 1024 * 1024, '\x7f');
        QByteArray hugeTruncated = hugePresetObject(20 * 1024 * 1024);
        // Removing the last third cuts the object off partway through, so it can no longer parse.
        hugeTruncated.chop(hugeTruncated.size() / 3);
        const QString empty = "This file is empty: it holds no preset.";
        const QString noObject = "This file is not a preset file: it holds no JSON object.";
        const QString noPreset = "This file holds no preset: it has none of a preset's values.";
        const QString notJson = "This file is not a preset file: it is not JSON.";
        auto damaged = [](const char *reason) {
            return QStringLiteral("This file is damaged: it is not complete JSON (%1).").arg(QLatin1String(reason));
        };
        // Empty and blank files share the message "empty", distinct from text that is not JSON.
        QTest::newRow("empty file") << QByteArray() << "Not a JSON file:" << empty;
        QTest::newRow("blank text") << QByteArray(" \n\t ") << "Not a JSON file:" << empty;
        // Valid JSON whose top level is an array is refused, even when the array holds a
        // preset-like object.
        QTest::newRow("empty array") << QByteArray("[]") << "No JSON object in" << noObject;
        QTest::newRow("array of objects")
            << QByteArray("[{\"preset_name\": \"A\"}]") << "No JSON object in" << noObject;
        QTest::newRow("text") << QByteArray("Lead preset, notes 60 64 67") << "Not a JSON file:" << notJson;
        // Its first word is one JSON knows, but a JSON file begins with an object or an array.
        QTest::newRow("text beginning as a JSON word") << QByteArray("null preset") << "Not a JSON file:" << notJson;
        QTest::newRow("text after a byte order mark")
            << QByteArray("\xEF\xBB\xBFLead preset {60 64 67}") << "Not a JSON file:" << notJson;
        // A damaged message names what the parser found unfinished; leading marks and blank lines
        // do not change that.
        QTest::newRow("truncated object")
            << QByteArray("{\"preset_name\": \"A\", \"key01_n") << "Not a JSON file:" << damaged("unterminated string");
        QTest::newRow("truncated object after a byte order mark and blank lines") << QByteArray(
            "\xEF\xBB\xBF\r\n\t \n{\"preset_name\": \"A\"") << "Not a JSON file:" << damaged("unterminated string");
        QTest::newRow("truncated array") << QByteArray("[{\"preset_name\": \"A\"}")
                                         << "Not a JSON file:" << damaged("unterminated array");
        QTest::newRow("binary") << QByteArray::fromHex("00ff10fe7b22") << "Not a JSON file:" << notJson;
        QTest::newRow("huge garbage") << hugeGarbage << "Not a JSON file:" << notJson;
        QTest::newRow("huge truncated object") << hugeTruncated << "Not a JSON file:" << damaged("unterminated string");
        for (const char *encoding : wideEncodings) {
            // Without a mark, wide text is reported as not UTF-8 rather than as damaged JSON.
            QTest::addRow("%s without its byte order mark", encoding)
                << wideText(encoding, R"({"preset_name": "A"})", false) << "Not a JSON file:"
                << "This file is not UTF-8 text: preset files are UTF-8.";
        }
        // Objects with none of a preset's keys are refused instead of becoming a default preset.
        QTest::newRow("empty object") << QByteArray("{}") << "No preset value in" << noPreset;
        QTest::newRow("settings file") << QByteArray(
            R"({"Global": {"globalSensitivity": 1, "midiVolume": 0, "selectSensitivity": 1}})")
                                       << "No preset value in" << noPreset;
        QTest::newRow("setlist file") << QByteArray(R"({"0": "Lead", "1": "[EMPTY]", "2": "[EMPTY]"})")
                                      << "No preset value in" << noPreset;
        QTest::newRow("version 1.0 collection")
            << TestBundle::readFile(QStringLiteral(VANTELO_TEST_FIXTURES "/v1_collection.json")) << "No preset value in"
            << noPreset;
    }

    void importOfAFileWithoutAPresetObjectAddsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logStart);
        QFETCH(QString, problem);
        PresetInterface store;
        // One saved preset. Its working copy and its store file are captured so that any change
        // shows.
        PresetStoreKit::fill(store, {"A"});
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        const QVariantMap before = store.jsonMasterMapCopy;
        TestBundle::writeFile(filePath("in.vantelopreset"), content);
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {filePath("in.vantelopreset")});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);
        QSignalSpy menu(&handler, &ImportExportHandler::signalPresetMenu);
        QSignalSpy told(&handler, &ImportExportHandler::signalNothingImported);
        LogCapture log;

        handler.slotImportPreset();

        // Exactly one line starts with the row's prefix, not one per check the content failed.
        QCOMPARE(log.startingWith(logStart).size(), 1);
        QCOMPARE(store.jsonMasterMapCopy, before);
        QCOMPARE(store.jsonMasterMap, before);
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
        QCOMPARE(added.size() + menu.size(), 0);
        // Exactly one message, carrying the chosen path and the row's problem text.
        QCOMPARE(told, (QList<QVariantList> {{filePath("in.vantelopreset"), problem}}));
    }

    void importOfAPathThatCannotBeReadAddsNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        // A name in the temporary folder that was never created.
        QTest::newRow("file gone") << "gone.vantelopreset"
                                   << "This file cannot be read: No such file or directory.";
        // filePath(".") is the temporary folder itself, which opens as a directory rather than a
        // file.
        QTest::newRow("folder") << "."
                                << "This file cannot be read: file to open is a directory.";
        // The process's own memory from address 0, which is never mapped: its read fails.
        QTest::newRow("read fails") << "/proc/self/mem"
                                    << "This file cannot be read: Input/output error.";
    }

    void importOfAPathThatCannotBeReadAddsNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        ImportExportHandler handler(&store);
        // The absolute row is used as it stands; the other rows are resolved inside the temporary
        // folder.
        const QString chosen = QDir::isAbsolutePath(path) ? path : filePath(path);
        ScriptedFileChooser::installOn(handler, {chosen});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);
        QSignalSpy told(&handler, &ImportExportHandler::signalNothingImported);

        handler.slotImportPreset();

        // Still only the one preset saved by fill.
        QCOMPARE(store.slotGetNumPresetsInJson(), 1);
        QCOMPARE(added.size(), 0);
        QCOMPARE(told, (QList<QVariantList> {{chosen, problem}}));
    }

    void importCancelledChangesNothing()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        ImportExportHandler handler(&store);
        // No scripted answers: the handler must treat this as nothing chosen and log "nothing
        // selected".
        ScriptedFileChooser::installOn(handler, {});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);
        QTest::ignoreMessage(QtDebugMsg, "nothing selected");

        handler.slotImportPreset();

        QCOMPARE(store.slotGetNumPresetsInJson(), 1);
        QCOMPARE(added.size(), 0);
    }

    void importIntoAFullStoreAddsNothing()
    {
        PresetInterface store;
        // Fills every slot up to maxPresets. The file's content, an empty object, is never what
        // blocks the import here.
        PresetStoreKit::fill(store, PresetStoreKit::numberedNames(PresetInterface::maxPresets));
        const QByteArray fileBefore = TestBundle::readFile(store.jsonPath);
        TestBundle::writeFile(filePath("in.vantelopreset"), "{}");
        ImportExportHandler handler(&store);
        ScriptedFileChooser::installOn(handler, {filePath("in.vantelopreset")});
        QSignalSpy added(&handler, &ImportExportHandler::signalAddOrRemovePreset);
        QSignalSpy menu(&handler, &ImportExportHandler::signalPresetMenu);

        handler.slotImportPreset();

        QCOMPARE(store.slotGetNumPresetsInJson(), PresetInterface::maxPresets);
        // A full store neither adds a preset nor emits a signal, and its file on disk stays as it
        // was.
        QCOMPARE(added.size() + menu.size(), 0);
        QCOMPARE(TestBundle::readFile(store.jsonPath), fileBefore);
    }

    void importWaitsForARunningImport()
    {
        PresetInterface store;
        PresetStoreKit::fill(store, {"A"});
        TestBundle::writeFile(filePath("in.vantelopreset"), "{}");
        ImportExportHandler handler(&store);
        ScriptedFileChooser *chooser = ScriptedFileChooser::installOn(handler, {filePath("in.vantelopreset")});
        // While an import is marked as running, a second call returns before asking for a file.
        store.importRunning = true;

        handler.slotImportPreset();

        QVERIFY(chooser->requests.isEmpty());
        QCOMPARE(store.slotGetNumPresetsInJson(), 1);
    }

    // The default chooser opens Qt's own dialogs; driven here as a user would drive them.
    void fileDialogsAnswerWithTheChosenPath_data()
    {
        // kind picks the chooser method, and accept says whether the dialog is accepted with
        // fileName or cancelled.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accept");
        // The existing-file rows use present.json, which a dialog for existing files accepts.
        // AnyFileToOpen must also accept a name that does not exist.
        QTest::newRow("open existing") << Kind::ExistingFileToOpen << "present.json" << true;
        QTest::newRow("open existing, cancelled") << Kind::ExistingFileToOpen << "present.json" << false;
        QTest::newRow("save") << Kind::FileToSave << "new.vantelopreset" << true;
        QTest::newRow("save, cancelled") << Kind::FileToSave << "new.vantelopreset" << false;
        QTest::newRow("open any, missing file") << Kind::AnyFileToOpen << "missing.json" << true;
        QTest::newRow("open any, cancelled") << Kind::AnyFileToOpen << "present.json" << false;
    }

    void fileDialogsAnswerWithTheChosenPath()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, fileName);
        QFETCH(bool, accept);
        // Gives the existing-file rows a file to pick.
        TestBundle::writeFile(filePath("present.json"), "{}");
        // An absolute path, so the typed text does not depend on the dialog's current folder.
        const QString chosen = QDir(dir->path()).absoluteFilePath(fileName);
        QString title;
        QStringList filters;
        QString startFolder;
        // Captures by reference. The lambda runs inside the dialog's nested loop, before the
        // chooser call below returns, so the values are set by the time they are compared.
        answerNextDialog([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            startFolder = dialog->directory().absolutePath();
            if (accept) {
                // This lookup by object name finds the file name field only in Qt's widget-based
                // dialog, not in a native one.
                auto *nameField = dialog->findChild<QLineEdit *>("fileNameEdit");
                QVERIFY(nameField);
                nameField->setText(chosen);
                // Return accepts the dialog with the typed absolute path.
                QTest::keyClick(nameField, Qt::Key_Return);
            }
            // A dialog that is still open would hold the test until it times out.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        // Only a parent for the dialog; it is never shown.
        QWidget parent;
        // The real chooser, which opens Qt's dialogs.
        FileChooser chooser;

        QString path;
        switch (kind) {
        case Kind::ExistingFileToOpen:
            // All three kinds get the same title, folder and filter, so the three checks below
            // hold for every row.
            path = chooser.existingFileToOpen(&parent, "Pick one", dir->path(), "Lists (*.json)");
            break;
        case Kind::FileToSave:
            path = chooser.fileToSave(&parent, "Pick one", dir->path(), "Lists (*.json)");
            break;
        case Kind::AnyFileToOpen:
            path = chooser.anyFileToOpen(&parent, "Pick one", dir->path(), "Lists (*.json)");
            break;
        }

        QCOMPARE(title, QString("Pick one"));
        QCOMPARE(startFolder, QDir(dir->path()).absolutePath());
        QCOMPARE(filters, QStringList {"Lists (*.json)"});
        // An accepted dialog returns the typed absolute path; a cancelled one returns an empty
        // string.
        QCOMPARE(path, accept ? chosen : QString());
    }
};

// Creates the QApplication that the dialogs and timers need, then runs every private slot in turn,
// with init before each test function and data row.
QTEST_MAIN(TestImportExport)
#include "tst_importexport.moc"
