#ifndef SETLIST_H
#define SETLIST_H

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QEvent;
class QStringListModel;
class Ui_setlistForm;

// The "Setlist" tab: 64 slots that decide which presets go to the device, in which order.
// The slot menus, setlistMap and the setlist file are kept in step: every change of a slot
// rebuilds the map from the menus and rewrites the whole file.
class Setlist : public QWidget {
    Q_OBJECT

public:
    static constexpr int numSlots = 64;

    explicit Setlist(QWidget *parent = nullptr);
    ~Setlist() override;

    // The map key of a slot ("0" to "63").
    static QString slotKey(int slot);
    // The setlist file's name, in the presets folder beside the preset store file.
    static QString fileName();

    QWidget *setlistWidget = nullptr;
    QList<QComboBox *> setlistMenus;
    QString setlistJsonPath;
    // As read: every member of the file's object; after a rebuild: exactly the keys "0" to
    // "63", each the text its slot menu shows. Read directly by the main window.
    QVariantMap setlistMap;
    bool populatingMenus = false;
    Ui_setlistForm *ui = nullptr;

Q_SIGNALS:
    void signalSetlistDirty();

public Q_SLOTS:
    void slotInitComponents();
    void slotUpdateJSONPath();
    void slotReadSetlist();
    void slotRecallSetlist();
    void slotMenuChanged(int menuNum);
    void slotCompileSetlist();
    // Returns whether the setlist file took the write.
    bool slotWriteSetlist();
    void slotCleanUpSetlist();
    void slotPopulateSetlistMenus(QComboBox *presetMenu);
    void slotPopulateSetlistAfterDelete(QComboBox *presetMenu);
    void slotClearSetlist();
    void slotAutoPopulateSetlist(QComboBox *presetMenu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The items every slot menu shows after a refill, one list shared by all 64 menus (owned by
    // the tab). Items change only through the refill: an item added to one menu shows in all.
    QStringListModel *setlistMenuItems = nullptr;

    void attachMenu(QComboBox *menu);
    void detachMenu(QComboBox *menu);
    QCheckBox *boxOfSlot(int slot) const;
    // Selects the first item with exactly this text; a menu without one stays as it was.
    static void selectText(QComboBox *menu, const QString &text);
    // The press that empties a checked slot; an unchecked box ignores it.
    void emptySlotOfBox(QCheckBox *box);
};

#endif // SETLIST_H
