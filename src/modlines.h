#ifndef MODLINES_H
#define MODLINES_H

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QComboBox;
class Ui_modlineForm;

// One modline row of the "MIDI Parameters" tab: edits the modline of its own number (index + 1)
// in the current preset. Row 1 is the note-velocity line and doubles as the voice B switch.
class Modlines : public QWidget
{
    Q_OBJECT

public:
    Modlines(QWidget *parent, int index);
    ~Modlines() override;

    QWidget *modlineWidget;
    int modlineInstance;
    bool sourceBEnabled;
    bool sourceAEnabled;
    Ui_modlineForm *ui;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalModlineEnabled(QString parameterName);
    void signalUpdateDestinationsOnChange(int modlineInstance, QString selectedDest);
    void signalSourceBOff();
    void signalSourceBOn(int);

public Q_SLOTS:
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallPreset(QVariantMap, QVariantMap);
    void slotRecallDestinations(QStringList destMenuList, QString recallText);
    void slotHideModline(int num, int index);
    void slotDisableSourceB();
    void slotEnableSourceB(int);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isFirstRow() const;
    QString valueKey(const QString &field) const;
    void storeValue(const QString &field, const QVariant &value);
    void applyWidthRule(const QString &destination);
    void applyAutomaticSourceRules();
    void applySourceEnabling();
};

#endif // MODLINES_H
