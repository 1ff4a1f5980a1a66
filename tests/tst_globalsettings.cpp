// The global settings store and its file.
#include "globalpresetinterface.h"
#include "testbundle.h"

#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

class TestGlobalSettings : public QObject
{
    Q_OBJECT

private:
    QString settingsPath()
    {
        // This is the file GlobalPresetInterface reads when constructed and rewrites on
        // slotWriteSettings.
        return TestBundle::presetsPath(QStringLiteral("settings.json"));
    }

    QVariantMap fileContent()
    {
        // Parses the file so that comparisons ignore key order and spacing; an unparsable file or
        // a JSON array gives an empty map.
        return QJsonDocument::fromJson(TestBundle::readFile(settingsPath())).toVariant().toMap();
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts from a fresh bundle, so files written by one test never reach the next.
        TestBundle::reset();
    }

    void missingFileIsCreatedEmptyAndRecallsEmptyMaps()
    {
        GlobalPresetInterface store;
        // The expected path drops the last five characters of the application directory and
        // appends Resources/presets/settings.json.
        QCOMPARE(store.settingsJsonPath, QCoreApplication::applicationDirPath().chopped(5)
                                             + "Resources/presets/settings.json");
        QVERIFY(QFile::exists(settingsPath()));
        QVERIFY(store.settingsMasterMap.isEmpty());
        QSignalSpy recall(&store, &GlobalPresetInterface::signalRecallSettings);
        store.slotRecallSettings();
        QCOMPARE(recall.size(), 1);
        QVERIFY(recall.at(0).at(0).toMap().isEmpty());
        QVERIFY(recall.at(0).at(1).toMap().isEmpty());
        QVERIFY(!store.settingsMasterMap.contains("Global")); // recall reads without inserting
        // The file created for a missing path stays zero bytes, because recall reads it without
        // writing.
        QVERIFY(TestBundle::readFile(settingsPath()).isEmpty());
    }

    void firstChangeWritesOnlyThatKey()
    {
        GlobalPresetInterface store;
        store.slotStoreSettings("midiVolume", 1);
        store.slotWriteSettings();
        // Only the key that was stored reaches Global; the first write fills in no defaults.
        QCOMPARE(fileContent(), (QVariantMap{{"Global", QVariantMap{{"midiVolume", 1}}}}));
    }

    void emptyStoreNeverWritesANullGlobal_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unparsable") << QByteArray("{nope");
        QTest::newRow("array") << QByteArray("[1]");
    }

    // Whether the file was empty, unparsable or an array, writing an untouched store gives an
    // empty object rather than a Global key holding null.
    void emptyStoreNeverWritesANullGlobal()
    {
        QFETCH(QByteArray, content);
        TestBundle::writeFile(settingsPath(), content);
        GlobalPresetInterface store;
        store.slotRecallSettings();
        store.slotWriteSettings();
        QCOMPARE(TestBundle::readFile(settingsPath()), QByteArray("{\n}\n"));
    }

    void storeThenWriteGivesTheIndentedText()
    {
        GlobalPresetInterface store;
        store.slotStoreSettings("selectSensitivity", 0.25);
        store.slotStoreSettings("midiVolume", 1);
        store.slotWriteSettings();
        // Keys come out sorted, midiVolume before selectSensitivity, with four spaces per level,
        // whatever order they were stored in.
        const QByteArray expected = "{\n"
                                    "    \"Global\": {\n"
                                    "        \"midiVolume\": 1,\n"
                                    "        \"selectSensitivity\": 0.25\n"
                                    "    }\n"
                                    "}\n";
        QCOMPARE(TestBundle::readFile(settingsPath()), expected);
    }

    void unknownKeysTravelThroughUnchanged()
    {
        // Neither the Other section nor Global's future entry is set by the store, and both must
        // survive a store and write unchanged.
        TestBundle::writeFile(settingsPath(), R"({"Other": {"x": 3}, "Global": {"future": "yes", "midiVolume": 0}})");
        GlobalPresetInterface store;
        store.slotStoreSettings("midiVolume", 1);
        // The last store of a key wins: midiVolume ends at 0 after first being set to 1.
        store.slotStoreSettings("midiVolume", 0);
        store.slotStoreSettings("globalSensitivity", 2.5);
        QSignalSpy recall(&store, &GlobalPresetInterface::signalRecallSettings);
        store.slotRecallSettings();
        // Recall hands back the whole Global map, including keys the store never set.
        QCOMPARE(recall.at(0).at(0).toMap().value("future"), QVariant("yes"));
        store.slotWriteSettings();
        const QVariantMap expected{{"Other", QVariantMap{{"x", 3}}},
                                   {"Global", QVariantMap{{"future", "yes"}, {"midiVolume", 0},
                                                          {"globalSensitivity", 2.5}}}};
        QCOMPARE(fileContent(), expected);
    }

    void storedIntComesBackByValue()
    {
        {
            GlobalPresetInterface store;
            store.slotStoreSettings("velocityOverride", 1);
            store.slotWriteSettings();
        }
        GlobalPresetInterface reread;
        // QVariant compares numbers by value, so 1.0 matches whatever numeric type the reread from
        // JSON produces.
        QCOMPARE(reread.globalSettings().value("velocityOverride"), QVariant(1.0));
    }

    void unreadableFileIsKeptAsideThenReplaced()
    {
        // The text is cut off before its closing braces, so it cannot parse.
        const QByteArray broken = "{\"Global\": {\"midiVolume\": 1";
        TestBundle::writeFile(settingsPath(), broken);
        GlobalPresetInterface store;
        QVERIFY(store.settingsMasterMap.isEmpty());
        // The unparsable file is copied aside under a settings.json.unreadable- name, and the
        // store starts empty. Exactly one such copy must exist.
        const QStringList copies = QDir(TestBundle::presetsPath(QString()))
                                       .entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        store.slotStoreSettings("selectSensitivity", 0.5);
        store.slotWriteSettings();
        QCOMPARE(fileContent(), (QVariantMap{{"Global", QVariantMap{{"selectSensitivity", 0.5}}}}));
        // The later write replaces settings.json but leaves the copy exactly as the broken text
        // was.
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath(copies.first())), broken);
    }

    void globalThatIsNotAnObjectIsReplacedOnStore()
    {
        TestBundle::writeFile(settingsPath(), R"({"Global": 7})");
        GlobalPresetInterface store;
        // A Global that is a number reads as an empty map, and the first store replaces it with an
        // object.
        QVERIFY(store.globalSettings().isEmpty());
        store.slotStoreSettings("midiVolume", 1);
        QCOMPARE(store.globalSettings(), (QVariantMap{{"midiVolume", 1}}));
    }

    void defaultSettingsWriteTheFourDefaults()
    {
        GlobalPresetInterface store;
        store.slotStoreSettings("midiVolume", 1);
        // The default write discards the stored midiVolume of 1, so the file holds exactly the
        // four defaults.
        store.slotWriteDefaultSettings();
        const QVariantMap expected{{"globalSensitivity", 1.0}, {"selectSensitivity", 1.0},
                                   {"velocityOverride", 0}, {"midiVolume", 0}};
        QCOMPARE(fileContent(), (QVariantMap{{"Global", expected}}));
    }

    void missingFolderLogsAndKeepsTheMap()
    {
        // With the resources folder gone, construction and write each log a line instead of
        // touching a file, while the in-memory map still takes the store.
        TestBundle::removeResources();
        QTest::ignoreMessage(QtDebugMsg, "WARNING: Settings JSON not found");
        GlobalPresetInterface store;
        store.slotStoreSettings("midiVolume", 1);
        QTest::ignoreMessage(QtDebugMsg, "Settings not found on write");
        store.slotWriteSettings();
        QCOMPARE(store.globalSettings(), (QVariantMap{{"midiVolume", 1}}));
    }
};

QTEST_MAIN(TestGlobalSettings)
#include "tst_globalsettings.moc"
