#ifndef TREEITEM_H
#define TREEITEM_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

// One node of a value tree: a section name, a value name or a plain value, with its children
// (owned) and its parent. It binds its value to an editor through value signals and setter
// slots, keeps a backup for dirty tracking and builds scene-list texts. Every walk over a
// subtree is iterative, so a tree of any depth is safe.
class TreeItem : public QObject
{
    Q_OBJECT

public:
    // Roles of an item in a scene tree.
    enum ItemType { ValueItem = 0, PadItem = 1, SceneListItem = 5, IdentifyingItem = 6, IdentifyingItem2 = 7 };

    TreeItem(const QVariant &data, TreeItem *parent);
    // Deep copy of source (value, backup, flags, every child) under parent.
    TreeItem(TreeItem *source, TreeItem *parent);
    ~TreeItem() override;

    int itemType = ValueItem;
    int auxValue = 0;
    int dirtyCount = 0;
    int *boundInt = nullptr;
    double *boundDouble = nullptr;
    int isDirty = 0;
    QList<TreeItem *> childItems;
    QVariant *itemData = nullptr;
    TreeItem *parentItem = nullptr;
    QVariant backupData;

    static QString ssSlotNum;
    static QString ssSlotName;

    void appendChild(TreeItem *child);
    TreeItem *child(int row);
    int childCount() const;
    int columnCount() const;
    QVariant data(int column) const;
    TreeItem *parent();
    int row() const;

    TreeItem *child(QString name);
    QList<TreeItem *> *childrenOf(QString name);
    // The text of the one childless string child of the item named name; null otherwise.
    std::unique_ptr<QString> childStringOf(QString name);
    TreeItem *treeItemByType(int type);
    TreeItem *treeItemByTypeString(int type, QString name);
    TreeItem *treeItemByString(QString name);
    TreeItem *treeItemByStringChild(QString name);
    QString toString(bool &isString) const;

    void ssEmitValue();
    void ssEmitValues();
    void ssIdentify(QList<QVariant> &values);
    QStringList toStringList(QList<QVariant> values);
    void dirtyCheck();
    void dirty(int tag, int state);
    void backup();
    void revert();
    void splitSharedPrefixChildren();
    // The subtree as nested maps and lists, the shape it was built from.
    QVariant data(QString label) const;
    QString showData(QString label) const;
    QString showData(QVariant value, QString label) const;
    void ssConnect();

Q_SIGNALS:
    void sigValueString(QString);
    void sigStringList(QList<QString>);
    void sigSceneListMap(QMap<int, QString> map);
    void sigValueInt(int value);
    void sigValueDouble(double value);
    void sigPadDirty(int, int);

public Q_SLOTS:
    void slotToggle();
    void slotSetText(QString text);
    void slotSetInt(int newVal);
    void slotSetDouble(double newVal);

private:
    void replaceValue(const QVariant &value);
    void copyStateFrom(const TreeItem &source);
    void propagateDirty(int tag, int state);
    void emitSceneList();
};

// The tree's integer values: a whole JSON number is a 64-bit one, an editor's an int.
bool isIntegerValue(const QVariant &value);
// The low 32 bits of an integer value, as the value emission and the integer signals take it.
int lowInt(const QVariant &value);

#endif // TREEITEM_H
