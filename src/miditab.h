#ifndef MIDITAB_H
#define MIDITAB_H

#include <QButtonGroup>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class Modlines;
class QRadioButton;
class SelectAllSpinBox;
class Ui_midiTabForm;

// The "MIDI Parameters" tab: the two voices, note and key-safety modes and six modline rows.
// It keeps the voice B channel in step with modline 1's voice B source, offers each of
// modlines 2 to 6 only the destinations the others leave free, and decides how many rows show.
class MidiTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int numModlines = 6;

    explicit MidiTab(QWidget *parent = nullptr);
    ~MidiTab() override;

    QWidget *midiTabWidget;
    Modlines *modlineRows[numModlines];
    int numModlinesShowing = 2;
    bool midiTabShowing = false;
    QButtonGroup keySafetyGroup;
    QButtonGroup noteModeGroup;
    QStringList modlineDestinations;
    Ui_midiTabForm *ui;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalSourceBOn(int val);
    void signalSourceBOff();
    void signalDeleteModline(int numModlinesShowing, int index);
    void signalWindowHeight(int numModlinesShowing);

public Q_SLOTS:
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotChangeDestMenus(int modNum, QString destination);
    void slotRecallPreset(QVariantMap, QVariantMap);
    void slotRecallDestMenus(int modNum);
    void slotDisableSourceB();
    void slotEnableSourceB(int val);
    void slotTabView(int);
    void slotRecallShowingModlines(QVariantMap, QVariantMap);
    void slotAddOrSubtractModlines();
    void slotWindowHeight(int);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<SelectAllSpinBox *> voiceFields() const;
    QList<QRadioButton *> modeButtons() const;
    void connectModlineRows();
};

#endif // MIDITAB_H
