// The program's log lines say where they come from: source file, line and function, in the
// build type the program is built in as in any other.
#include "presetfolderlock.h"
#include "presetinterface.h"
#include "presetstorekit.h"
#include "testbundle.h"

#include <QFileInfo>
#include <QtTest>

namespace {

enum class LogLine { StoreRead, FolderLockNotTaken };

// Runs the program code that writes the log line chosen; the store's path is updated before its
// read.
void makeTheProgramLog(LogLine line)
{
    switch (line) {
    case LogLine::StoreRead: {
        PresetInterface store(nullptr);
        store.slotUpdateJSONPath();
        store.slotReadJSON();
        return;
    }
    case LogLine::FolderLockNotTaken:
        // A temporary lock on a path that does not exist under the test bundle's resources,
        // destroyed at the end of the statement.
        PresetFolderLock(TestBundle::resourcesPath() + QStringLiteral("missing"));
        return;
    }
}

} // namespace

// Lets LogLine be a QTest data column.
Q_DECLARE_METATYPE(LogLine)

class TestLogContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from a freshly reset test bundle.
    void init()
    {
        TestBundle::reset();
    }

    void programLogLinesCarryTheirSource_data()
    {
        QTest::addColumn<LogLine>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("function");
        QTest::newRow("preset store read") << LogLine::StoreRead << "Vantelo Editor JSON Found"
                                           << "presetinterface.cpp"
                                           << "PresetInterface::slotReadJSON";
        QTest::newRow("presets folder lock") << LogLine::FolderLockNotTaken << "Presets folder lock not taken"
                                             << "presetfolderlock.cpp"
                                             << "PresetFolderLock::PresetFolderLock";
    }

    void programLogLinesCarryTheirSource()
    {
        QFETCH(LogLine, line);
        QFETCH(QString, message);
        QFETCH(QString, file);
        QFETCH(QString, function);
        LogCapture log;
        makeTheProgramLog(line);
        // Other lines may be logged first, so the first message that starts with the expected text
        // is taken.
        const auto logged = std::find_if(log.messages.cbegin(), log.messages.cend(),
            [&message](const QString &text) { return text.startsWith(message); });
        // On failure, every captured message is printed.
        QVERIFY2(logged != log.messages.cend(), qPrintable(log.messages.join(QLatin1Char('\n'))));
        // Sources are recorded in the same order as messages, so the same index finds the line's
        // context.
        const LogCapture::Source &source = log.sources.at(int(logged - log.messages.cbegin()));
        // Only the file name is compared, not the directory it was built from.
        QCOMPARE(QFileInfo(source.file).fileName(), file);
        QVERIFY(source.line > 0);
        // Containment allows the function text to carry more around the qualified name, such as a
        // signature.
        QVERIFY2(source.function.contains(function), qPrintable(source.function));
    }
};

QTEST_MAIN(TestLogContext)
#include "tst_logcontext.moc"
