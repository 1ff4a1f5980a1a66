/*
 * Checks how FWupdateManager reacts to a reported firmware build and how it sends the firmware
 * file at the resource path ":/resources/vantelo.syx". Before each case, the test registers one of
 * its own resource variants for that path, or none. watch() connects lambdas to the manager's
 * three signals and tallies them in an Outcome. A test can therefore call a slot directly and then
 * read the counts and the sent bytes. The data tables vary the embedded file and the reported
 * build. cleanup() unregisters both variants so that no case sees a file left by an earlier one.
 */
#include "fwupdatemanager.h"
#include "sysexwire.h"

#include <QFile>
#include <QtTest>

// The test's own ":/resources/vantelo.syx" variants (resources/tst_fwupdatemanager/*.qrc);
// the application's resources carry none. Each test registers the one it needs.
enum class Embedded { None, Firmware, WithoutStatus };

// Outside any namespace: the resource macros declare the resource's functions where they stand.
static void useEmbedded(Embedded which)
{
    // Both variants are dropped first so that at most one of them backs the shared resource path
    // at a time.
    Q_CLEANUP_RESOURCE(embedded_firmware);
    Q_CLEANUP_RESOURCE(embedded_without_status);
    switch (which) {
    case Embedded::Firmware:
        Q_INIT_RESOURCE(embedded_firmware);
        break;
    case Embedded::WithoutStatus:
        Q_INIT_RESOURCE(embedded_without_status);
        break;
    // None leaves the path with no backing file, the same state the application's own resources
    // give.
    case Embedded::None:
        break;
    }
}

using SysexWire::fixture;

// Registering the enum lets it be a data-table column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Embedded)

class TestFWupdateManager : public QObject
{
    Q_OBJECT

    struct Outcome {
        int good = 0;
        int dialog = 0;
        // Each sigSysexTx emission is copied into its own array, so the bytes outlive the pointer
        // the signal passes.
        QList<QByteArray> sent;
    };

    // The lambdas hold outcome by reference, so the counts are read from the same Outcome after
    // the slot call returns. The connections end when manager is destroyed.
    static void watch(FWupdateManager &manager, Outcome &outcome)
    {
        connect(&manager, &FWupdateManager::sigFirmwareGood, [&outcome] { ++outcome.good; });
        connect(&manager, &FWupdateManager::sigOpenFwDialog, [&outcome] { ++outcome.dialog; });
        connect(&manager, &FWupdateManager::sigSysexTx,
                [&outcome](char *bytes, int len) { outcome.sent.append(QByteArray(bytes, len)); });
    }

private Q_SLOTS:
    // Runs after every test function and every data row, so each row starts with no test resource
    // registered.
    void cleanup()
    {
        useEmbedded(Embedded::None);
    }

    void firmwareStatus_data()
    {
        QTest::addColumn<Embedded>("embedded");
        QTest::addColumn<int>("buildNum");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("dialog");
        // With no embedded file, neither signal fires. With the firmware file, only build 28 gives
        // sigFirmwareGood, whether intact or not; builds 27 and 1234 open the dialog instead.
        QTest::newRow("application resources only") << Embedded::None << 28 << true << 0 << 0;
        QTest::newRow("equal build") << Embedded::Firmware << 28 << true << 1 << 0;
        QTest::newRow("equal build, not intact") << Embedded::Firmware << 28 << false << 1 << 0;
        QTest::newRow("older build") << Embedded::Firmware << 27 << true << 0 << 1;
        QTest::newRow("newer build") << Embedded::Firmware << 1234 << true << 0 << 1;
        // The WithoutStatus file gives neither signal, even for the build that matches the
        // firmware file.
        QTest::newRow("embedded file without status") << Embedded::WithoutStatus << 28 << true << 0 << 0;
    }
    void firmwareStatus()
    {
        QFETCH(Embedded, embedded);
        QFETCH(int, buildNum);
        QFETCH(bool, intact);
        QFETCH(int, good);
        QFETCH(int, dialog);
        useEmbedded(embedded);
        FWupdateManager manager(nullptr);
        Outcome outcome;
        watch(manager, outcome);
        manager.slotFirmwareStatus(buildNum, intact, QStringLiteral("28"));
        QCOMPARE(outcome.good, good);
        QCOMPARE(outcome.dialog, dialog);
        // A status report alone never transmits sysex, in every row.
        QVERIFY(outcome.sent.isEmpty());
    }

    void statusIsLogged()
    {
        FWupdateManager manager(nullptr);
        // ignoreMessage both swallows and requires the debug line, so any change in the log text
        // fails the test. A true flag logs as Good and false as Bad.
        QTest::ignoreMessage(QtDebugMsg, "FWupdateManager buildNum[1234] status[Good], version[28]");
        manager.slotFirmwareStatus(1234, true, QStringLiteral("28"));
        QTest::ignoreMessage(QtDebugMsg, "FWupdateManager buildNum[7] status[Bad], version[A1]");
        manager.slotFirmwareStatus(7, false, QStringLiteral("A1"));
    }

    void embeddedStatus()
    {
        FWupdateManager manager(nullptr);
        int build = -1;
        bool intact = true;
        QString version = QStringLiteral("unchanged");
        // Without an embedded file the call returns false and leaves build and version as they
        // were passed in.
        QVERIFY(!manager.getEmbeddedStatus(build, intact, version));
        QCOMPARE(build, -1);
        QCOMPARE(version, QStringLiteral("unchanged"));

        // The resource is registered after the manager was built, and the call still finds it, so
        // the lookup happens at call time.
        useEmbedded(Embedded::Firmware);
        QVERIFY(manager.getEmbeddedStatus(build, intact, version));
        QCOMPARE(build, 28);
        QVERIFY(intact);
        QCOMPARE(version, QStringLiteral("28"));
    }

    void updateSendsTheEmbeddedFile_data()
    {
        QTest::addColumn<Embedded>("embedded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("application resources only") << Embedded::None << QByteArray();
        QTest::newRow("firmware file") << Embedded::Firmware << fixture("firmware_28.syx");
        // The file lacking a status blocks both status signals but is still sent byte for byte by
        // an update.
        QTest::newRow("file without status is still sent")
            << Embedded::WithoutStatus << fixture("core_debug_message.syx");
    }
    void updateSendsTheEmbeddedFile()
    {
        QFETCH(Embedded, embedded);
        QFETCH(QByteArray, expected);
        useEmbedded(embedded);
        FWupdateManager manager(nullptr);
        Outcome outcome;
        watch(manager, outcome);
        manager.slotUpdateFirmware();
        // An empty expectation means no sysex at all; otherwise exactly one transmission must
        // equal the fixture's bytes.
        if (expected.isEmpty()) {
            QVERIFY(outcome.sent.isEmpty());
        } else {
            QCOMPARE(outcome.sent.size(), 1);
            QCOMPARE(outcome.sent.at(0), expected);
        }
    }
};

QTEST_MAIN(TestFWupdateManager)
#include "tst_fwupdatemanager.moc"
