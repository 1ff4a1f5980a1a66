#ifndef SETLIST_H
#define SETLIST_H

#include <QString>
#include <QVariantMap>
#include <QWidget>

class QComboBox;

// The "Setlist" tab: 64 slots that decide which presets go to the device, in which order.
class Setlist : public QWidget
{
    Q_OBJECT

public:
    static constexpr int numSlots = 64;

    explicit Setlist(QWidget *parent = nullptr);

    QVariantMap setlistMap;
    QString setlistJsonPath;

Q_SIGNALS:
    void signalSetlistDirty();

public Q_SLOTS:
    void slotRecallSetlist();
    void slotPopulateSetlistMenus(QComboBox *presetMenu);
    void slotPopulateSetlistAfterDelete(QComboBox *presetMenu);
    void slotCleanUpSetlist();
    void slotAutoPopulateSetlist(QComboBox *presetMenu);
    void slotClearSetlist();
};

#endif // SETLIST_H
