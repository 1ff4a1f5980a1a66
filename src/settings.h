#ifndef SETTINGS_H
#define SETTINGS_H

#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

class QEvent;
class QTimer;
class Ui_settingsForm;

// The "Settings" tab: the global device settings. Every edit goes to the settings store at
// once; the settings file is written once no edit has come for 501 ticks of a 1 ms timer.
class Settings : public QWidget {
    Q_OBJECT

public:
    explicit Settings(QWidget *parent = nullptr);
    ~Settings() override;

    QTimer *saveTimer = nullptr;
    int saveTimeoutCount = 0;
    QWidget *settingsWidget = nullptr;
    Ui_settingsForm *ui = nullptr;

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value);
    void signalWriteSettings();
    void signalSettingsDirty();

public Q_SLOTS:
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallPreset(QVariantMap, QVariantMap);
    void slotResetGlobalSensitivity();
    void slotResetSelectSensitivity();
    void slotSaveSettingsTimeout();

protected:
    // Watches the window the tab is built in: an edit still waiting for its write when that
    // window closes is written then, not lost.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One connection of a form widget to the tab, as slotConnectElements() makes it.
    struct ElementLink {
        QObject *sender;
        const char *signal;
        const char *slot;
    };
    QVector<ElementLink> elementLinks() const;
    void requestWrite();
};

#endif // SETTINGS_H
