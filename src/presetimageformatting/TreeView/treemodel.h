#ifndef TREEMODEL_H
#define TREEMODEL_H

#include <QAbstractItemModel>
#include <QVariant>

#include <memory>

class TreeItem;

// Offers a value tree built from nested maps and lists (the shape QJsonDocument gives) to Qt
// views as a one-column model, and turns it back into a value.
class TreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TreeModel(const QVariant &data, QObject *parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The root's value (the list holding "root1") for every horizontal section.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void revert() override;

    void backup();
    void ssEmitValues();
    void splitSharedPrefixChildren();
    TreeItem *treeItemByType(int type);
    TreeItem *treeItemByTypeString(int type, QString name);
    QList<TreeItem *> *childrenOf(TreeItem *item, QString name);
    std::unique_ptr<QString> childStringOf(TreeItem *item, QString name);
    TreeItem *child(TreeItem *item, QString name);
    QVariant data();
    TreeItem *root();
    void showData(const QVariant &value, QString label);

private:
    TreeItem *rootItem;

    void setupModelData(const QVariant &data, TreeItem *parent, QString &label, QString indent);
    TreeItem *itemAt(const QModelIndex &index) const;
    TreeItem *itemOrRoot(TreeItem *item) const;
};

// A place for a debugger breakpoint; does nothing.
void stop_here();

#endif // TREEMODEL_H
