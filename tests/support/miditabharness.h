#ifndef MIDITABHARNESS_H
#define MIDITABHARNESS_H

#include "menuitems.h"
#include "miditab.h"
#include "presetinterface.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class Modlines;
class QComboBox;
class QSpinBox;

// A "MIDI Parameters" tab on its own page, wired to a real preset store the way the main window
// wires it, with every value that reaches the store recorded in order as "key=value".
class MidiTabHarness : public QObject
{
    Q_OBJECT

public:
    MidiTabHarness();

    PresetInterface store;
    QWidget page;
    MidiTab *tab;
    QStringList stores;
    bool dirty = false;

    // The default preset with the given values replaced; a null value removes the key.
    QVariantMap preset(const QVariantMap &changes = {}) const;
    // Makes these presets the saved and the working master map, as read from the store file.
    void setPresets(const QList<QVariantMap> &presets);
    void recall(int index);
    QVariantMap working(int index) const;

    Modlines *row(int number) const;
    QComboBox *menu(int rowNumber, const QString &name) const;
    QSpinBox *rowField(int rowNumber, const QString &name) const;
    QSpinBox *tabField(const QString &name) const;

private Q_SLOTS:
    void slotRecordStore(QString name, QVariant value, int presetNum);
    void slotRecordDirty(bool isDirty);
};

// Changes that switch voice B off, or on with a channel and modline 1's voice B source,
// consistently: a preset made with them alone is recalled without a store.
QVariantMap voiceBOff();
QVariantMap voiceBOn(int channel = 2, const QString &source = QStringLiteral("Velocity"));

#endif // MIDITABHARNESS_H
