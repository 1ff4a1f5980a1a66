// The kept JSON files read and written whole: what a failed read or write tells the window, and
// that a file which may only be read is read.
#include "fileaccess.h"
#include "jsonstorefile.h"
#include "reachablebundle.h"
#include "storefileproblems.h"
#include "testbundle.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <optional>

namespace {

QVariantMap mapOfSize(int bytes)
{
    return {{QStringLiteral("notes"), QString(bytes, QLatin1Char('n'))}};
}

// The system's own words for an error number, as the notices give them.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class TestJsonStoreFile : public QObject
{
    Q_OBJECT

private:
    QString path;

private Q_SLOTS:
    void init()
    {
        TestBundle::reset();
        path = TestBundle::presetsPath(QStringLiteral("settings.json"));
    }

    void cleanup()
    {
        FilePermissions::allowWriting(TestBundle::presetsPath(QString()));
    }

    // A write the file takes only in part (the disk fills up on the way) names the system's
    // reason, whether the file is replaced or, in a folder that takes no new file, written over;
    // a text that passes through the write buffer as well as one that is too large for it.
    void writeThatStopsPartWayGivesTheSystemsReason_data()
    {
        QTest::addColumn<int>("textBytes");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("small text, replaced") << 2000 << false;
        QTest::newRow("large text, replaced") << 200000 << false;
        QTest::newRow("small text, written over") << 2000 << true;
        QTest::newRow("large text, written over") << 200000 << true;
    }

    void writeThatStopsPartWayGivesTheSystemsReason()
    {
        QFETCH(int, textBytes);
        QFETCH(bool, inPlace);
        const QByteArray old = QJsonDocument::fromVariant(mapOfSize(100)).toJson();
        TestBundle::writeFile(path, old);
        FilePermissions::allowWriting(path);
        std::optional<UnprivilegedFileAccess> access;
        if (inPlace) {
            FilePermissions::forbidWriting(TestBundle::presetsPath(QString()));
            if (!access.emplace().active()) {
                QSKIP("file permissions cannot be made to count for this test process");
            }
        }
        QSignalSpy problems(&StoreFileProblems::instance(), &StoreFileProblems::signalFileProblem);
        bool written = true;
        {
            const FileSizeLimit limit(old.size() + textBytes / 2);
            written = JsonStoreFile::write(path, mapOfSize(textBytes));
        }
        QVERIFY(!written);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().at(1).toString(),
            QStringLiteral("This file cannot be written: %1. Your last change is not saved in it.")
                .arg(systemReason(EFBIG)));
        access.reset();
        QCOMPARE(TestBundle::readFile(path), old);
    }

    // A file whose read fails part-way is not shown, says why, and is not written over: what it
    // holds is unknown.
    void readThatFailsSaysWhyAndKeepsTheFile()
    {
        const QString failing = QStringLiteral("/proc/self/mem");
        QSignalSpy problems(&StoreFileProblems::instance(), &StoreFileProblems::signalFileProblem);
        QVariantMap map {{QStringLiteral("kept"), 1}};
        QVERIFY(!JsonStoreFile::read(failing, &map));
        QCOMPARE(map, (QVariantMap {{QStringLiteral("kept"), 1}}));
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().at(0).toString(), failing);
        QCOMPARE(problems.first().at(1).toString(),
            QStringLiteral("This file cannot be read: %1. What it holds is not shown, and nothing is saved in it.")
                .arg(systemReason(EIO)));

        QVERIFY(!JsonStoreFile::write(failing, map));
        QCOMPARE(problems.last().at(1).toString(),
            QStringLiteral("This file cannot be written: it could not be read and no copy of it could be made. "
                           "Your last change is not saved in it."));
    }

    // A file that may be read but not written is read as it is, and its folder is told of as
    // one where changes cannot be kept; the file stays as it was.
    void fileThatMayOnlyBeReadIsRead()
    {
        const QVariantMap stored {{QStringLiteral("Global"), QVariantMap {{QStringLiteral("midiVolume"), 3}}}};
        const QByteArray text = QJsonDocument::fromVariant(stored).toJson();
        TestBundle::writeFile(path, text);
        FilePermissions::forbidWriting(path);
        FilePermissions::forbidWriting(TestBundle::presetsPath(QString()));
        QSignalSpy problems(&StoreFileProblems::instance(), &StoreFileProblems::signalFileProblem);
        QSignalSpy unwritable(&StoreFileProblems::instance(), &StoreFileProblems::signalUnwritableFolder);
        QVariantMap map;
        bool read = false;
        {
            UnprivilegedFileAccess access;
            if (!access.active()) {
                QSKIP("file permissions cannot be made to count for this test process");
            }
            read = JsonStoreFile::read(path, &map);
        }
        QVERIFY(read);
        QCOMPARE(map, stored);
        QCOMPARE(problems.size(), 0);
        QCOMPARE(unwritable.size(), 1);
        QCOMPARE(unwritable.first().at(0).toString(), QFileInfo(path).absolutePath());
        QCOMPARE(unwritable.first().at(1).toString(),
            QStringLiteral("Files in this folder can be read but not written: %1. What they hold is shown, but "
                           "changes cannot be kept here.")
                .arg(systemReason(EACCES)));
        QCOMPARE(TestBundle::readFile(path), text);
    }
};

TEST_MAIN_IN_REACHABLE_BUNDLE(TestJsonStoreFile)
#include "tst_jsonstorefile.moc"
