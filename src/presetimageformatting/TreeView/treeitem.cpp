/*
 * Keeps a tree of QVariant values as TreeItem nodes, each owning a heap QVariant and its children,
 * with every walk done through explicit stacks or queues. Value items push their value to editors
 * through the sigValue signals and take edits through the slots. Each edit runs dirtyCheck, which
 * compares the value with backupData and reports a change up the parent chain to the nearest pad
 * or scene-list item, where sigPadDirty fires. backup and revert take or restore backups over a
 * subtree. data(QString) rebuilds nested maps and lists.
 */
#include "treeitem.h"

#include "devicerecords.h"

#include <QDebug>
#include <QVector>

// Shared by every item; emitSceneList clears both before identifying each scene.
QString TreeItem::ssSlotNum;
QString TreeItem::ssSlotName;

bool isIntegerValue(const QVariant &value)
{
    const int type = value.type();
    return type == QVariant::Int || type == QVariant::LongLong || type == QVariant::ULongLong;
}

int lowInt(const QVariant &value)
{
    // Through quint32 to keep the low 32 bits: 0x100000005 gives 5, and -1 stays -1.
    return static_cast<int>(static_cast<quint32>(value.toULongLong()));
}

namespace {

bool isNumber(const QVariant &value)
{
    return isIntegerValue(value) || value.type() == QVariant::Double;
}

// Numbers compare by value across their types; what is no number (an invalid backup) differs.
bool sameNumber(const QVariant &value, const QVariant &other)
{
    if (!isNumber(other)) {
        return false;
    }
    // If either side is a double, both compare as doubles, so 3 and 3.0 match; otherwise they
    // compare as 64-bit integers.
    if (value.type() == QVariant::Double || other.type() == QVariant::Double) {
        return value.toDouble() == other.toDouble();
    }
    return value.toLongLong() == other.toLongLong();
}

bool isString(const QVariant &value)
{
    return value.type() == QVariant::String;
}

// Visits the subtree in pre-order without recursion and returns the first item for which
// found() holds; the root itself only when includeRoot.
template <typename Found> TreeItem *findPreOrder(TreeItem *root, bool includeRoot, Found found)
{
    QVector<TreeItem *> stack;
    auto pushChildren = [&stack](TreeItem *item) {
        // Children are pushed last to first, so takeLast pops the first child first, giving
        // pre-order.
        for (int i = item->childItems.size() - 1; i >= 0; --i) {
            stack.append(item->childItems.at(i));
        }
    };
    if (includeRoot) {
        stack.append(root);
    } else {
        pushChildren(root);
    }
    while (!stack.isEmpty()) {
        TreeItem *item = stack.takeLast();
        if (found(item)) {
            return item;
        }
        pushChildren(item);
    }
    return nullptr;
}

template <typename Visit> void forEachPreOrder(TreeItem *root, Visit visit)
{
    // The visitor's false keeps the search going through the whole subtree.
    findPreOrder(root, true, [&visit](TreeItem *item) {
        visit(item);
        return false;
    });
}

// A child that starts a group: its text holds "::" and the first one does not end it.
QString groupPrefix(const TreeItem *item)
{
    if (!isString(*item->itemData)) {
        return QString();
    }
    const QString text = item->itemData->toString();
    const int separator = text.indexOf(QLatin1String("::"));
    // The prefix keeps the "::": "Amp::Gain" gives "Amp::", while "Amp::" alone gives nothing
    // because the separator ends it.
    if (separator < 0 || separator + 2 >= text.size()) {
        return QString();
    }
    return text.left(separator + 2);
}

} // namespace

// The item owns a heap copy of data; it does not add itself to parent's children, which the caller
// does with appendChild.
TreeItem::TreeItem(const QVariant &data, TreeItem *parent)
    : itemData(new QVariant(data))
    , parentItem(parent)
{
}

TreeItem::TreeItem(TreeItem *source, TreeItem *parent)
    : itemData(new QVariant(*source->itemData))
    , parentItem(parent)
{
    copyStateFrom(*source);
    // Each pending pair maps a source item to its copy. The copy's children are created, given the
    // source's state and queued in turn. The top copy is not appended to parent.
    QVector<QPair<const TreeItem *, TreeItem *>> pending = {{source, this}};
    while (!pending.isEmpty()) {
        const auto [from, to] = pending.takeLast();
        for (const TreeItem *child : from->childItems) {
            auto *copy = new TreeItem(*child->itemData, to);
            copy->copyStateFrom(*child);
            to->appendChild(copy);
            pending.append({child, copy});
        }
    }
}

TreeItem::~TreeItem()
{
    // Children are taken apart before they are deleted, in order, so no destructor recurses.
    QList<TreeItem *> pending = childItems;
    childItems.clear();
    while (!pending.isEmpty()) {
        TreeItem *item = pending.takeFirst();
        pending.append(item->childItems);
        item->childItems.clear();
        delete item;
    }
    delete itemData;
}

// Copies all state but the value, the parent and the children.
void TreeItem::copyStateFrom(const TreeItem &source)
{
    backupData = source.backupData;
    itemType = source.itemType;
    auxValue = source.auxValue;
    dirtyCount = source.dirtyCount;
    boundInt = source.boundInt;
    boundDouble = source.boundDouble;
    isDirty = source.isDirty;
}

void TreeItem::replaceValue(const QVariant &value)
{
    // The QVariant is re-created, so pointers taken to the old *itemData go stale.
    delete itemData;
    itemData = new QVariant(value);
}

void TreeItem::appendChild(TreeItem *child)
{
    childItems.append(child);
}

TreeItem *TreeItem::child(int row)
{
    // An out-of-range row gives null.
    return row >= 0 && row < childItems.size() ? childItems.at(row) : nullptr;
}

int TreeItem::childCount() const
{
    return childItems.size();
}

int TreeItem::columnCount() const
{
    return 1;
}

QVariant TreeItem::data(int) const
{
    return *itemData;
}

TreeItem *TreeItem::parent()
{
    return parentItem;
}

int TreeItem::row() const
{
    // indexOf scans the parent's list; an item without a parent reports row 0.
    return parentItem ? parentItem->childItems.indexOf(const_cast<TreeItem *>(this)) : 0;
}

TreeItem *TreeItem::child(QString name)
{
    // Searches the whole subtree in pre-order, this item included, not only direct children.
    return findPreOrder(this, true, [&name](TreeItem *item) {
        return isString(*item->itemData) && item->itemData->toString() == name;
    });
}

QList<TreeItem *> *TreeItem::childrenOf(QString name)
{
    // This item is skipped. The result is the found item's own child list, not a copy.
    TreeItem *found = findPreOrder(this, false, [&name](TreeItem *item) {
        return isString(*item->itemData) && item->itemData->toString() == name;
    });
    return found ? &found->childItems : nullptr;
}

std::unique_ptr<QString> TreeItem::childStringOf(QString name)
{
    TreeItem *named = child(name);
    if (!named || named->childCount() != 1) {
        return nullptr;
    }
    const TreeItem *only = named->childItems.first();
    if (only->childCount() != 0 || !isString(*only->itemData)) {
        return nullptr;
    }
    return std::make_unique<QString>(only->itemData->toString());
}

TreeItem *TreeItem::treeItemByType(int type)
{
    return findPreOrder(this, true, [type](TreeItem *item) { return item->itemType == type; });
}

TreeItem *TreeItem::treeItemByTypeString(int type, QString name)
{
    return findPreOrder(this, true, [type, &name](TreeItem *item) {
        // toString() gives numbers their text form, so a name can match a number item too.
        return item->itemType == type && item->itemData->toString() == name;
    });
}

TreeItem *TreeItem::treeItemByString(QString name)
{
    return findPreOrder(this, true, [&name](TreeItem *item) { return item->itemData->toString() == name; });
}

TreeItem *TreeItem::treeItemByStringChild(QString name)
{
    TreeItem *found = treeItemByString(name);
    // The first child of the first item in pre-order whose value reads as name.
    return found ? found->child(0) : nullptr;
}

QString TreeItem::toString(bool &isStringValue) const
{
    isStringValue = isString(*itemData);
    return isStringValue ? itemData->toString() : QString();
}

void TreeItem::ssEmitValue()
{
    // A scene-list item emits its whole list instead of a value; pads and identifying items stay
    // silent.
    if (itemType == SceneListItem) {
        emitSceneList();
        return;
    }
    if (itemType != ValueItem) {
        return;
    }
    const QVariant &value = *itemData;
    // An integer is written through boundInt, when set, as its low 32 bits before sigValueInt; a
    // double goes through boundDouble the same way.
    if (isIntegerValue(value)) {
        const int number = lowInt(value);
        if (boundInt) {
            *boundInt = number;
        }
        Q_EMIT sigValueInt(number);
    } else if (value.type() == QVariant::Double) {
        if (boundDouble) {
            *boundDouble = value.toDouble();
        }
        Q_EMIT sigValueDouble(value.toDouble());
    } else if (isString(value)) {
        Q_EMIT sigValueString(value.toString());
    } else if (value.type() != QVariant::List) {
        qDebug("unknown qvariant type[%d]", value.type());
    }
}

void TreeItem::emitSceneList()
{
    // Keyed by scene number, so entries come out sorted and a later scene with the same number
    // replaces an earlier one.
    QMap<int, QString> entries;
    for (TreeItem *scene : qAsConst(childItems)) {
        ssSlotNum.clear();
        ssSlotName.clear();
        QList<QVariant> identifying;
        scene->ssIdentify(identifying);
        const QStringList texts = toStringList(identifying);
        // A scene without identifying items has no number: it is left out.
        if (texts.isEmpty()) {
            continue;
        }
        // The first identifying value is the number: values 3 and "Intro" give number 3 and text
        // "3 Intro".
        const int number = texts.first().toInt();
        const QString text = texts.join(QLatin1Char(' '));
        qDebug("%d: %s", number, qPrintable(text));
        entries.insert(number, text);
    }
    Q_EMIT sigStringList(entries.values());
    Q_EMIT sigSceneListMap(entries);
}

void TreeItem::ssEmitValues()
{
    // Every item in pre-order, this one included; under a scene list, the value items still emit
    // their own values after the list.
    forEachPreOrder(this, [](TreeItem *item) { item->ssEmitValue(); });
}

void TreeItem::ssIdentify(QList<QVariant> &values)
{
    // Collected in pre-order, so the tree order of identifying items fixes the order of the texts.
    forEachPreOrder(this, [&values](TreeItem *item) {
        if (item->itemType == IdentifyingItem || item->itemType == IdentifyingItem2) {
            values.append(*item->itemData);
        }
    });
}

QStringList TreeItem::toStringList(QList<QVariant> values)
{
    QStringList texts;
    for (const QVariant &value : values) {
        switch (value.type()) {
        case QVariant::Int:
            texts.append(QString::number(value.toInt()));
            break;
        case QVariant::LongLong:
        case QVariant::ULongLong:
            texts.append(QString::number(static_cast<qlonglong>(value.toULongLong())));
            break;
        case QVariant::Double:
            // Doubles print with six decimals, so 1.5 gives "1.500000". Other types are skipped,
            // so the result can be shorter than values.
            texts.append(QString::asprintf("%f", value.toDouble()));
            break;
        case QVariant::String:
            texts.append(value.toString());
            break;
        default:
            break;
        }
    }
    return texts;
}

void TreeItem::dirtyCheck()
{
    const QVariant &value = *itemData;
    // A value that is neither number nor string always counts as changed.
    bool changed = true;
    if (isNumber(value)) {
        // A number never matches an invalid backup, so a number item without a backup is dirty
        // after any edit.
        changed = !sameNumber(value, backupData);
    } else if (isString(value)) {
        changed = value.toString() != backupData.toString();
    }
    // Only a change of isDirty reports upward, so repeated edits report once and each dirty report
    // is matched by at most one clean report.
    if (changed && !isDirty) {
        isDirty = 1;
        propagateDirty(0, 1);
    } else if (!changed && isDirty) {
        isDirty = 0;
        propagateDirty(0, 0);
    }
}

void TreeItem::dirty(int tag, int state)
{
    propagateDirty(tag, state);
}

void TreeItem::propagateDirty(int tag, int state)
{
    // Walks up from this item and stops at the first pad or scene-list item. A pad forwards every
    // report; a scene list counts them.
    for (TreeItem *item = this; item; item = item->parentItem) {
        if (item->itemType == PadItem) {
            Q_EMIT item->sigPadDirty(tag, state);
            return;
        }
        if (item->itemType == SceneListItem) {
            if (state != 0) {
                // The scene list turns dirty with its first dirty report and clean when the count
                // returns to 0: two dirty items then one cleaned leave it dirty.
                if (item->dirtyCount++ == 0) {
                    Q_EMIT item->sigPadDirty(tag, 1);
                }
            } else if (item->dirtyCount > 0 && --item->dirtyCount == 0) {
                // The count never goes below 0: a clean report without a dirty one changes nothing.
                Q_EMIT item->sigPadDirty(tag, 0);
            }
            return;
        }
    }
}

void TreeItem::backup()
{
    forEachPreOrder(this, [](TreeItem *item) {
        // The current value becomes the backup, so a dirty number or string item reports clean
        // when it re-checks.
        item->backupData = *item->itemData;
        if (item->isDirty) {
            item->dirtyCheck();
        }
    });
}

void TreeItem::revert()
{
    forEachPreOrder(this, [](TreeItem *item) {
        if (item->isDirty) {
            // Only dirty items are restored; ssEmitValues then pushes the restored value, and its
            // subtree's, to the editors.
            item->replaceValue(item->backupData);
            item->dirtyCheck();
            item->ssEmitValues();
        }
    });
}

void TreeItem::splitSharedPrefixChildren()
{
    QVector<TreeItem *> pending = {this};
    while (!pending.isEmpty()) {
        TreeItem *item = pending.takeLast();
        for (int j = 0; j < item->childItems.size(); ++j) {
            // For a child like "Amp::Gain", a new "Amp::" item takes its position, and every later
            // string sibling with that prefix moves under it with the prefix cut. "Amp::Gain",
            // "Amp::Tone", "Mix" become "Amp::" holding "Gain" and "Tone", then "Mix".
            const QString prefix = groupPrefix(item->childItems.at(j));
            // groupPrefix gives nothing for the new "Amp::" item, so the loop moves past it
            // without regrouping.
            if (!prefix.isEmpty()) {
                auto *group = new TreeItem(QVariant(prefix), item);
                item->childItems.insert(j, group);
                for (int k = j + 1; k < item->childItems.size();) {
                    TreeItem *sibling = item->childItems.at(k);
                    const QVariant &value = *sibling->itemData;
                    if (isString(value) && value.toString().startsWith(prefix)) {
                        sibling->replaceValue(value.toString().mid(prefix.size()));
                        sibling->parentItem = group;
                        group->childItems.append(sibling);
                        item->childItems.removeAt(k);
                    } else {
                        ++k;
                    }
                }
            }
            // The group is processed later in turn, so moved children such as "Gain::Low" can
            // group again.
            pending.append(item->childItems.at(j));
        }
    }
}

QVariant TreeItem::data(QString) const
{
    struct Frame {
        const TreeItem *item;
        int next;
        QVariantList list;
        QVariantMap map;
    };
    // Each frame collects its leaf children's values in list and its named children's results in
    // map. A frame with leaves yields the list, with the map appended as one element when both
    // exist; otherwise it yields the map.
    QVector<Frame> stack = {{this, 0, {}, {}}};
    for (;;) {
        Frame &frame = stack.last();
        if (frame.next < frame.item->childItems.size()) {
            const TreeItem *child = frame.item->childItems.at(frame.next++);
            if (child->childItems.isEmpty()) {
                frame.list.append(*child->itemData);
            } else if (!isString(*child->itemData)) {
                qDebug("TreeItem::data() error: key not string [%s]", qPrintable(child->showData(QString())));
            } else {
                stack.append({child, 0, {}, {}});
            }
            continue;
        }
        QVariant value;
        if (frame.list.isEmpty()) {
            value = frame.map;
        } else {
            if (!frame.map.isEmpty()) {
                frame.list.append(frame.map);
            }
            value = frame.list;
        }
        // The finished value goes into the parent frame's map under this item's text, with a later
        // same key replacing an earlier one. "Gain" holding 3 gives {"Gain": [3]}. The first frame
        // returns its value, and its own name is not used.
        const QString key = frame.item->itemData->toString();
        stack.removeLast();
        if (stack.isEmpty()) {
            return value;
        }
        stack.last().map.insert(key, value);
    }
}

QString TreeItem::showData(QString label) const
{
    return showData(*itemData, label);
}

QString TreeItem::showData(QVariant value, QString label) const
{
    // Label and QVariant type id come first: label "x" with int 5 gives "x[2]:5".
    const QString tagged = QString::asprintf("%s[%d]", qPrintable(label), value.type());
    switch (value.type()) {
    case QVariant::Map:
        return tagged + QStringLiteral(":Map");
    case QVariant::Int:
        return tagged + QString::asprintf(":%d", value.toInt());
    case QVariant::LongLong:
    case QVariant::ULongLong:
        return tagged + QStringLiteral(":") + QString::number(static_cast<qlonglong>(value.toULongLong()));
    case QVariant::Double:
        // Doubles print through toFloat with six decimals.
        return tagged + QString::asprintf(":%f", double(value.toFloat()));
    case QVariant::String:
        return tagged + QStringLiteral(":") + value.toString();
    case QVariant::List:
        // A list is logged, and the result is empty.
        qDebug("%s:List", qPrintable(tagged));
        return QString();
    default:
        return tagged + QString::asprintf(":unknown type[%d]", value.type());
    }
}

void TreeItem::ssConnect()
{
}

void TreeItem::slotToggle()
{
    const QVariant &value = *itemData;
    if (isIntegerValue(value)) {
        // 0 becomes 1 and any other integer becomes 0, converted back to the stored integer type.
        QVariant toggled = value.toLongLong() == 0 ? 1 : 0;
        toggled.convert(value.userType());
        replaceValue(toggled);
        Q_EMIT sigValueInt(lowInt(toggled));
    } else if (value.type() == QVariant::Double) {
        replaceValue(value.toDouble() == 0.0 ? 1.0 : 0.0);
        Q_EMIT sigValueDouble(itemData->toDouble());
    } else {
        // Strings and lists are left unchanged and skip the dirty check.
        if (!isString(value) && value.type() != QVariant::List) {
            qDebug("slotToggle: unknown qvariant type[%d]", value.type());
        }
        return;
    }
    dirtyCheck();
}

void TreeItem::slotSetText(QString text)
{
    // Only a string item takes text; the new text is emitted before the dirty check.
    if (!isString(*itemData)) {
        qDebug("slotSetText: unknown qvariant type[%d]", itemData->type());
        return;
    }
    *itemData = text;
    Q_EMIT sigValueString(text);
    dirtyCheck();
}

void TreeItem::slotSetInt(int newVal)
{
    // An integer item is stored as Int whatever its former integer type; sameNumber still matches
    // it against a 64-bit backup by value.
    if (isIntegerValue(*itemData)) {
        *itemData = newVal;
        Q_EMIT sigValueInt(newVal);
    } else if (itemData->type() == QVariant::Double) {
        *itemData = double(newVal);
        Q_EMIT sigValueDouble(double(newVal));
    } else {
        qDebug("slotSetInt: unknown qvariant type[%d]", itemData->type());
        return;
    }
    dirtyCheck();
}

void TreeItem::slotSetDouble(double newVal)
{
    qDebug("TreeItem::slotSetDouble: %f", newVal);
    const int type = itemData->type();
    // Int and ULongLong items store the double itself, so their type becomes Double; sigValueInt
    // gets truncatedInt of it.
    if (type == QVariant::Int || type == QVariant::ULongLong) {
        *itemData = newVal;
        Q_EMIT sigValueInt(truncatedInt(newVal));
    } else if (type == QVariant::Double) {
        *itemData = newVal;
        Q_EMIT sigValueDouble(newVal);
    } else {
        qDebug("slotSetDouble: unknown qvariant type[%d]", type);
        return;
    }
    dirtyCheck();
}
