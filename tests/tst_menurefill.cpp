#include "presetinterface.h"
#include "presetstorekit.h"
#include "setlist.h"
#include "testbundle.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString emptyText = QStringLiteral("[EMPTY]");

QString setlistPath()
{
    return TestBundle::presetsPath(QStringLiteral("setlist.json"));
}

// Every slot "[EMPTY]" but the given ones.
QVariantMap setlistWith(const QMap<int, QString> &filled)
{
    QVariantMap setlist;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        setlist.insert(Setlist::slotKey(slot), filled.value(slot, emptyText));
    }
    return setlist;
}

QVariantMap storedSetlist()
{
    return QJsonDocument::fromJson(TestBundle::readFile(setlistPath())).toVariant().toMap();
}

QList<int> emittedIndexes(const QSignalSpy &spy)
{
    QList<int> indexes;
    for (const QList<QVariant> &arguments : spy) {
        indexes.append(arguments.at(0).toInt());
    }
    return indexes;
}

// The items as a user sees them, and what the rest of the code reads from them.
struct Item {
    QString text;
    QVariant data;
    bool hasIcon;
    bool operator==(const Item &other) const
    {
        return text == other.text && data == other.data && hasIcon == other.hasIcon;
    }
};

QList<Item> itemsOf(const QComboBox *menu)
{
    QList<Item> items;
    for (int i = 0; i < menu->count(); ++i) {
        items.append({ menu->itemText(i), menu->itemData(i), !menu->itemIcon(i).isNull() });
    }
    return items;
}

QList<Item> itemsOfTexts(const QStringList &texts, const QVariant &data)
{
    QList<Item> items;
    for (const QString &text : texts) {
        items.append({ text, data, false });
    }
    return items;
}

} // namespace

namespace QTest {
template <>
char *toString(const Item &item)
{
    return qstrdup(qPrintable(QStringLiteral("%1 / %2 / icon %3").arg(item.text, item.data.toString()).arg(item.hasIcon)));
}
} // namespace QTest

class TestMenuRefill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void slotMenusKeepTheirOwnChoice();
    void slotMenuChangesAsClearedAndRefilled_data();
    void slotMenuChangesAsClearedAndRefilled();
    void presetMenuItemsAndIndexChanges_data();
    void presetMenuItemsAndIndexChanges();

    void benchmarkImportRefills_data();
    void benchmarkImportRefills();

private:
    // The tab over a file of this setlist, recalled once, its menus still on the form's items.
    void construct(const QVariantMap &stored);
    // The window's start-up with these presets: recall, refill from the preset menu, recall.
    void startUp(const QVariantMap &stored, const QStringList &presets);
    void refill(const QStringList &presets);
    // Opens the slot's popup and clicks the item with this text, as a user chooses.
    void chooseInPopup(int slot, const QString &text);
    QComboBox *menu(int slot) const;
    QCheckBox *box(int slot) const;

    std::unique_ptr<QWidget> page;
    std::unique_ptr<QComboBox> presetMenu;
    Setlist *setlist = nullptr;
    std::unique_ptr<QSignalSpy> writes;
};

void TestMenuRefill::init()
{
    TestBundle::reset();
}

void TestMenuRefill::cleanup()
{
    writes.reset();
    page.reset();
    presetMenu.reset();
    setlist = nullptr;
}

void TestMenuRefill::construct(const QVariantMap &stored)
{
    TestBundle::writeFile(setlistPath(), QJsonDocument::fromVariant(stored).toJson());
    page.reset(new QWidget);
    presetMenu.reset(new QComboBox);
    setlist = new Setlist(page.get());
    writes.reset(new QSignalSpy(setlist, SIGNAL(signalSetlistDirty())));
    setlist->slotRecallSetlist();
}

void TestMenuRefill::startUp(const QVariantMap &stored, const QStringList &presets)
{
    construct(stored);
    refill(presets);
}

void TestMenuRefill::refill(const QStringList &presets)
{
    presetMenu->clear();
    presetMenu->addItems(presets);
    setlist->slotPopulateSetlistMenus(presetMenu.get());
    setlist->slotRecallSetlist();
}

void TestMenuRefill::chooseInPopup(int slot, const QString &text)
{
    QComboBox *slotMenu = menu(slot);
    const int row = slotMenu->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    slotMenu->showPopup();
    QAbstractItemView *view = slotMenu->view();
    QTRY_VERIFY(view->isVisible());
    // An item's rectangle reaches past the popup's right edge: click where the user sees it.
    const int itemMiddle = view->visualRect(slotMenu->model()->index(row, 0)).center().y();
    const QPoint itemCentre(view->viewport()->width() / 2, itemMiddle);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, itemCentre);
    QTRY_VERIFY(!view->isVisible());
}

QComboBox *TestMenuRefill::menu(int slot) const
{
    return setlist->findChild<QComboBox *>(QStringLiteral("setlistmenu%1").arg(slot));
}

QCheckBox *TestMenuRefill::box(int slot) const
{
    return setlist->findChild<QCheckBox *>(QStringLiteral("enable%1").arg(slot));
}

// The 64 menus show the same items, yet each keeps the item chosen in it, through a choice in
// another menu and through the next refill.
void TestMenuRefill::slotMenusKeepTheirOwnChoice()
{
    startUp(setlistWith({ { 0, "A" }, { 5, "C" } }), { "A", "B", "C" });
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));

    chooseInPopup(5, "B");
    menu(63)->setCurrentIndex(menu(63)->findText("A"));

    QCOMPARE(writes->count(), 2);
    QMap<int, QString> expected = { { 0, "A" }, { 5, "B" }, { 63, "A" } };
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(menu(slot)->currentText(), expected.value(slot, emptyText));
        QCOMPARE(box(slot)->isChecked(), expected.contains(slot));
    }
    QCOMPARE(storedSetlist(), setlistWith(expected));

    // A preset is added: every menu offers it, and the recall brings back each menu's own choice.
    refill({ "A", "B", "C", "D" });
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        QCOMPARE(itemsOf(menu(slot)), itemsOfTexts({ emptyText, "A", "B", "C", "D" }, QVariant()));
        QCOMPARE(menu(slot)->currentText(), expected.value(slot, emptyText));
    }
    chooseInPopup(1, "D");
    expected.insert(1, "D");
    QCOMPARE(menu(0)->currentText(), QStringLiteral("A"));
    QCOMPARE(menu(2)->currentText(), emptyText);
    QCOMPARE(storedSetlist(), setlistWith(expected));
}

void TestMenuRefill::slotMenuChangesAsClearedAndRefilled_data()
{
    QTest::addColumn<bool>("refilledBefore");
    QTest::newRow("first refill, over the form's items") << false;
    QTest::newRow("a later refill") << true;
}

// Each menu loses its current item, if it has one, and then shows "[EMPTY]", as a cleared menu
// that gets "[EMPTY]" appended does; the boxes end unchecked and nothing is written.
void TestMenuRefill::slotMenuChangesAsClearedAndRefilled()
{
    QFETCH(bool, refilledBefore);
    // Slot 0 filled, slot 1 naming a preset that does not exist, slot 2 a placeholder's text.
    construct(setlistWith({ { 0, "A" }, { 1, "Gone" }, { 2, "PRESET_NAME" } }));
    if (refilledBefore) {
        refill({ "A", "B" });
    }
    const QByteArray file = TestBundle::readFile(setlistPath());
    QList<int> indexesBefore;
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        indexesBefore.append(menu(slot)->currentIndex());
        changes.emplace_back(new QSignalSpy(menu(slot), SIGNAL(currentIndexChanged(int))));
    }
    QVERIFY(indexesBefore.contains(-1));
    QVERIFY(std::any_of(indexesBefore.cbegin(), indexesBefore.cend(), [](int index) { return index >= 0; }));

    presetMenu->clear();
    presetMenu->addItems({ "A", "B", "C" });
    setlist->slotPopulateSetlistMenus(presetMenu.get());

    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        const QList<int> expected = indexesBefore.at(slot) >= 0 ? QList<int> { -1, 0 } : QList<int> { 0 };
        QCOMPARE(emittedIndexes(*changes.at(slot)), expected);
        QCOMPARE(itemsOf(menu(slot)), itemsOfTexts({ emptyText, "A", "B", "C" }, QVariant()));
        QVERIFY(!box(slot)->isChecked());
    }
    QVERIFY(!setlist->populatingMenus);
    QCOMPARE(writes->count(), 0);
    QCOMPARE(TestBundle::readFile(setlistPath()), file);
}

void TestMenuRefill::presetMenuItemsAndIndexChanges_data()
{
    QTest::addColumn<QStringList>("namesBefore");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first fill") << QStringList() << QStringList { "A", "B", "C" };
    QTest::newRow("a preset added") << QStringList { "A", "B" } << QStringList { "A", "B", "A" };
    QTest::newRow("the last preset removed") << QStringList { "A" } << QStringList();
    QTest::newRow("an empty name") << QStringList { "A" } << QStringList { "A", "" };
}

// Item i is working preset i with the data 0; the menu shows item 0 afterwards, recalls nothing
// while it is refilled and recalls once when a preset is chosen.
void TestMenuRefill::presetMenuItemsAndIndexChanges()
{
    QFETCH(QStringList, namesBefore);
    QFETCH(QStringList, names);
    PresetInterface store;
    PresetStoreKit::fill(store, namesBefore);
    QComboBox menu;
    store.slotPopulatePresetMenu(&menu);
    PresetStoreKit::fill(store, names);
    QSignalSpy changes(&menu, SIGNAL(currentIndexChanged(int)));
    QSignalSpy recalled(&store, &PresetInterface::signalRecallPreset);

    store.slotPopulatePresetMenu(&menu);

    QCOMPARE(itemsOf(&menu), itemsOfTexts(names, QVariant(0)));
    QList<int> expected;
    if (!namesBefore.isEmpty()) {
        expected.append(-1);
    }
    if (!names.isEmpty()) {
        expected.append(0);
    }
    QCOMPARE(emittedIndexes(changes), expected);
    QCOMPARE(recalled.count(), 0);
    if (names.count() > 1) {
        menu.setCurrentIndex(1);
        QCOMPARE(recalled.count(), 1);
        QCOMPARE(store.currentPresetIndex, 1);
    }
}

void TestMenuRefill::benchmarkImportRefills_data()
{
    QTest::addColumn<bool>("withMenus");
    QTest::addColumn<bool>("withSetlist");
    QTest::newRow("store alone, no refill") << false << false;
    QTest::newRow("preset menu") << true << false;
    QTest::newRow("preset menu and setlist menus") << true << true;
}

// Not a timed test: reports what the refills after each of 1000 imported presets cost, the
// store growing from 1 to 1000 presets as an import grows it.
void TestMenuRefill::benchmarkImportRefills()
{
    QFETCH(bool, withMenus);
    QFETCH(bool, withSetlist);
    QList<QVariantMap> presets;
    for (const QString &name : PresetStoreKit::numberedNames(PresetInterface::maxPresets)) {
        presets.append(PresetStoreKit::defaultPreset(name));
    }
    QWidget window;
    auto *windowPresetMenu = new QComboBox(&window);
    auto *windowSetlist = new Setlist(&window);
    PresetInterface store;
    PresetStoreKit::fill(store, {});
    if (withSetlist) {
        connect(&store, SIGNAL(signalPopulateSetlistMenus(QComboBox *)), windowSetlist,
            SLOT(slotPopulateSetlistMenus(QComboBox *)));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QBENCHMARK_ONCE
    {
        for (const QVariantMap &preset : qAsConst(presets)) {
            store.appendPreset(preset);
            if (withMenus) {
                store.slotPopulatePresetMenu(windowPresetMenu);
            }
        }
    }

    QCOMPARE(store.slotGetNumPresetsInJson(), PresetInterface::maxPresets);
    QCOMPARE(windowPresetMenu->count(), withMenus ? PresetInterface::maxPresets : 0);
    if (withSetlist) {
        QCOMPARE(windowSetlist->setlistMenus.at(63)->count(), PresetInterface::maxPresets + 1);
    }
}

QTEST_MAIN(TestMenuRefill)
#include "tst_menurefill.moc"
