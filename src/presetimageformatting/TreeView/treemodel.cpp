/*
 * Exposes a TreeItem tree to Qt views as a one-column QAbstractItemModel built from nested
 * QVariant maps and lists. Each model index carries its TreeItem as its internal pointer, and an
 * invalid index stands for the root. The remaining methods forward backup, revert, value emission,
 * grouping and lookups to the root item.
 */
#include "treemodel.h"

#include "treeitem.h"

#include <QDebug>

TreeModel::TreeModel(const QVariant &data, QObject *parent)
    : QAbstractItemModel(parent)
    , rootItem(new TreeItem(QVariantList {QStringLiteral("root1")}, nullptr))
{
    QString label = QStringLiteral("root");
    setupModelData(data, rootItem, label, QString());
}

TreeModel::~TreeModel()
{
    delete rootItem;
}

void TreeModel::setupModelData(const QVariant &data, TreeItem *parent, QString &label, QString indent)
{
    // Lists flatten into the same parent, each map key becomes an item holding its value's items,
    // and anything else becomes a leaf. {"a": [1, 2]} gives item "a" with leaves 1 and 2, and keys
    // come in QVariantMap's sorted order.
    if (data.type() == QVariant::List) {
        for (const QVariant &element : data.toList()) {
            setupModelData(element, parent, label, indent);
        }
    } else if (data.type() == QVariant::Map) {
        const QVariantMap map = data.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            auto *keyItem = new TreeItem(it.key(), parent);
            parent->appendChild(keyItem);
            QString keyLabel = it.key();
            setupModelData(it.value(), keyItem, keyLabel, indent);
        }
    } else {
        parent->appendChild(new TreeItem(data, parent));
    }
}

TreeItem *TreeModel::itemAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<TreeItem *>(index.internalPointer()) : rootItem;
}

TreeItem *TreeModel::itemOrRoot(TreeItem *item) const
{
    // Null selects the root, so lookups without an item search the whole tree.
    return item ? item : rootItem;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent)) {
        return QModelIndex();
    }
    TreeItem *child = itemAt(parent)->child(row);
    // A row that child() rejects gives an invalid index.
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return QModelIndex();
    }
    TreeItem *parentItem = itemAt(index)->parent();
    // Items directly under the root get an invalid parent, as Qt expects for top-level rows.
    if (!parentItem || parentItem == rootItem) {
        return QModelIndex();
    }
    return createIndex(parentItem->row(), 0, parentItem);
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0) {
        return 0;
    }
    return itemAt(parent)->childCount();
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return QVariant();
    }
    return itemAt(index)->data(index.column());
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return rootItem->data(section);
    }
    return QVariant();
}

void TreeModel::revert()
{
    rootItem->revert();
}

void TreeModel::backup()
{
    rootItem->backup();
}

void TreeModel::ssEmitValues()
{
    rootItem->ssEmitValues();
}

void TreeModel::splitSharedPrefixChildren()
{
    // The grouping moves rows: views must take the tree anew.
    beginResetModel();
    rootItem->splitSharedPrefixChildren();
    endResetModel();
}

TreeItem *TreeModel::treeItemByType(int type)
{
    return rootItem->treeItemByType(type);
}

TreeItem *TreeModel::treeItemByTypeString(int type, QString name)
{
    return rootItem->treeItemByTypeString(type, name);
}

QList<TreeItem *> *TreeModel::childrenOf(TreeItem *item, QString name)
{
    return itemOrRoot(item)->childrenOf(name);
}

std::unique_ptr<QString> TreeModel::childStringOf(TreeItem *item, QString name)
{
    return itemOrRoot(item)->childStringOf(name);
}

TreeItem *TreeModel::child(TreeItem *item, QString name)
{
    return itemOrRoot(item)->child(name);
}

QVariant TreeModel::data()
{
    // TreeItem::data turns the root's children into nested maps and lists.
    return rootItem->data(QStringLiteral("      "));
}

TreeItem *TreeModel::root()
{
    return rootItem;
}

void TreeModel::showData(const QVariant &value, QString label)
{
    // The label is logged in Latin-1; lists and maps are shown only by kind.
    const QByteArray name = label.toLatin1();
    switch (value.type()) {
    case QVariant::List:
        qDebug("%s:List", name.constData());
        break;
    case QVariant::Map:
        qDebug("%s:Map", name.constData());
        break;
    case QVariant::LongLong:
        qDebug() << name << ":" << value.toLongLong();
        break;
    case QVariant::ULongLong:
        qDebug() << name << ":" << value.toULongLong();
        break;
    case QVariant::Double:
        qDebug() << name << ":" << value.toDouble();
        break;
    case QVariant::String:
        qDebug() << name << ":" << value.toString();
        break;
    default:
        qDebug("%s:unknown type[%d]", name.constData(), value.type());
        break;
    }
}

void stop_here()
{
}
