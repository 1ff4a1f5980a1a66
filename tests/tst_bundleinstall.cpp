// cmake --install lays out the editor's bundle outside the build tree, staged by the rules the
// build's own bundle follows: what the program ships follows the build (a changed firmware file
// must reach the device), the user's data files are created once and never replaced.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString shippedResources = QStringLiteral(VANTELO_SOURCE_DIR "/resources/");
// The content matches no shipped file, so the file's content after a reinstall shows whether the
// install replaced it.
const QByteArray changedInTheBundle("changed in the bundle since the last install\n");

// Program files must be overwritten by every install; User files must be kept once they exist.
enum class Owner { Program, User };

QString installedResources(const QString &prefix)
{
    return prefix + QStringLiteral("/VanteloEditor.app/Contents/Resources/");
}

void install(const QString &prefix)
{
    QProcess cmake;
    // Merging the channels puts cmake's error output into the failure message too.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(VANTELO_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(VANTELO_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    // A failed QVERIFY returns only from this helper; the calling test is marked failed but goes
    // on to its next line.
    QVERIFY(cmake.waitForFinished(120000));
    QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0, cmake.readAll().constData());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so an empty result cannot tell "absent" from
    // "empty".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate so that shorter content fully replaces what the file held.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), qint64(content.size()));
}

} // namespace

// Needed so that Owner can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(Owner)

class TestBundleInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installsTheProgramInItsBundle()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        install(prefix.path());
        const QFileInfo program(prefix.path() + QStringLiteral("/VanteloEditor.app/Contents/MacOS/VanteloEditor"));
        QVERIFY(program.isFile());
        QVERIFY(program.isExecutable());
    }

    void eachFileFollowsItsOwner_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("shipped"); // empty: the program ships no such file
        QTest::addColumn<Owner>("owner");
        QTest::newRow("firmware") << "vantelo.syx" << shippedResources + "vantelo.syx" << Owner::Program;
        QTest::newRow("blank preset") << "presets/Blank.vantelopreset"
                                      << shippedResources + "presets/Blank.vantelopreset" << Owner::Program;
        QTest::newRow("Futura PT stand-in") << "FuturaPT-Book.otf" << VANTELO_FUTURA_FONT << Owner::Program;
        QTest::newRow("Droid Sans Mono stand-in") << "DroidSansMono.ttf" << VANTELO_MONO_FONT << Owner::Program;
        QTest::newRow("preset store") << "presets/Vantelo.json" << shippedResources + "presets/Vantelo.json"
                                      << Owner::User;
        QTest::newRow("settings") << "presets/settings.json" << shippedResources + "presets/settings.json"
                                  << Owner::User;
        // With no shipped file, the install must never create the setlist, but it must leave the
        // user's own setlist alone.
        QTest::newRow("setlist") << "presets/setlist.json" << QString() << Owner::User;
    }

    void eachFileFollowsItsOwner()
    {
        QFETCH(QString, installed);
        QFETCH(QString, shipped);
        QFETCH(Owner, owner);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const QString path = installedResources(prefix.path()) + installed;
        const QByteArray asShipped = contentOf(shipped);
        // Guards against a shipped file that cannot be read, since its empty content would pass
        // for "not shipped".
        QVERIFY(shipped.isEmpty() || !asShipped.isEmpty());

        install(prefix.path());
        // The file exists after install exactly when the program ships one.
        QCOMPARE(QFile::exists(path), !shipped.isEmpty());
        QCOMPARE(contentOf(path), asShipped);

        // An old firmware file, or the user's own presets.
        overwrite(path, changedInTheBundle);
        install(prefix.path());
        // Program files come back as shipped; User files keep the change.
        QCOMPARE(contentOf(path), owner == Owner::Program ? asShipped : changedInTheBundle);

        // Once the file is deleted, the install creates it again from the shipped copy, whatever
        // its owner.
        QVERIFY(QFile::remove(path));
        install(prefix.path());
        QCOMPARE(QFile::exists(path), !shipped.isEmpty());
        QCOMPARE(contentOf(path), asShipped);
    }
};

QTEST_MAIN(TestBundleInstall)
#include "tst_bundleinstall.moc"
