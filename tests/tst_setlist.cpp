/*
 * Drives the setlist tab through Qt Test. Each test writes a setlist JSON file into the test
 * bundle, builds a Setlist on a throwaway page with a separate combo box as the preset menu, then
 * checks the slot menus, the enable boxes and the file. The helpers follow the window's order of
 * calls: construct, recall, fill the slot menus from the preset menu, then recall again. A spy on
 * signalSetlistDirty counts writes, and the tests check that each count matches what reached the
 * file. Slot menus and boxes are found by their object names, setlistmenuN and enableN.
 */
#include "menuitems.h"
#include "setlist.h"
#include "testbundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The text a slot holds when it names no preset. After a fill it is each slot menu's item at index
// 0, so a box is checked exactly when its menu index is above 0.
const QString emptyText = QStringLiteral("[EMPTY]");

QString setlistPath()
{
    // The setlist file inside the bundle's presets folder; the tab under test reads and writes
    // this same path.
    return TestBundle::presetsPath(QStringLiteral("setlist.json"));
}

// A setlist file with every slot "[EMPTY]" but the given ones.
QByteArray setlistFile(const QMap<int, QString> &filled)
{
    // Keys are decimal slot numbers. For example, { {5, "A"} } gives "5": "A" and "[EMPTY]" under
    // every other key.
    QVariantMap map;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        map.insert(QString::number(slot), filled.value(slot, emptyText));
    }
    return QJsonDocument::fromVariant(map).toJson();
}

QStringList presetNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names.append(QStringLiteral("P%1").arg(i));
    }
    return names;
}

// The file's exact text for these 64 slot texts: members in the string order of their keys.
QByteArray expectedFileText(const QStringList &slotTexts)
{
    // The keys sort as strings, as QJsonObject keeps them, so slot 10 follows slot 1 and comes
    // before slot 2: "0", "1", "10" … "19", "2", "20".
    QStringList keys;
    for (int slot = 0; slot < slotTexts.count(); ++slot) {
        keys.append(QString::number(slot));
    }
    keys.sort();
    QByteArray text = "{\n";
    for (int i = 0; i < keys.count(); ++i) {
        // Values go in without JSON escaping, so the slot texts passed in must need none, as the
        // names in these tests do. The four-space indent is toJson's indented form.
        text += "    \"" + keys.at(i).toUtf8() + "\": \"" + slotTexts.at(keys.at(i).toInt()).toUtf8() + "\"";
        // Every member but the last ends with a comma.
        text += i + 1 < keys.count() ? ",\n" : "\n";
    }
    return text + "}\n";
}

QVariantMap fileMap()
{
    // A file that is missing, or is not a JSON object, reads as an empty map, so a lookup then
    // gives an invalid QVariant.
    return QJsonDocument::fromJson(TestBundle::readFile(setlistPath())).toVariant().toMap();
}

QStringList stylesheetUrls(const QString &sheet)
{
    QStringList urls;
    // Captures what lies between the parentheses of each url(...): "url(:/a.png)" gives ":/a.png",
    // and any quotes stay part of the capture.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
    while (it.hasNext()) {
        urls.append(it.next().captured(1));
    }
    return urls;
}

// The image a check-box sheet gives for one indicator state, such as ":checked".
QString indicatorImage(const QString &sheet, const QString &state)
{
    // The state is escaped and must be followed directly by the opening brace, so ":checked" does
    // not pick up the ":checked:pressed" rule. [^}]* keeps the url inside that one rule, and a
    // missing rule gives an empty string.
    const QRegularExpression rule(
        QStringLiteral("QCheckBox::indicator%1\\s*\\{[^}]*url\\(([^)]*)\\)").arg(QRegularExpression::escape(state)));
    return rule.match(sheet).captured(1);
}

// The inputs pressOnEnableBox applies to an enable box, one per data row.
enum class BoxAction { LeftPress, RightPress, DoubleClick, SpaceKey };

} // namespace

// Registers BoxAction with the meta-type system so that QTest::addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(BoxAction)

class TestSetlist : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every test starts from a freshly reset bundle.
    void init();
    void cleanup();

    void constructionReadsFileAndShowsPlaceholders();
    void formPlacesSlotsInFourColumns();
    void focusRunsThroughSlotsInOrder();
    void enableBoxesShowBadgesOneToSixtyFour();
    void formImagesExistInResources();
    void recallShowsStoredSetlistWithoutWriting();
    void recallBeforeRefillMatchesPlaceholders();
    void unreadableFileGivesEmptySetlist_data();
    void unreadableFileGivesEmptySetlist();
    void missingFolderIsLoggedAndStillReported();
    void slotChangeRewritesWholeFile();
    void extraKeyLastsUntilFirstRebuild();
    void pressOnEnableBox_data();
    void pressOnEnableBox();
    void refillAfterAddKeepsSetlist();
    void deleteCleanUpEmptiesGoneNamesOnScreenOnly();
    void clearWritesOncePerChangedSlot();
    void autoPopulate_data();
    void autoPopulate();
    void compaction_data();
    void compaction();

private:
    // Builds the tab over the given file (none when null) and runs the window's start-up:
    // recall, refill from the preset menu, recall.
    void startUp(const QByteArray &file, const QStringList &presets);
    // Creates the page, preset menu, setlist and write spy; construction by itself already reads
    // the setlist file.
    void construct();
    // Loads names into the preset menu, fills the slot menus from it and recalls, so the slots
    // show the stored names again.
    void refill(const QStringList &presets);
    // Picks the item with exactly this text, and fails the test when no item has it.
    void choose(int slot, const QString &text);
    QComboBox *menu(int slot) const;
    QCheckBox *box(int slot) const;
    // The current text of every slot, which is empty for a slot whose menu has no current item.
    QStringList slotTexts() const;

    // Owns the setlist, which is built as its child.
    std::unique_ptr<QWidget> page;
    // Holds the preset names that slotPopulateSetlistMenus copies into the slot menus.
    std::unique_ptr<QComboBox> presetMenu;
    // Not owned here; it is deleted together with page.
    Setlist *setlist = nullptr;
    // Counts signalSetlistDirty; the tests treat each emission as one write of the file.
    std::unique_ptr<QSignalSpy> writes;
};

void TestSetlist::init()
{
    TestBundle::reset();
}

void TestSetlist::cleanup()
{
    // The spy goes first, before the page deletes the setlist it watches. The setlist pointer is
    // only cleared here, never deleted.
    writes.reset();
    page.reset();
    presetMenu.reset();
    setlist = nullptr;
}

void TestSetlist::construct()
{
    page.reset(new QWidget);
    presetMenu.reset(new QComboBox);
    setlist = new Setlist(page.get());
    // Made after the Setlist exists, so nothing its constructor does is counted.
    writes.reset(new QSignalSpy(setlist, SIGNAL(signalSetlistDirty())));
}

void TestSetlist::startUp(const QByteArray &file, const QStringList &presets)
{
    // A null array means no file is written, while an empty but non-null one writes an empty file.
    // unreadableFileGivesEmptySetlist relies on that difference.
    if (!file.isNull()) {
        TestBundle::writeFile(setlistPath(), file);
    }
    construct();
    // This first recall comes before any preset names are in the slot menus, so stored names can
    // only match placeholder items.
    setlist->slotRecallSetlist();
    refill(presets);
}

void TestSetlist::refill(const QStringList &presets)
{
    // Clearing first keeps names from an earlier fill out of the preset menu.
    presetMenu->clear();
    presetMenu->addItems(presets);
    // A fill leaves every slot at the empty text, as refillAfterAddKeepsSetlist shows, so the
    // recall after it is what puts the stored names back.
    setlist->slotPopulateSetlistMenus(presetMenu.get());
    setlist->slotRecallSetlist();
}

void TestSetlist::choose(int slot, const QString &text)
{
    const int index = menu(slot)->findText(text);
    // A failure returns from this helper only; the test is still marked failed, and the message
    // names the missing item.
    QVERIFY2(index >= 0, qPrintable(text));
    // A change of index is what the tests expect to cause one write. Picking the item already
    // shown changes nothing and writes nothing.
    menu(slot)->setCurrentIndex(index);
}

QComboBox *TestSetlist::menu(int slot) const
{
    // findChild returns null for a slot number with no such menu, for example 64.
    return setlist->findChild<QComboBox *>(QStringLiteral("setlistmenu%1").arg(slot));
}

QCheckBox *TestSetlist::box(int slot) const
{
    return setlist->findChild<QCheckBox *>(QStringLiteral("enable%1").arg(slot));
}

QStringList TestSetlist::slotTexts() const
{
    // A menu at index -1 has empty current text, which is also what a write stores for such a
    // slot.
    QStringList texts;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        texts.append(menu(slot)->currentText());
    }
    return texts;
}

void TestSetlist::constructionReadsFileAndShowsPlaceholders()
{
    // Slot 5 holds A. Construction alone, with no recall or fill, must not select it.
    const QByteArray file = setlistFile({ { 5, QStringLiteral("A") } });
    TestBundle::writeFile(setlistPath(), file);
    construct();

    // The tab and its form both take the fixed 745 by 545 size.
    QCOMPARE(setlist->geometry(), QRect(0, 0, 745, 545));
    QCOMPARE(setlist->setlistWidget->objectName(), QStringLiteral("setlistForm"));
    QCOMPARE(setlist->setlistWidget->size(), QSize(745, 545));
    // The map holds the file exactly as read, with all its keys and texts.
    QCOMPARE(setlist->setlistMap, QJsonDocument::fromJson(file).toVariant().toMap());
    QCOMPARE(setlist->setlistMenus.count(), Setlist::numSlots);
    // Before any fill, each slot menu holds only these placeholder items, with the first one
    // current.
    const QStringList placeholders = { QStringLiteral("PRESET_NAME"), "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(setlist->setlistMenus.at(slot), menu(slot));
        QCOMPARE(menuItems(menu(slot)), placeholders);
        QCOMPARE(menu(slot)->currentIndex(), 0);
        QCOMPARE(menu(slot)->toolTip(), QStringLiteral("Select a preset to include in the Setlist."));
        QVERIFY(!menu(slot)->isEditable());
        QVERIFY(!box(slot)->isChecked());
        QCOMPARE(box(slot)->text(), QString());
        QCOMPARE(box(slot)->toolTip(), QStringLiteral("Enable/disable the selected preset."));
    }
    // Construction reads the file but leaves its bytes unchanged.
    QCOMPARE(TestBundle::readFile(setlistPath()), file);
}

void TestSetlist::formPlacesSlotsInFourColumns()
{
    construct();
    // The left edge of each 16-slot column.
    const int boxX[] = { 9, 187, 367, 547 };
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Slots run down a column and then on to the next. For example, slot 17 is the second row
        // of column 1: x = 187, y = 10 + 30 = 40.
        const int x = boxX[slot / 16];
        const int y = 10 + 30 * (slot % 16);
        // Slot 19's box is one pixel larger than the others.
        const int boxSize = slot == 19 ? 26 : 25;
        QCOMPARE(box(slot)->geometry(), QRect(x, y, boxSize, boxSize));
        // Each menu sits 28 pixels to the right of its box and is 141 by 24.
        QCOMPARE(menu(slot)->geometry(), QRect(x + 28, y, 141, 24));
        QCOMPARE(box(slot)->parentWidget(), setlist->setlistWidget);
        QCOMPARE(menu(slot)->parentWidget(), setlist->setlistWidget);
    }
    // Slot 63 is the last row of the last column. Its menu's left edge is 547 + 28 = 575 and its
    // top is 10 + 30 * 15 = 460, so its bottom-right corner is at 575 + 141 - 1 = 715 and 460 + 24
    // - 1 = 483.
    QCOMPARE(menu(63)->geometry().bottomRight(), QPoint(715, 483));
    QList<QWidget *> slotWidgets;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        slotWidgets << box(slot) << menu(slot);
    }
    // Every pair of the 128 boxes and menus is checked, so a stray geometry anywhere shows up with
    // both widget names.
    for (QWidget *a : slotWidgets) {
        for (QWidget *b : slotWidgets) {
            QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                qPrintable(a->objectName() + " overlaps " + b->objectName()));
        }
    }
}

void TestSetlist::focusRunsThroughSlotsInOrder()
{
    construct();
    // Tab order alternates box and menu (box 0, menu 0, box 1, and so on) with nothing between
    // them.
    QWidget *widget = box(0);
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(widget, box(slot));
        widget = widget->nextInFocusChain();
        QCOMPARE(widget, menu(slot));
        widget = widget->nextInFocusChain();
    }
}

void TestSetlist::enableBoxesShowBadgesOneToSixtyFour()
{
    construct();
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Badges count from 1, so slot 0 uses the 1_setlist_ images and slot 63 the 64_setlist_
        // ones.
        const QString badge = QStringLiteral(":/ui/ui_images/setlistlabels/%1_setlist_").arg(slot + 1);
        const QString sheet = box(slot)->styleSheet();
        QCOMPARE(indicatorImage(sheet, QStringLiteral(":unchecked")), badge + "off.png");
        QCOMPARE(indicatorImage(sheet, QStringLiteral(":checked")), badge + "on.png");
        // Both pressed states share one image, whatever the checked state.
        QCOMPARE(indicatorImage(sheet, QStringLiteral(":unchecked:pressed")), badge + "pressed.png");
        QCOMPARE(indicatorImage(sheet, QStringLiteral(":checked:pressed")), badge + "pressed.png");
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("QCheckBox::indicator\\s*\\{\\s*width: 25px;"
                                                                 "\\s*height: 25px;"))));
        // A slot menu's sheet refers to just one image, the arrow.
        QCOMPARE(stylesheetUrls(menu(slot)->styleSheet()),
            QStringList(QStringLiteral(":/ui/ui_images/combobox_menu_arrows.png")));
    }
}

void TestSetlist::formImagesExistInResources()
{
    // Without the image folder in the resources every url check would fail, so the test skips.
    if (!QDir(QStringLiteral(":/ui/ui_images")).exists()) {
        QSKIP("the image resources are not built into this tree yet");
    }
    construct();
    for (const QWidget *widget : setlist->findChildren<QWidget *>()) {
        for (const QString &url : stylesheetUrls(widget->styleSheet())) {
            // QFile::exists resolves ":/" paths inside the compiled resources.
            QVERIFY2(QFile::exists(url), qPrintable(url));
        }
    }
}

void TestSetlist::recallShowsStoredSetlistWithoutWriting()
{
    QVariantMap stored;
    stored.insert("0", "A");
    stored.insert("1", emptyText);
    stored.insert("2", "Gone");
    stored.insert("3", "c");
    stored.insert("5", "C");
    stored.insert("6", "");
    const QByteArray file = QJsonDocument::fromVariant(stored).toJson();
    // Slot 0 names A, slot 1 is empty and slot 5 names C. Slots 2, 3, 4 and 6 name nothing that is
    // in the menu.
    startUp(file, { "A", "B", "C" });

    struct Expected {
        int slot;
        int index;
    };
    // Slot 3 differs from "C" in case only; slot 4 has no key; slot 6 names nothing.
    for (const Expected &e : { Expected { 0, 1 }, { 1, 0 }, { 2, -1 }, { 3, -1 }, { 4, -1 }, { 5, 3 }, { 6, -1 } }) {
        // After the fill the items are [EMPTY], A, B, C at indexes 0 to 3, so A is 1 and C is 3. A
        // name that is not found leaves the menu at -1 rather than at the empty item.
        QCOMPARE(menu(e.slot)->currentIndex(), e.index);
        // A box is checked only when its slot shows a preset, never for the empty item or for -1.
        QCOMPARE(box(e.slot)->isChecked(), e.index > 0);
    }
    // Recall changes only the screen: nothing is written, the stored map still holds the unmatched
    // names, and the file keeps its bytes.
    QCOMPARE(writes->count(), 0);
    QCOMPARE(setlist->setlistMap, stored);
    QCOMPARE(TestBundle::readFile(setlistPath()), file);

    // The next change writes what the slots show: a name that matched nothing becomes "".
    choose(7, "B");
    QCOMPARE(writes->count(), 1);
    const QVariantMap written = fileMap();
    QCOMPARE(written.value("2"), QVariant(""));
    QCOMPARE(written.value("3"), QVariant(""));
    // Matched slots keep their names through the rewrite.
    QCOMPARE(written.value("0"), QVariant("A"));
    QCOMPARE(written.value("7"), QVariant("B"));
}

void TestSetlist::recallBeforeRefillMatchesPlaceholders()
{
    // Slot 0 stores "3", which is also a placeholder item; slot 1 stores A, which no placeholder
    // matches.
    const QByteArray file = setlistFile({ { 0, "3" }, { 1, "A" } });
    TestBundle::writeFile(setlistPath(), file);
    construct();
    setlist->slotRecallSetlist();

    // Before the fill, the stored "3" finds the placeholder "3" and even checks the box.
    QCOMPARE(menu(0)->currentText(), QStringLiteral("3"));
    QVERIFY(box(0)->isChecked());
    QCOMPARE(menu(1)->currentIndex(), -1);
    QVERIFY(!box(1)->isChecked());
    // Slot 2 stores [EMPTY], which the placeholders lack, so it too shows no item.
    QCOMPARE(menu(2)->currentIndex(), -1);

    refill({ "A" });
    // Once the menus hold real presets, "3" matches nothing and slot 0 goes back to -1, while A is
    // now found.
    QCOMPARE(menu(0)->currentIndex(), -1);
    QCOMPARE(menu(1)->currentText(), QStringLiteral("A"));
    // Neither the recall nor the fill writes, and the file keeps its bytes.
    QCOMPARE(writes->count(), 0);
    QCOMPARE(TestBundle::readFile(setlistPath()), file);
}

void TestSetlist::unreadableFileGivesEmptySetlist_data()
{
    // Each row is a setlist file that yields no usable JSON object: no file at all, zero bytes, a
    // JSON array, and plain text.
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("JSON array") << QByteArray("[\"A\", \"B\"]");
    QTest::newRow("not JSON") << QByteArray("setlist: A, B");
}

void TestSetlist::unreadableFileGivesEmptySetlist()
{
    QFETCH(QByteArray, file);
    startUp(file, { "A", "B" });

    // A file exists afterwards in every row, so start-up leaves one even when none was there
    // before; in that row it is empty.
    QVERIFY(QFile::exists(setlistPath()));
    if (file.isNull()) {
        QCOMPARE(TestBundle::readFile(setlistPath()), QByteArray());
    }
    // Nothing readable means an empty map, and no slot shows any item, not even the empty one.
    QVERIFY(setlist->setlistMap.isEmpty());
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(menu(slot)->currentIndex(), -1);
        QVERIFY(!box(slot)->isChecked());
    }
    QCOMPARE(writes->count(), 0);

    // The first pick writes every slot, the unselected ones as empty strings: slot 5 gets "A" and
    // the 63 other keys get "".
    choose(5, "A");
    QStringList texts;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        texts.append(slot == 5 ? QStringLiteral("A") : QString());
    }
    QCOMPARE(TestBundle::readFile(setlistPath()), expectedFileText(texts));
}

void TestSetlist::missingFolderIsLoggedAndStillReported()
{
    // With the bundle's resource folder gone, start-up must log "Setlist Not Found"; ignoreMessage
    // also fails the test if that message never comes.
    TestBundle::removeResources();
    QTest::ignoreMessage(QtDebugMsg, "Setlist Not Found");
    startUp(QByteArray(), { "A" });
    QVERIFY(setlist->setlistMap.isEmpty());

    QTest::ignoreMessage(QtDebugMsg, "Setlist not found on write");
    choose(2, "A");
    // The change is still signalled and kept in the map for all slots, but it is only logged, and
    // no file appears.
    QCOMPARE(writes->count(), 1);
    QCOMPARE(setlist->setlistMap.value("2"), QVariant("A"));
    QCOMPARE(setlist->setlistMap.count(), Setlist::numSlots);
    QVERIFY(!QFile::exists(setlistPath()));
}

void TestSetlist::slotChangeRewritesWholeFile()
{
    // Every slot starts at [EMPTY], and the menus hold A and B.
    startUp(setlistFile({}), { "A", "B" });

    choose(5, "B");
    QVERIFY(box(5)->isChecked());
    QCOMPARE(writes->count(), 1);
    QStringList texts = slotTexts();
    QCOMPARE(texts.at(5), QStringLiteral("B"));
    // The whole file is rewritten from all 64 slots, not just slot 5, in the sorted key order that
    // expectedFileText builds.
    QCOMPARE(TestBundle::readFile(setlistPath()), expectedFileText(texts));
    // The map kept in memory matches what was written.
    QCOMPARE(setlist->setlistMap, fileMap());

    // Going back to [EMPTY] also counts as a change: the box clears and the file holds the empty
    // text for slot 5.
    choose(5, emptyText);
    QVERIFY(!box(5)->isChecked());
    QCOMPARE(writes->count(), 2);
    QCOMPARE(fileMap().value("5"), QVariant(emptyText));

    // Choosing the item already shown writes nothing more.
    choose(5, emptyText);
    QCOMPARE(writes->count(), 2);
}

void TestSetlist::extraKeyLastsUntilFirstRebuild()
{
    // All 64 slots are empty, plus a key "64" that no slot has.
    QVariantMap stored = QJsonDocument::fromJson(setlistFile({})).toVariant().toMap();
    stored.insert("64", "A");
    startUp(QJsonDocument::fromVariant(stored).toJson(), { "A" });
    // Reading and recalling keep the extra key.
    QCOMPARE(setlist->setlistMap.value("64"), QVariant("A"));

    // The first write rebuilds both map and file from the 64 slots only, so "64" is gone from
    // both.
    choose(0, "A");
    QStringList keys;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        keys.append(QString::number(slot));
    }
    // Sorted as strings, the order in which QMap and the JSON object both give their keys.
    keys.sort();
    QCOMPARE(setlist->setlistMap.keys(), keys);
    QCOMPARE(fileMap().keys(), keys);
}

void TestSetlist::pressOnEnableBox_data()
{
    // filled tells whether slot 3 holds A when the input comes; expectedWrites is how many writes
    // that input causes.
    QTest::addColumn<bool>("filled");
    QTest::addColumn<BoxAction>("action");
    QTest::addColumn<int>("expectedWrites");

    // On a filled slot, each kind of input, the right button too, empties the slot with one write.
    QTest::newRow("left press, filled") << true << BoxAction::LeftPress << 1;
    QTest::newRow("right press, filled") << true << BoxAction::RightPress << 1;
    QTest::newRow("double-click, filled") << true << BoxAction::DoubleClick << 1;
    QTest::newRow("space key, filled") << true << BoxAction::SpaceKey << 1;
    // On an empty slot, these inputs write nothing.
    QTest::newRow("left press, empty") << false << BoxAction::LeftPress << 0;
    QTest::newRow("double-click, empty") << false << BoxAction::DoubleClick << 0;
    QTest::newRow("space key, empty") << false << BoxAction::SpaceKey << 0;
}

void TestSetlist::pressOnEnableBox()
{
    QFETCH(bool, filled);
    QFETCH(BoxAction, action);
    QFETCH(int, expectedWrites);
    startUp(setlistFile({ { 3, "A" } }), { "A" });
    // Real mouse and key events need the page on screen.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    if (!filled) {
        // Emptying the slot is itself a write, which is why the count is cleared below.
        choose(3, emptyText);
    }
    writes->clear();

    switch (action) {
    case BoxAction::LeftPress:
        QTest::mousePress(box(3), Qt::LeftButton);
        QTest::mouseRelease(box(3), Qt::LeftButton);
        break;
    case BoxAction::RightPress:
        QTest::mousePress(box(3), Qt::RightButton);
        QTest::mouseRelease(box(3), Qt::RightButton);
        break;
    case BoxAction::DoubleClick:
        QTest::mouseDClick(box(3), Qt::LeftButton);
        break;
    case BoxAction::SpaceKey:
        // Focus is given first, as a keyboard user would have it.
        box(3)->setFocus();
        QTest::keyClick(box(3), Qt::Key_Space);
        break;
    }

    // Whatever the input, the box shows only whether the slot holds a preset.
    QCOMPARE(writes->count(), expectedWrites);
    QCOMPARE(menu(3)->currentText(), emptyText);
    QVERIFY(!box(3)->isChecked());
    if (expectedWrites > 0) {
        // The cleared slot reaches the file as [EMPTY].
        QCOMPARE(fileMap().value("3"), QVariant(emptyText));
    }
}

void TestSetlist::refillAfterAddKeepsSetlist()
{
    // Slot 0 holds A and slot 3 holds C.
    const QByteArray file = setlistFile({ { 0, "A" }, { 3, "C" } });
    startUp(file, { "A", "B", "C" });
    QVERIFY(box(0)->isChecked());

    // A preset was added (save as, paste to new, an import): the store refills the preset menu.
    presetMenu->addItem("C copy");
    // This is a fill alone. Each slot menu now holds [EMPTY] plus four names, and every slot, even
    // a filled one, drops back to [EMPTY] until the next recall.
    setlist->slotPopulateSetlistMenus(presetMenu.get());
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(menu(slot)->currentText(), emptyText);
        QCOMPARE(menu(slot)->count(), 5);
        QVERIFY(!box(slot)->isChecked());
    }
    // That drop is on screen only: nothing is written, and the file keeps A and C.
    QCOMPARE(writes->count(), 0);
    QCOMPARE(TestBundle::readFile(setlistPath()), file);

    // The recall puts the stored names back, still without writing.
    setlist->slotRecallSetlist();
    QCOMPARE(menu(0)->currentText(), QStringLiteral("A"));
    QCOMPARE(menu(3)->currentText(), QStringLiteral("C"));
    QVERIFY(box(0)->isChecked() && box(3)->isChecked());
    QCOMPARE(writes->count(), 0);

    // The new name is offered in the slot menus and can be saved.
    choose(1, "C copy");
    QCOMPARE(fileMap().value("1"), QVariant("C copy"));
}

void TestSetlist::deleteCleanUpEmptiesGoneNamesOnScreenOnly()
{
    // B fills slots 2 and 9, and A fills slot 4.
    const QByteArray file = setlistFile({ { 2, "B" }, { 4, "A" }, { 9, "B" } });
    startUp(file, { "A", "B", "C" });

    // The delete panel's flow: refill, recall, then the clean-up.
    presetMenu->removeItem(1);
    setlist->slotPopulateSetlistMenus(presetMenu.get());
    setlist->slotRecallSetlist();
    // After the fill and recall, the gone name matches nothing and the menu shows no item.
    QCOMPARE(menu(2)->currentIndex(), -1);
    // The clean-up turns such slots to [EMPTY] without writing, and leaves slots with names still
    // in the menu alone.
    setlist->slotPopulateSetlistAfterDelete(presetMenu.get());

    for (int slot : { 2, 9 }) {
        QCOMPARE(menu(slot)->currentText(), emptyText);
        QVERIFY(!box(slot)->isChecked());
    }
    QCOMPARE(menu(4)->currentText(), QStringLiteral("A"));
    QVERIFY(box(4)->isChecked());
    QCOMPARE(writes->count(), 0);
    // The map still holds B for slot 2 until something writes.
    QCOMPARE(setlist->setlistMap.value("2"), QVariant("B"));
    QCOMPARE(TestBundle::readFile(setlistPath()), file);

    // The next write of any slot also saves [EMPTY] for slots 2 and 9.
    choose(0, "C");
    QCOMPARE(writes->count(), 1);
    QCOMPARE(fileMap().value("2"), QVariant(emptyText));
    QCOMPARE(fileMap().value("9"), QVariant(emptyText));
}

void TestSetlist::clearWritesOncePerChangedSlot()
{
    // Three slots hold presets; the rest hold [EMPTY].
    startUp(setlistFile({ { 0, "A" }, { 7, "B" }, { 40, "A" } }), { "A", "B" });

    setlist->slotClearSetlist();
    // One write per slot that changed, here slots 0, 7 and 40; the slots already empty add none.
    QCOMPARE(writes->count(), 3);
    QStringList allEmpty;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        allEmpty.append(emptyText);
        QVERIFY(!box(slot)->isChecked());
    }
    QCOMPARE(TestBundle::readFile(setlistPath()), expectedFileText(allEmpty));

    // With every slot already empty, clearing again writes nothing.
    setlist->slotClearSetlist();
    QCOMPARE(writes->count(), 3);
}

void TestSetlist::autoPopulate_data()
{
    QTest::addColumn<int>("presetCount");
    QTest::addColumn<int>("expectedWrites");

    // Slot 0 already holds P0, slot 20 holds P3.
    QTest::newRow("70 presets") << 70 << 63;
    // Ten presets fill slots 0 to 9, one write each except slot 0, which already shows P0. Slot 20
    // lies past them and keeps P3.
    QTest::newRow("10 presets") << 10 << 9;
    // No presets leave every slot as it was.
    QTest::newRow("no presets") << 0 << 0;
}

void TestSetlist::autoPopulate()
{
    QFETCH(int, presetCount);
    QFETCH(int, expectedWrites);
    startUp(setlistFile({ { 0, "P0" }, { 20, "P3" } }), presetNames(presetCount));
    // Texts before the run, kept for the slots it leaves alone.
    const QStringList before = slotTexts();

    setlist->slotAutoPopulateSetlist(presetMenu.get());

    QCOMPARE(writes->count(), expectedWrites);
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Slot n gets preset n when there is one; later slots keep their earlier text.
        const QString expected = slot < presetCount ? QStringLiteral("P%1").arg(slot) : before.at(slot);
        QCOMPARE(menu(slot)->currentText(), expected);
        // Box state still follows the menu index after the run.
        QCOMPARE(box(slot)->isChecked(), menu(slot)->currentIndex() > 0);
    }
}

// Each row gives slot texts from slot 0, the packed texts expected at the front, and the write
// count. Each total is the number of slots not showing [EMPTY] plus the number of packed names: A,
// B, Gone, C packed to A, B, C gives 4 + 3.
void TestSetlist::compaction_data()
{
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("packed");
    QTest::addColumn<int>("expectedWrites");

    // "Gone" names no preset: its slot shows no item and is dropped.
    QTest::newRow("gaps and an unmatched slot")
        << QStringList { "A", emptyText, "B", "Gone", "C" } << QStringList { "A", "B", "C" } << 4 + 3;
    // A preset may fill several slots, and compaction keeps each copy.
    QTest::newRow("a preset in several slots")
        << QStringList { emptyText, "A", emptyText, "A" } << QStringList { "A", "A" } << 2 + 2;
    // Even a setlist that is already packed counts 2 + 2 writes.
    QTest::newRow("already packed") << QStringList { "A", "B" } << QStringList { "A", "B" } << 2 + 2;
    // With nothing to move, nothing is written.
    QTest::newRow("all empty") << QStringList {} << QStringList {} << 0;
    // Slot 63 alone holds C, with 63 empty slots before it; compaction moves it to slot 0.
    QTest::newRow("last slot") << (QStringList() << QVector<QString>(63, emptyText).toList() << "C")
                               << QStringList { "C" } << 1 + 1;
}

void TestSetlist::compaction()
{
    QFETCH(QStringList, contents);
    QFETCH(QStringList, packed);
    QFETCH(int, expectedWrites);
    QMap<int, QString> filled;
    // Slots past the given contents are [EMPTY] in the file.
    for (int slot = 0; slot < contents.count(); ++slot) {
        filled.insert(slot, contents.at(slot));
    }
    startUp(setlistFile(filled), { "A", "B", "C" });

    setlist->slotCleanUpSetlist();

    QCOMPARE(writes->count(), expectedWrites);
    QStringList expected = packed;
    // The packed texts come first, then [EMPTY] for every slot after them.
    while (expected.count() < Setlist::numSlots) {
        expected.append(emptyText);
    }
    QCOMPARE(slotTexts(), expected);
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Exactly the packed slots have their boxes checked.
        QCOMPARE(box(slot)->isChecked(), slot < packed.count());
    }
    if (expectedWrites > 0) {
        // After any write, the file holds the packed list in full.
        QCOMPARE(TestBundle::readFile(setlistPath()), expectedFileText(expected));
    }
}

// Builds main, which makes the application object and runs every private slot of TestSetlist, each
// one between init and cleanup.
QTEST_MAIN(TestSetlist)
#include "tst_setlist.moc"
