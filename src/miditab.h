#ifndef MIDITAB_H
#define MIDITAB_H

#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class Modlines;

// The "MIDI Parameters" tab: the two voices, note and key-safety modes and six modline rows.
class MidiTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int numModlines = 6;

    explicit MidiTab(QWidget *parent = nullptr);

    Modlines *modlineRows[numModlines];
    bool midiTabShowing = false;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalWindowHeight(int numModlinesShowing);
    void signalDeleteModline(int numModlinesShowing, int index);

public Q_SLOTS:
    void slotConnectElements();
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotRecallShowingModlines(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotTabView(int index);
};

#endif // MIDITAB_H
