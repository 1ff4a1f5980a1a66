/*
 * Tests how StandaloneImage turns a parsed JSON tree into device data: 191-byte scene records, one
 * for each requested slot name, plus a separate settings block. Trees come from the scenes fixture
 * or from small JSON strings, and results are compared byte for byte, as hex, against records
 * written out by hand. Menu fields depend on the static Menus tables. A Menus object fills those
 * tables when it is constructed, and init empties them before each test, so a test gets menu
 * numbers only if it constructs Menus itself. As the data rows show, values land as plain bytes or
 * as 16.16 fixed point with the most significant byte first.
 */
#include "imageformatter.h"
#include "standaloneimage.h"
#include "sysexwire.h"
#include "treeitem.h"
#include "treemodel.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

using SysexWire::fromHex;
using SysexWire::toHex;

namespace {

// Record i of the image starts at byte 191 * i.
constexpr int recordSize = 191;

std::unique_ptr<TreeModel> treeFromJson(const QByteArray &json)
{
    return std::make_unique<TreeModel>(QJsonDocument::fromJson(json).toVariant());
}

std::unique_ptr<TreeModel> scenesTree()
{
    QFile file(QStringLiteral(VANTELO_TEST_FIXTURES "/tree/scenes.json"));
    // If the fixture cannot be opened, an empty array is parsed, so a missing file shows up as
    // failed comparisons later rather than here.
    return treeFromJson(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

// The record of the fixture's scene "Lead", written out from the record layout by hand.
QByteArray leadRecord(int number)
{
    QByteArray record(recordSize, '\0');
    // The slot number from the requested name, 3 for "3 Lead"; every byte not set below stays
    // zero.
    record[0] = char(number);
    record.replace(12, 11, fromHex("00 02 00 00 7F 03 FC 05 03 06 01"));
    record.replace(23, 11, fromHex("FF FF 80 00 00 00 00 00 01 00 05"));
    record.replace(89, 4, fromHex("00 00 40 00"));
    record.replace(100, 4, fromHex("41 00 E9 00"));
    record.replace(104, 4, fromHex("14 15 01 01"));
    record.replace(108, 9, fromHex("00 01 00 00 05 02 00 7F FE"));
    record.replace(117, 9, fromHex("00 00 80 00 00 10 01 FF 00"));
    record[126] = 0x3C;
    record[130] = char(0xFF);
    record[187] = 0x48;
    return record;
}

// The same with the menu tables empty, as at run time: every menu field is 0.
QByteArray leadRecordWithoutMenus(int number)
{
    QByteArray record = leadRecord(number);
    // These are offsets 20, 21, 22, 31, 33, 106 and 107, the bytes leadRecord fills from menu
    // lookups.
    for (int offset : {12 + 8, 12 + 9, 12 + 10, 23 + 8, 23 + 10, 106, 107}) {
        record[offset] = 0;
    }
    return record;
}

QByteArray padRecord(int number)
{
    QByteArray record(recordSize, '\0');
    record[0] = char(number);
    record[106] = 2;
    return record;
}

QByteArray recordOf(StandaloneImage &image, int i)
{
    // Needs i below sceneCount() and a non-null imageRaw(), which stays null when no slots section
    // is found.
    return QByteArray(reinterpret_cast<const char *>(image.imageRaw()) + recordSize * i, recordSize);
}

QByteArray settingsOf(StandaloneImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.settingsRaw()), image.settingsLen());
}

// Every menu table of the scanner, in the order they are declared.
QList<Menu *> menuTables()
{
    return {&Menus::sourceMenu,   &Menus::noteModeMenu, &Menus::tableMenu, &Menus::destinationMenu,
            &Menus::initModeMenu, &Menus::displayMenu,  &Menus::keySafety};
}

void emptyMenuTables()
{
    // Each static table is replaced in place, so the addresses in menuTables stay valid.
    for (Menu *menu : menuTables()) {
        *menu = Menu();
    }
}

} // namespace

class TestStandaloneImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuTablesAreEmptyAtStart()
    {
        for (const Menu *menu : menuTables()) {
            // init runs before this test too, so the check holds whether or not an earlier test
            // filled the tables.
            QVERIFY(menu->entries.isEmpty());
            QVERIFY(menu->numbers.isEmpty());
        }
    }

    // The tables are shared by the whole program: every test starts with them empty, as at start.
    void init()
    {
        emptyMenuTables();
    }

    void menuEntries()
    {
        Menu menu;
        // Each line splits at its first space into a number and a text; "---" has no number and
        // maps to 0, "1 1 Lin" keeps "1 Lin" as its text, and "1  " gives a one-space text.
        menu << "1 Off"
             << "---"
             << "2 +Velocity"
             << "1 1 Lin"
             << "1  "
             << "10 +Pedal";
        QCOMPARE(menu.entries, QStringList({"Off", "---", "+Velocity", "1 Lin", " ", "+Pedal"}));
        QCOMPARE(menu.mapIndexOf("Off"), 1);
        QCOMPARE(menu.mapIndexOf("+Velocity"), 2);
        QCOMPARE(menu.mapIndexOf("---"), 0);
        QCOMPARE(menu.mapIndexOf("1 Lin"), 1);
        QCOMPARE(menu.mapIndexOf(" "), 1);
        QCOMPARE(menu.mapIndexOf("+Pedal"), 10);
        // Lookup is case-sensitive, so "off" misses and gives 0, the same as the separator.
        QCOMPARE(menu.mapIndexOf("off"), 0);
        // A later entry with the same text replaces the number: "Off" goes from 1 to 5.
        menu << "5 Off";
        QCOMPARE(menu.mapIndexOf("Off"), 5);
        QVERIFY(menu.auxList.isEmpty());
    }

    void menuTablesOnceFilled_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("source Off") << "source"
                                    << "Off" << 1;
        QTest::newRow("source +Velocity") << "source"
                                          << "+Velocity" << 2;
        QTest::newRow("source -Pedal") << "source"
                                       << "-Pedal" << 11;
        QTest::newRow("source separator") << "source"
                                          << "---" << 0;
        QTest::newRow("note mode Normal") << "noteMode"
                                          << "Normal" << 1;
        QTest::newRow("note mode Hold") << "noteMode"
                                        << "Hold" << 4;
        QTest::newRow("table 1 Lin") << "table"
                                     << "1 Lin" << 1;
        QTest::newRow("table 6 DeadZone") << "table"
                                          << "6 DeadZone" << 6;
        QTest::newRow("destination Poly AfterTouch") << "destination"
                                                     << "Poly AfterTouch" << 11;
        QTest::newRow("destination Y Set") << "destination"
                                           << "Y Set" << 15;
        QTest::newRow("init mode Always") << "initMode"
                                          << "Always" << 3;
        QTest::newRow("display blank") << "display"
                                       << " " << 1;
        QTest::newRow("display 9") << "display"
                                   << "9" << 13;
        QTest::newRow("display A") << "display"
                                   << "A" << 14;
        // There is no K, so L follows J directly: A is 14, J is 23 and L is 24.
        QTest::newRow("display L after J") << "display"
                                           << "L" << 24;
        QTest::newRow("display Z") << "display"
                                   << "Z" << 34;
        QTest::newRow("display has no K") << "display"
                                          << "K" << 0;
        QTest::newRow("key safety Multi Key") << "keySafety"
                                              << "Multi Key" << 1;
        QTest::newRow("key safety Single Key") << "keySafety"
                                               << "Single Key" << 2;
    }
    void menuTablesOnceFilled()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(int, number);
        // Constructing Menus fills the shared static tables; the object itself is not used
        // afterwards.
        Menus menus;
        const QMap<QString, Menu *> tables = {
            {"source", &Menus::sourceMenu},     {"noteMode", &Menus::noteModeMenu},
            {"table", &Menus::tableMenu},       {"destination", &Menus::destinationMenu},
            {"initMode", &Menus::initModeMenu}, {"display", &Menus::displayMenu},
            {"keySafety", &Menus::keySafety},
        };
        QCOMPARE(tables.value(table)->mapIndexOf(text), number);
    }

    void menuTableSizes()
    {
        Menus menus;
        QList<int> sizes;
        for (const Menu *menu : menuTables()) {
            sizes.append(menu->entries.size());
        }
        // In menuTables order: source 12, note mode 4, table 6, destination 17, init mode 3,
        // display 35, key safety 2.
        QCOMPARE(sizes, QList<int>({12, 4, 6, 17, 3, 35, 2}));
        // The tables are not emptied first: a second construction adds every entry again.
        Menus again;
        QCOMPARE(Menus::sourceMenu.entries.size(), 24);
        // The duplicates carry the same numbers, so the lookup still gives 2.
        QCOMPARE(Menus::sourceMenu.mapIndexOf("+Velocity"), 2);
    }

    void scanRecords()
    {
        Menus menus;
        auto tree = scenesTree();
        StandaloneImage image({}, {});
        // Four names give four records, found or not; "9 Missing" has no scene in the fixture and
        // "nospace" has no number, so both records stay all zero, including the number byte.
        QTest::ignoreMessage(QtDebugMsg, "scan found 4 slots");
        QTest::ignoreMessage(QtDebugMsg, "StandaloneImage::scan: unknown qvariant type[1]");
        image.scan_slots(tree->root(), {"3 Lead", "7 Pad", "9 Missing", "nospace"});
        QCOMPARE(image.sceneCount(), 4);
        QCOMPARE(toHex(recordOf(image, 0)), toHex(leadRecord(3)));
        // Pad's gain comes before any modline section of its own record: it lands nowhere.
        QCOMPARE(toHex(recordOf(image, 1)), toHex(padRecord(7)));
        QCOMPARE(toHex(recordOf(image, 2)), toHex(QByteArray(recordSize, '\0')));
        QCOMPARE(toHex(recordOf(image, 3)), toHex(QByteArray(recordSize, '\0')));
    }

    void menuFieldsWithEmptyTables()
    {
        auto tree = scenesTree();
        StandaloneImage image({}, {});
        // No Menus is constructed here, so every menu lookup fails against the emptied tables and
        // writes 0.
        QTest::ignoreMessage(QtDebugMsg, "StandaloneImage::itemMenu: can't find +Pressure in menu");
        image.scan_slots(tree->root(), {"3 Lead"});
        QCOMPARE(toHex(recordOf(image, 0)), toHex(leadRecordWithoutMenus(3)));
    }

    void settingsFromTheTree()
    {
        auto tree = scenesTree();
        StandaloneImage image({}, {});
        // Before any scan the settings hold their defaults: eleven zero bytes, then 05 03 01 00.
        QCOMPARE(toHex(settingsOf(image)), toHex(fromHex("00 00 00 00 00 00 00 00 00 00 00 05 03 01 00")));
        image.scan_slots(tree->root(), {"3 Lead"});
        QTest::ignoreMessage(QtDebugMsg, "************** setting SelectSensigivity[30]  *******************");
        image.scan_input_settings(tree->root());
        // Offset 0 matches global sensitivity 100 from the settingsValues rows, offset 4 is 0x1E =
        // 30 as logged, and 04 and 09 fill the off and on thresholds at offsets 5 and 6.
        QCOMPARE(toHex(settingsOf(image)), toHex(fromHex("00 02 00 00 1E 04 09 00 00 00 00 05 03 01 00")));
        // No record is current after the slots: the display value of the settings section lands nowhere.
        QCOMPARE(toHex(recordOf(image, 0)), toHex(leadRecordWithoutMenus(3)));
        // setSettingsDefaults restores the same fifteen bytes the image started with.
        image.setSettingsDefaults();
        QCOMPARE(toHex(settingsOf(image)), toHex(fromHex("00 00 00 00 00 00 00 00 00 00 00 05 03 01 00")));
    }

    void settingsValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("global sensitivity 50") << "Global_Sensitivity"
                                               << "50" << 0 << fromHex("00 01 00 00");
        QTest::newRow("global sensitivity 25") << "Global_Sensitivity"
                                               << "25" << 0 << fromHex("00 00 80 00");
        QTest::newRow("global sensitivity 100") << "Global_Sensitivity"
                                                << "100" << 0 << fromHex("00 02 00 00");
        QTest::newRow("select sensitivity 0") << "Select_Sensitivity"
                                              << "0" << 4 << fromHex("64");
        // 0 maps to 100, 50 to 65 and 100 to 30; for 50, (7000 - 70 * 50) / 100 + 30 = 35 + 30 =
        // 65 = 0x41.
        QTest::newRow("select sensitivity 50") << "Select_Sensitivity"
                                               << "50" << 4 << fromHex("41");
        QTest::newRow("select sensitivity 100") << "Select_Sensitivity"
                                                << "100" << 4 << fromHex("1E");
        // (7000 - 70 * 2147483647) / 100 + 30 = -1503238452 in 64 bits, low eight bits CC.
        QTest::newRow("select sensitivity huge") << "Select_Sensitivity"
                                                 << "2147483647" << 4 << fromHex("CC");
        QTest::newRow("off threshold") << "Off_Threshold"
                                       << "7" << 5 << fromHex("07");
        // 12.9 is truncated to 12 (0x0C), not rounded.
        QTest::newRow("on threshold as a double") << "On_Threshold"
                                                  << "12.9" << 6 << fromHex("0C");
        // A JSON string is not converted, even a numeric one, so the byte keeps its default of 0.
        QTest::newRow("a text is no number") << "On_Threshold"
                                             << "\"12\"" << 6 << fromHex("00");
    }
    void settingsValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        // Each row becomes a one-entry Input_Settings section whose value is a one-element array.
        auto tree = treeFromJson(QStringLiteral(R"({"Input_Settings": {"%1": [%2]}})").arg(name, value).toUtf8());
        StandaloneImage image({}, {});
        image.scan_input_settings(tree->root());
        QCOMPARE(toHex(settingsOf(image).mid(offset, expected.size())), toHex(expected));
    }

    void voiceAndModlineValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("bend range 12") << "Voice_Settings_A::"
                                       << R"("Bend_Range": [12])" << 108 << fromHex("00 01 00 00");
        QTest::newRow("bend range 6") << "Voice_Settings_A::"
                                      << R"("Bend_Range": [6])" << 108 << fromHex("00 00 80 00");
        QTest::newRow("bend range 24") << "Voice_Settings_B::"
                                       << R"("Bend_Range": [24])" << 117 << fromHex("00 02 00 00");
        QTest::newRow("whole-number gain from JSON")
            << "Destinations::"
            << R"("Velocity_Modline::": {"Gain": [3]})" << 67 << fromHex("00 03 00 00");
        QTest::newRow("gain out of range saturates")
            << "Destinations::"
            << R"("PlyAftTch_Modline::": {"Gain": [1e9]})" << 56 << fromHex("7F FF FF FF");
        QTest::newRow("a value of two is not read")
            << "Destinations::"
            << R"("Pan_Modline::": {"Max": [1, 2], "Min": [4]})" << 45 + 4 << fromHex("00 04");
        QTest::newRow("key notes") << "Key_7::"
                                   << R"("Note_3": [300], "Note_4": [64])" << 126 + 30 + 2 << fromHex("2C 40");
        QTest::newRow("note mode inside a voice") << "Voice_Settings_B::"
                                                  << R"("Note_Mode": ["Hold"])" << 106 << fromHex("00");
    }
    void voiceAndModlineValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, values);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        Menus menus;
        auto tree = treeFromJson(QStringLiteral(R"({"slots": {"S": {"%1": {%2}}}})").arg(section, values).toUtf8());
        StandaloneImage image({}, {});
        image.scan_slots(tree->root(), {"1 S"});
        QCOMPARE(toHex(recordOf(image, 0).mid(offset, expected.size())), toHex(expected));
    }

    void withoutSlotsNothingIsAllocated()
    {
        auto tree = treeFromJson(R"({"Input_Settings": {}})");
        StandaloneImage image({}, {});
        // The tree has no slots section, so nothing is allocated even though a name is requested.
        image.scan_slots(tree->root(), {"1 S"});
        QCOMPARE(image.sceneCount(), 0);
        QVERIFY(!image.imageRaw());
        // A null root is accepted and leaves the count at 0.
        image.scan_slots(nullptr, {"1 S"});
        QCOMPARE(image.sceneCount(), 0);
    }

    void secondScanReplacesTheImage()
    {
        Menus menus;
        auto tree = scenesTree();
        StandaloneImage image({}, {});
        image.scan_slots(tree->root(), {"3 Lead", "7 Pad"});
        // The second scan starts over: one record, numbered 5 from the new name, with nothing kept
        // from Lead or Pad 7.
        image.scan_slots(tree->root(), {"5 Pad"});
        QCOMPARE(image.sceneCount(), 1);
        QCOMPARE(toHex(recordOf(image, 0)), toHex(padRecord(5)));
    }

    void deepTreesAreScannedWithoutRecursion()
    {
        TreeItem root(QStringLiteral("root"), nullptr);
        auto *slotSection = new TreeItem(QStringLiteral("slots"), &root);
        root.appendChild(slotSection);
        TreeItem *item = new TreeItem(QStringLiteral("S"), slotSection);
        slotSection->appendChild(item);
        // A hundred thousand nested Key_1:: sections; a scan making one nested call per level
        // would need as many stack frames.
        for (int depth = 0; depth < 100000; ++depth) {
            auto *child = new TreeItem(QStringLiteral("Key_1::"), item);
            item->appendChild(child);
            item = child;
        }
        auto *note = new TreeItem(QStringLiteral("Note_2"), item);
        item->appendChild(note);
        // The 61 hangs under Note_2 of the innermost Key_1, so it lands at 126 + 1 = 127.
        note->appendChild(new TreeItem(61, note));
        StandaloneImage image({}, {});
        image.scan_slots(&root, {"1 S"});
        QCOMPARE(int(quint8(recordOf(image, 0).at(127))), 61);
    }

    void slotIndexes()
    {
        TreeItem three(QStringLiteral("3"), nullptr);
        TreeItem text(QStringLiteral("x"), nullptr);
        TreeItem one(QStringLiteral("1"), nullptr);
        StandaloneImage image({}, {});
        bool ok = false;
        // Slot names count from one and indexes from zero, so "3" gives 2.
        QCOMPARE(image.getSlotIndex(&three, &ok), 2);
        QVERIFY(ok);
        image.getSlotIndex(&text, &ok);
        QVERIFY(!ok);
        // Without an ok pointer this call returns 0, not 2.
        QCOMPARE(image.getSlotIndex(&three, nullptr), 0);
        QList<TreeItem *> items = {&three, &text, &one};
        QCOMPARE(image.calcSlotIndex(2, items), 1);
        QCOMPARE(image.calcSlotIndex(3, items), 2);
    }

    void fixedPointInWireOrder()
    {
        // -1.25 * 65536 = -81920 = 0xFFFEC000, and the int32's bytes in memory come out FF FE C0
        // 00, most significant first.
        const int32_t wire = StandaloneImage::toFixedPt(-1.25);
        QCOMPARE(toHex(QByteArray(reinterpret_cast<const char *>(&wire), 4)), toHex(fromHex("FF FE C0 00")));
    }
};

QTEST_MAIN(TestStandaloneImage)
#include "tst_standaloneimage.moc"
