#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "tooltipeventfilter.h"

#include <QMainWindow>
#include <QVariant>
#include <QVariantMap>

class GlobalPresetInterface;
class KeyTab;
class MidiTab;
class PresetInterface;
class QSettings;
class QTabWidget;
class Settings;
class Setlist;
class Ui_MainWindow;

// The editor's one window: creates and owns every top-level part, lays out the tab area and
// the dialog panels, and connects the parts.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QSettings *appSettings = nullptr;
    PresetInterface *presetInterface = nullptr;
    GlobalPresetInterface *globalPresetInterface = nullptr;
    ToolTipEventFilter toolTipFilter;
    QWidget *overlay = nullptr;
    QWidget *saveAsDialog = nullptr;
    QWidget *deleteDialog = nullptr;
    QWidget *aboutDialog = nullptr;
    QWidget *importOldFoundDialog = nullptr;
    QWidget *importOldNotFoundDialog = nullptr;
    QWidget *fwoodDialog = nullptr;
    QWidget *fwUpdateCompleteDialog = nullptr;
    QWidget *fwProgressDialog = nullptr;
    MidiTab *midiTab = nullptr;
    KeyTab *keyTab = nullptr;
    Setlist *setlistTab = nullptr;
    Settings *settingsTab = nullptr;
    QTabWidget *tabArea = nullptr;
    QWidget *midiTabPage = nullptr;
    QWidget *keyTabPage = nullptr;
    QWidget *setlistTabPage = nullptr;
    QWidget *settingsTabPage = nullptr;
    int windowHeight = 670;
    int windowWidth = 775;
    bool presetInSetlistDirty = false;
    bool isSending = false;
    Ui_MainWindow *ui = nullptr;

Q_SIGNALS:
    void signalClosePorts();

public Q_SLOTS:
    void slotConnectInterfaces();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createDialogPanels();
    void setUpDialogPanels();
    void centrePanel(QWidget *panel);
    void createTabs();
    void prepareWidgets();
    void loadFonts();
    void loadData();
};

#endif // MAINWINDOW_H
