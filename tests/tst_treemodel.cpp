/*
 * Tests how TreeModel and TreeItem turn a nested QVariant (maps whose keys hold lists, as parsed
 * JSON gives) into a tree of items and back. They also cover splitting "::" key paths into nested
 * groups, lookups by text and type, deep copies, the setter slots and their signals, dirty
 * tracking, and backup and revert. Models made by testedModel carry a QAbstractItemModelTester
 * that fails the running test on any breach of the item-model contract. Other trees are built by
 * hand with addChild, which sets value, parent, type and child list together, so single behaviours
 * can be tested without a model.
 */
#include "treeitem.h"
#include "treemodel.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QVariant fromJson(const char *json)
{
    // QJsonDocument stores object keys in sorted order, so the rows of a converted map follow key
    // order, not the order written.
    return QJsonDocument::fromJson(json).toVariant();
}

// The texts of an item's children, in order.
QStringList childTexts(TreeItem *item)
{
    QStringList texts;
    for (TreeItem *child : qAsConst(item->childItems)) {
        texts.append(child->data(0).toString());
    }
    return texts;
}

// The type defaults to a plain value item; tests pass another type where a search or dirty report
// depends on it.
TreeItem *addChild(TreeItem *parent, const QVariant &value, int type = TreeItem::ValueItem)
{
    auto *child = new TreeItem(value, parent);
    child->itemType = type;
    parent->appendChild(child);
    return child;
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

    static std::unique_ptr<TreeModel> testedModel(const QVariant &data)
    {
        auto model = std::make_unique<TreeModel>(data);
        // The tester is parented to the model, so it is deleted with it and checks every model
        // change for the test's duration.
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
        return model;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // sceneListTexts records sigSceneListMap with QSignalSpy, which needs QMap<int, QString>
        // registered as a metatype.
        qRegisterMetaType<QMap<int, QString>>();
    }

    void emptyMapHasOnlyTheRoot()
    {
        auto model = testedModel(QVariantMap());
        // An empty map gives no rows but still one column; the header is the same one-entry list
        // for any section, and only horizontal display data has one.
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->columnCount(), 1);
        const QVariant header = QVariantList {QStringLiteral("root1")};
        QCOMPARE(model->headerData(0, Qt::Horizontal), header);
        QCOMPARE(model->headerData(5, Qt::Horizontal), header);
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void rowsAndDataOfANestedMap()
    {
        // JSON sorting puts "a" at row 0 although it is written second.
        auto model = testedModel(fromJson(R"({"b": [1], "a": {"x": [2.5]}})"));
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex a = model->index(0, 0);
        const QModelIndex b = model->index(1, 0);
        QCOMPARE(a.data().toString(), QStringLiteral("a"));
        QCOMPARE(b.data().toString(), QStringLiteral("b"));
        QCOMPARE(model->rowCount(a), 1);
        const QModelIndex x = model->index(0, 0, a);
        QCOMPARE(x.data().toString(), QStringLiteral("x"));
        // A key's list holds its values as child items, so 2.5 is a child of "x".
        QCOMPARE(model->index(0, 0, x).data().toDouble(), 2.5);
        QCOMPARE(model->index(0, 0, b).data().toInt(), 1);
        QCOMPARE(model->parent(x), a);
        QCOMPARE(model->parent(a), QModelIndex());
        QVERIFY(!model->index(2, 0).isValid());
        QVERIFY(!model->index(0, 1).isValid());
        QCOMPARE(model->rowCount(model->index(0, 0).sibling(0, 0)), 1);
        // Items are enabled and selectable but not editable, and EditRole yields nothing.
        QCOMPARE(model->flags(a), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
        QVERIFY(!model->data(a, Qt::EditRole).isValid());
    }

    void valueBackFromTheTree_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("expected");
        const QVariant nested = fromJson(R"({"b": [1], "a": {"x": [2.5]}})");
        // Each of these rows must round-trip: model->data() rebuilds from the tree exactly the
        // variant the model was built from.
        QTest::newRow("nested map") << nested << nested;
        const QVariant list = fromJson(R"([1, "two", 3.5])");
        QTest::newRow("list of plain values") << list << list;
        const QVariant preset = fromJson(R"({"Destinations::": {"CC1_Modline::": {"Gain": [1.5], "Source_A": ["+Tilt"]},
                                                                "CtlNum1": [20]},
                                             "Foot_Mode": ["Single Key"], "Key_1::": {"Note_1": [60]}})");
        QTest::newRow("version 1.0 preset shape") << preset << preset;
        // A key with an empty list has no children, so it reads back as a plain value; that turns
        // the level into a list holding "k" and then the keyed remainder as a map.
        QTest::newRow("a key with an empty list becomes a list element")
            << fromJson(R"({"k": [], "v": [1]})")
            << QVariant(QVariantList {QStringLiteral("k"), QVariantMap {{"v", QVariantList {1}}}});
    }
    void valueBackFromTheTree()
    {
        QFETCH(QVariant, data);
        QFETCH(QVariant, expected);
        auto model = testedModel(data);
        QCOMPARE(model->data(), expected);
    }

    void valueSkipsChildrenWithoutTextKeys()
    {
        TreeItem root(QVariant(), nullptr);
        // Item 7 has a child, so it would be read as a key, but keys must be text; the reader logs
        // it in showData form and keeps only "leaf".
        TreeItem *number = addChild(&root, 7);
        addChild(number, 1);
        addChild(&root, QStringLiteral("leaf"));
        QTest::ignoreMessage(QtDebugMsg, "TreeItem::data() error: key not string [[2]:7]");
        QCOMPARE(root.data(QString()), QVariant(QVariantList {QStringLiteral("leaf")}));
    }

    void prefixGrouping_data()
    {
        QTest::addColumn<QVariantList>("siblings");
        QTest::addColumn<QString>("expected");
        // Names with the same text before "::" become children of one item named by that prefix
        // plus "::". The group takes the place of its first member, so other siblings follow it.
        QTest::newRow("shared prefix") << QVariantList {"Key_1::Note_1", "Key_1::Note_2", "Foot_Mode"}
                                       << "Key_1::(Note_1 Note_2) Foot_Mode";
        QTest::newRow("other children stay in place") << QVariantList {"A::x", 5, "A::y"} << "A::(x y) 5";
        QTest::newRow("a lone name ending in ::") << QVariantList {"A::"} << "A::";
        // A lone "A::" after the group is taken into it as a child with empty text, hence the
        // trailing space.
        QTest::newRow("taken in by an earlier group") << QVariantList {"A::b", "A::"} << "A::(b )";
        QTest::newRow("case-sensitive") << QVariantList {"A::x", "a::y"} << "A::(x) a::(y)";
        QTest::newRow("nested paths") << QVariantList {"A::B::c", "A::B::d", "A::e"} << "A::(B::(c d) e)";
    }
    void prefixGrouping()
    {
        QFETCH(QVariantList, siblings);
        QFETCH(QString, expected);
        auto model = testedModel(siblings);
        // Grouping works in place on the model's root.
        model->splitSharedPrefixChildren();
        // Writes the tree as "text(children)" so one string shows its whole shape.
        bool parentsRight = true;
        std::function<QString(TreeItem *)> shape = [&](TreeItem *item) -> QString {
            QStringList parts;
            for (TreeItem *child : qAsConst(item->childItems)) {
                parts.append(child->data(0).toString()
                             + (child->childCount() ? QStringLiteral("(%1)").arg(shape(child)) : QString()));
                // Each regrouped child must point back to the item that now holds it.
                parentsRight = parentsRight && child->parent() == item;
            }
            return parts.join(QLatin1Char(' '));
        };
        QCOMPARE(shape(model->root()), expected);
        QVERIFY(parentsRight);
    }

    // A key path of many parts groups into as many nested levels.
    void longKeyPathsNest()
    {
        QStringList parts;
        for (int i = 0; i < 2000; ++i) {
            // One 2000-part path becomes a chain of groups "p0::" to "p1998::" with "p1999" as the
            // leaf.
            parts.append(QStringLiteral("p%1").arg(i));
        }
        auto model = testedModel(QVariantList {parts.join(QStringLiteral("::"))});
        model->splitSharedPrefixChildren();
        int depth = 0;
        // Counting parents from the leaf up to the root gives one level per part.
        for (TreeItem *item = model->root()->treeItemByString(QStringLiteral("p1999")); item != model->root();
             item = item->parent()) {
            ++depth;
        }
        QCOMPARE(depth, 2000);
        QCOMPARE(model->root()->child(0)->data(0).toString(), QStringLiteral("p0::"));
    }

    // Walks over a very deep tree (grouping, searching, copying, backing up, reverting,
    // deleting) must not exhaust the stack.
    void veryDeepTreesAreSafe()
    {
        auto model = std::make_unique<TreeModel>(QVariantMap());
        TreeItem *item = model->root();
        // 100000 nested plain items with a "::" path at the bottom; each step below must reach the
        // last level.
        for (int depth = 0; depth < 100000; ++depth) {
            item = addChild(item, QStringLiteral("level"));
        }
        addChild(item, QStringLiteral("a::b"));
        // Only the bottom "a::b" is split, into "a::" holding "b".
        model->splitSharedPrefixChildren();
        TreeItem *deepest = model->root()->treeItemByString(QStringLiteral("b"));
        QVERIFY(deepest);
        QCOMPARE(deepest->parent()->data(0).toString(), QStringLiteral("a::"));
        // Constructing from a pointer makes a deep copy, which must walk the full depth as well.
        TreeItem copy(model->root(), nullptr);
        QVERIFY(copy.treeItemByString(QStringLiteral("b")));
        // A change made after backup must be undone by revert even at the deepest level.
        model->backup();
        deepest->slotSetText(QStringLiteral("c"));
        model->revert();
        QCOMPARE(deepest->data(0).toString(), QStringLiteral("b"));
        // Destroying the model inside the test deletes the whole chain, the last deep walk.
        model.reset();
    }

    void lookups()
    {
        auto model = testedModel(fromJson(R"({"Voice::": {"Name": ["Lead"], "Pair": [1, 2], "Bank": [3]}})"));
        TreeItem *root = model->root();
        // nullptr searches from the root; the match is case-sensitive, so "voice::" finds nothing.
        QCOMPARE(model->child(nullptr, QStringLiteral("Voice::"))->childCount(), 3);
        QVERIFY(!model->child(nullptr, QStringLiteral("voice::")));
        QCOMPARE(childTexts(root->child(QStringLiteral("Voice::"))), QStringList({"Bank", "Name", "Pair"}));
        // childrenOf returns the list of value items under the key, two for "Pair".
        QList<TreeItem *> *children = model->childrenOf(nullptr, QStringLiteral("Pair"));
        QVERIFY(children);
        QCOMPARE(children->size(), 2);
        // The search runs below the given item, so "Voice::" does not find its own name.
        QVERIFY(!root->child(0)->childrenOf(QStringLiteral("Voice::")));
        // A text answer comes only from a key with a single text child: "Pair" has two children
        // and "Bank" a number.
        QCOMPARE(*model->childStringOf(nullptr, QStringLiteral("Name")), QStringLiteral("Lead"));
        QVERIFY(!model->childStringOf(nullptr, QStringLiteral("Pair")));
        QVERIFY(!model->childStringOf(nullptr, QStringLiteral("Bank")));
        QVERIFY(!model->childStringOf(nullptr, QStringLiteral("Voice::")));
        // Matching is on text form, so "3" finds the number 3.
        QCOMPARE(root->treeItemByString(QStringLiteral("3"))->data(0).toLongLong(), 3);
        // treeItemByStringChild returns the matched item's first child; "Lead" has none.
        QCOMPARE(root->treeItemByStringChild(QStringLiteral("Name"))->data(0).toString(), QStringLiteral("Lead"));
        QVERIFY(!root->treeItemByStringChild(QStringLiteral("Lead")));
        TreeItem *bank = root->treeItemByString(QStringLiteral("Bank"));
        // Only after its type is set do the type searches find "Bank".
        bank->itemType = TreeItem::IdentifyingItem;
        QCOMPARE(model->treeItemByType(TreeItem::IdentifyingItem), bank);
        QCOMPARE(model->treeItemByTypeString(TreeItem::IdentifyingItem, QStringLiteral("Bank")), bank);
        QVERIFY(!model->treeItemByTypeString(TreeItem::ValueItem, QStringLiteral("Bank2")));
        bool isString = false;
        // isString reports whether the value is text; for a number the result is empty and the
        // flag false.
        QCOMPARE(bank->toString(isString), QStringLiteral("Bank"));
        QVERIFY(isString);
        QCOMPARE(bank->child(0)->toString(isString), QString());
        QVERIFY(!isString);
        // Indices outside the child list give nullptr in both directions.
        QVERIFY(!bank->child(1));
        QVERIFY(!bank->child(-1));
        QCOMPARE(bank->row(), 0);
    }

    // The copy takes item type, dirtyCount, values, backup data and dirty flags, and builds new
    // children parented to the copy.
    void deepCopyTakesValuesStateAndChildren()
    {
        TreeItem root(QStringLiteral("scenes"), nullptr);
        root.itemType = TreeItem::SceneListItem;
        root.dirtyCount = 2;
        TreeItem *child = addChild(&root, 4, TreeItem::IdentifyingItem);
        addChild(child, QStringLiteral("grandchild"));
        // Backup followed by a change leaves the child dirty, with 4 as its backup value.
        child->backup();
        child->slotSetInt(5);
        TreeItem copy(&root, nullptr);
        QCOMPARE(copy.itemType, int(TreeItem::SceneListItem));
        QCOMPARE(copy.dirtyCount, root.dirtyCount);
        QCOMPARE(copy.childCount(), 1);
        TreeItem *copiedChild = copy.child(0);
        QVERIFY(copiedChild != child);
        QCOMPARE(copiedChild->parent(), &copy);
        QCOMPARE(copiedChild->data(0), QVariant(5));
        QCOMPARE(copiedChild->backupData, QVariant(4));
        QCOMPARE(copiedChild->isDirty, 1);
        QCOMPARE(copiedChild->child(0)->data(0).toString(), QStringLiteral("grandchild"));
    }

    void setterSlots_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QVariant>("emitted");
        // slotToggle maps a non-zero number to 0 and 0 to 1, keeping the number type; text is left
        // alone and nothing is emitted.
        QTest::newRow("toggle int 7") << QVariant(7) << "toggle" << QVariant() << QVariant(0) << "int" << QVariant(0);
        QTest::newRow("toggle int 0") << QVariant(0) << "toggle" << QVariant() << QVariant(1) << "int" << QVariant(1);
        // A qlonglong keeps its 64-bit type in storage but is emitted through the int signal.
        QTest::newRow("toggle keeps 64-bit type")
            << QVariant(qlonglong(0)) << "toggle" << QVariant() << QVariant(qlonglong(1)) << "int" << QVariant(1);
        QTest::newRow("toggle double") << QVariant(2.5) << "toggle" << QVariant() << QVariant(0.0) << "double"
                                       << QVariant(0.0);
        QTest::newRow("toggle text") << QVariant("on") << "toggle" << QVariant() << QVariant("on") << "" << QVariant();
        QTest::newRow("set text") << QVariant("a") << "text" << QVariant("b") << QVariant("b") << "string"
                                  << QVariant("b");
        // slotSetText changes only text values; on a number it does nothing and emits nothing.
        QTest::newRow("set text on a number")
            << QVariant(1) << "text" << QVariant("b") << QVariant(1) << "" << QVariant();
        QTest::newRow("set int") << QVariant(qlonglong(1)) << "int" << QVariant(9) << QVariant(9) << "int"
                                 << QVariant(9);
        // slotSetInt on a double stores 9.0 as a double and emits through the double signal.
        QTest::newRow("set int on a double")
            << QVariant(1.5) << "int" << QVariant(9) << QVariant(9.0) << "double" << QVariant(9.0);
        QTest::newRow("set int on text") << QVariant("x") << "int" << QVariant(9) << QVariant("x") << "" << QVariant();
        // slotSetDouble on an int truncates 2.7 to 2, both stored and emitted.
        QTest::newRow("set double on an int")
            << QVariant(1) << "double" << QVariant(2.7) << QVariant(2.7) << "int" << QVariant(2);
        QTest::newRow("set double on a double")
            << QVariant(1.0) << "double" << QVariant(-2.7) << QVariant(-2.7) << "double" << QVariant(-2.7);
        // A 64-bit int is left unchanged by slotSetDouble, with no signal.
        QTest::newRow("set double on a 64-bit int")
            << QVariant(qlonglong(1)) << "double" << QVariant(2.7) << QVariant(qlonglong(1)) << "" << QVariant();
    }
    void setterSlots()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, slot);
        QFETCH(QVariant, argument);
        QFETCH(QVariant, stored);
        QFETCH(QString, signal);
        QFETCH(QVariant, emitted);
        TreeItem item(value, nullptr);
        QSignalSpy ints(&item, &TreeItem::sigValueInt);
        QSignalSpy doubles(&item, &TreeItem::sigValueDouble);
        QSignalSpy strings(&item, &TreeItem::sigValueString);
        if (slot == "toggle") {
            item.slotToggle();
        } else if (slot == "text") {
            item.slotSetText(argument.toString());
        } else if (slot == "int") {
            item.slotSetInt(argument.toInt());
        } else {
            item.slotSetDouble(argument.toDouble());
        }
        QCOMPARE(item.data(0), stored);
        // The type is compared as well, because QVariant(9) and QVariant(9.0) compare equal.
        QCOMPARE(item.data(0).type(), stored.type());
        QCOMPARE(ints.count(), signal == "int" ? 1 : 0);
        QCOMPARE(doubles.count(), signal == "double" ? 1 : 0);
        QCOMPARE(strings.count(), signal == "string" ? 1 : 0);
        if (!signal.isEmpty()) {
            QSignalSpy &spy = signal == "int" ? ints : signal == "double" ? doubles : strings;
            QCOMPARE(spy.at(0).at(0), emitted);
        }
    }

    void dirtyStateReachesTheSceneList()
    {
        TreeItem sceneList(QStringLiteral("scenes"), nullptr);
        sceneList.itemType = TreeItem::SceneListItem;
        TreeItem *scene = addChild(&sceneList, QStringLiteral("Lead"));
        TreeItem *first = addChild(scene, 1);
        TreeItem *second = addChild(scene, 2);
        sceneList.backup();
        QSignalSpy dirty(&sceneList, &TreeItem::sigPadDirty);

        // The first change under the scene list emits (0, 1) once; the second only raises
        // dirtyCount to 2.
        first->slotSetInt(10);
        second->slotSetInt(20);
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(dirty.at(0), QVariantList({0, 1}));
        QCOMPARE(sceneList.dirtyCount, 2);
        // Restoring one value lowers the count silently; the (0, 0) report comes only when the
        // last one returns to its backup.
        first->slotSetInt(1);
        QCOMPARE(dirty.count(), 1);
        second->slotSetInt(2);
        QCOMPARE(dirty.count(), 2);
        QCOMPARE(dirty.at(1), QVariantList({0, 0}));
        QCOMPARE(sceneList.dirtyCount, 0);

        // A clean report with nothing dirty leaves the count at 0.
        first->dirty(3, 0);
        QCOMPARE(sceneList.dirtyCount, 0);
        QCOMPARE(dirty.count(), 2);
        // A dirty report reaches the scene list's signal with its arguments as given.
        first->dirty(3, 1);
        QCOMPARE(dirty.at(2), QVariantList({3, 1}));
    }

    void dirtyStateStopsAtAPad()
    {
        TreeItem sceneList(QStringLiteral("scenes"), nullptr);
        sceneList.itemType = TreeItem::SceneListItem;
        TreeItem *pad = addChild(&sceneList, QStringLiteral("pad"), TreeItem::PadItem);
        TreeItem *value = addChild(pad, 1.5);
        sceneList.backup();
        QSignalSpy padDirty(pad, &TreeItem::sigPadDirty);
        QSignalSpy listDirty(&sceneList, &TreeItem::sigPadDirty);
        // A pad item emits the dirty reports of its own subtree, and the scene list above it gets
        // none.
        value->slotSetDouble(2.5);
        value->slotSetDouble(1.5);
        QCOMPARE(padDirty.count(), 2);
        QCOMPARE(padDirty.at(0), QVariantList({0, 1}));
        QCOMPARE(padDirty.at(1), QVariantList({0, 0}));
        QCOMPARE(listDirty.count(), 0);
    }

    void revertRestoresAndEmits()
    {
        TreeItem section(QStringLiteral("Voice"), nullptr);
        TreeItem *channel = addChild(&section, 3);
        section.backup();
        channel->slotSetInt(9);
        QSignalSpy ints(channel, &TreeItem::sigValueInt);
        auto model = std::make_unique<TreeModel>(QVariantMap());
        // Revert restores the backup value, clears isDirty and emits the restored value once.
        section.revert();
        QCOMPARE(channel->data(0), QVariant(3));
        QCOMPARE(channel->isDirty, 0);
        QCOMPARE(ints.count(), 1);
        QCOMPARE(ints.at(0).at(0), QVariant(3));

        // A dirty section re-emits its whole subtree, and its dirty child then emits again.
        section.slotSetText(QStringLiteral("Voice B"));
        channel->slotSetInt(9);
        ints.clear();
        section.revert();
        QCOMPARE(section.data(0).toString(), QStringLiteral("Voice"));
        QCOMPARE(ints.count(), 2);
    }

    void valueEmissionWritesBoundTargets()
    {
        int boundInt = 0;
        double boundDouble = 0;
        TreeItem root(QStringLiteral("root"), nullptr);
        // 0x100000005 does not fit an int; the bound int receives 5, the low 32 bits.
        TreeItem *integer = addChild(&root, qulonglong(0x100000005ULL));
        integer->boundInt = &boundInt;
        TreeItem *real = addChild(&root, 0.75);
        real->boundDouble = &boundDouble;
        addChild(&root, QVariantList {1});
        QSignalSpy ints(integer, &TreeItem::sigValueInt);
        QSignalSpy strings(&root, &TreeItem::sigValueString);
        // ssEmitValues walks the subtree, writing each bound target, and the root emits its own
        // text once.
        root.ssEmitValues();
        QCOMPARE(boundInt, 5);
        QCOMPARE(boundDouble, 0.75);
        QCOMPARE(ints.count(), 1);
        QCOMPARE(strings.count(), 1);
    }

    void sceneListTexts()
    {
        TreeItem sceneList(QStringLiteral("scenes"), nullptr);
        sceneList.itemType = TreeItem::SceneListItem;
        TreeItem *lead = addChild(&sceneList, QStringLiteral("scene"));
        // A scene's number comes from an IdentifyingItem child and its name from an
        // IdentifyingItem2, which may sit one level lower, as under "name".
        addChild(lead, 3, TreeItem::IdentifyingItem);
        TreeItem *name = addChild(lead, QStringLiteral("name"));
        addChild(name, QStringLiteral("Lead"), TreeItem::IdentifyingItem2);
        TreeItem *pad = addChild(&sceneList, QStringLiteral("scene"));
        addChild(pad, qlonglong(1), TreeItem::IdentifyingItem);
        addChild(pad, QStringLiteral("Pad"), TreeItem::IdentifyingItem2);
        // Without identifying items a scene has no number and is left out.
        addChild(&sceneList, QStringLiteral("unnamed"));

        // Numbers and text are turned into strings and doubles printed with six decimals; the bool
        // adds nothing.
        QCOMPARE(sceneList.toStringList({3, QStringLiteral("Lead"), 0.5, true}),
                 QStringList({"3", "Lead", "0.500000"}));
        QSignalSpy list(&sceneList, &TreeItem::sigStringList);
        QSignalSpy map(&sceneList, &TreeItem::sigSceneListMap);
        // One emission gives the "number name" entries sorted by number, both as a list and as a
        // map keyed by number.
        sceneList.ssEmitValue();
        QCOMPARE(list.count(), 1);
        QCOMPARE(list.at(0).at(0).value<QList<QString>>(), QList<QString>({"1 Pad", "3 Lead"}));
        const auto entries = map.at(0).at(0).value<QMap<int, QString>>();
        QCOMPARE(entries, (QMap<int, QString> {{1, "1 Pad"}, {3, "3 Lead"}}));
        // The static slot buffers are left empty after the emission.
        QVERIFY(TreeItem::ssSlotNum.isEmpty());
        QVERIFY(TreeItem::ssSlotName.isEmpty());
    }

    void debugTexts()
    {
        TreeItem item(QVariant(), nullptr);
        // showData writes label[type id]:value; maps print as "Map" and unhandled types, such as
        // bool, as "unknown type".
        QCOMPARE(item.showData(QVariant(7), QStringLiteral("n")), QStringLiteral("n[2]:7"));
        QCOMPARE(item.showData(QVariant(qlonglong(-8)), QStringLiteral("n")), QStringLiteral("n[4]:-8"));
        QCOMPARE(item.showData(QVariant(0.1), QStringLiteral("d")), QStringLiteral("d[6]:0.100000"));
        QCOMPARE(item.showData(QVariant("t"), QStringLiteral("s")), QStringLiteral("s[10]:t"));
        QCOMPARE(item.showData(QVariant(QVariantMap()), QStringLiteral("m")), QStringLiteral("m[8]:Map"));
        QCOMPARE(item.showData(QVariant(true), QStringLiteral("b")), QStringLiteral("b[1]:unknown type[1]"));
        // For a list the text goes to the debug log and the return value is empty.
        QTest::ignoreMessage(QtDebugMsg, "l[9]:List");
        QCOMPARE(item.showData(QVariant(QVariantList()), QStringLiteral("l")), QString());
    }
};

QTEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
