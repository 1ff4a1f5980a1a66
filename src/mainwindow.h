#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "imageformatter.h"
#include "tooltipeventfilter.h"

#include <QMainWindow>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

class CopyPasteHandler;
class GlobalPresetInterface;
class ImportExportHandler;
class KeyTab;
class MidiTab;
class PresetInterface;
class QAction;
class QComboBox;
class QMenuBar;
class QSettings;
class QTabWidget;
class Settings;
class Setlist;
class SysexManager;
class Ui_MainWindow;
class Ui_saveAsDialogForm;
class Ui_deleteDialogForm;
class Ui_aboutDialogForm;
class Ui_importOldFoundDialog;
class Ui_importOldNotFoundDialog;
class Ui_FwoodDialog;
class Ui_FwUpdateCompleteForm;
class Ui_FwProgressForm;
class Ui_fileNoticeForm;

// The editor's one window: creates and owns every top-level part, lays out the tab area and
// the dialog panels, connects the parts and runs the send, status, sizing and firmware flows.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QSettings *appSettings = nullptr;
    PresetInterface *presetInterface = nullptr;
    GlobalPresetInterface *globalPresetInterface = nullptr;
    CopyPasteHandler *copyPasteHandler = nullptr;
    ImportExportHandler *importExportHandler = nullptr;
    ToolTipEventFilter toolTipFilter;
    SysexManager *sysexManager = nullptr;
    ImageFormatter imageFormatter;
    QWidget *overlay = nullptr;
    QWidget *saveAsDialog = nullptr;
    QWidget *deleteDialog = nullptr;
    QWidget *aboutDialog = nullptr;
    QWidget *importOldFoundDialog = nullptr;
    QWidget *importOldNotFoundDialog = nullptr;
    QWidget *fwoodDialog = nullptr;
    QWidget *fwUpdateCompleteDialog = nullptr;
    QWidget *fwProgressDialog = nullptr;
    // Tells of a file the user keeps that cannot be read or written, or was set aside, and of a
    // chosen file that nothing could be imported from, and of a firmware file that cannot be sent;
    // gives the manual's address when no browser opens it.
    QWidget *fileNoticeDialog = nullptr;
    QMenuBar *mainMenuBar = nullptr;
    QAction *firmwareAction = nullptr;
    QAction *clearPresetAction = nullptr;
    QAction *copyPresetAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *pasteToNewAction = nullptr;
    QAction *toolTipsAction = nullptr;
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
    // The current preset's dirty state as last reported.
    bool presetDirty = false;
    bool isSending = false;
    // The device was lost during the send's wait: even back by its end, it may not have got it all.
    bool connectionLostWhileSending = false;
    // Closing was asked for while a send went out, the setlist's or the firmware's: the window
    // closes when it gets through.
    bool closeAfterSend = false;
    // The send keeps what it carries first: a write that fails calls the send off.
    bool writingForSend = false;
    // The window closed during the send: what the send's end would show has no window to show in.
    bool closedDuringSend = false;
    Ui_MainWindow *ui = nullptr;
    Ui_saveAsDialogForm *saveAsUi = nullptr;
    Ui_deleteDialogForm *deleteUi = nullptr;
    Ui_aboutDialogForm *aboutUi = nullptr;
    Ui_importOldFoundDialog *importOldFoundUi = nullptr;
    Ui_importOldNotFoundDialog *importOldNotFoundUi = nullptr;
    Ui_FwoodDialog *fwoodUi = nullptr;
    Ui_FwUpdateCompleteForm *fwUpdateCompleteUi = nullptr;
    Ui_FwProgressForm *fwProgressUi = nullptr;
    Ui_fileNoticeForm *fileNoticeUi = nullptr;

    // Height of the window's own menu bar where the platform has no global menu bar (0 on macOS).
    // Everything the window places sits this much lower, and every fixed height grows by it.
    int menuBarHeight = 0;

    // Registers the bundle's two fonts and leads the family names the style sheets use to them.
    static void loadFonts();

Q_SIGNALS:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalSaveAs(QString presetName);
    void signalClosePorts();

public Q_SLOTS:
    void slotConnectInterfaces();
    void slotConnectElements();
    void slotDisconnectElements();
    void slotValueChanged();
    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotDisplaySaveState(bool dirty);
    void slotShowPresetInSetlist();
    void slotSaveAs();
    void slotPopulatePresetMenu();
    void slotSetPresetMenu(int presetNum);
    void slotShowPresetName(int presetNum, QString presetName);
    void slotCleanUpSetlist();
    void slotShowGlobalDirtyStates();
    void slotInitMenuBar();
    void slotUpdatePasteAvailability();
    void slotOpenDoc();
    void slotEnableDisableToolTips();
    void slotAutoPopulateSetlist();
    void slotTabSizing(int index);
    void slotMidiTabHeight(int numModlinesShowing);
    void slotShowConnection(bool connection);
    void slotFirmwareUpdateDelay();
    void slotSetFwUpdateMessage();
    void slotSendPresets();
    void slotSendSettings(QVariantMap settings);
    void slotNoticeFileProblem(QString path, QString problem);
    void slotNoticeUnwritableFolder(QString folder, QString problem);
    // A file that took a write is told of again when a later write fails.
    void slotForgetFileProblem(QString path);
    void slotNoticeUnreadableFirmwareFile(QString path);
    void slotNoticeFirmwarePortNotOpened(QString port);
    void slotNoticeFirmwareDeviceWent(QString port);
    void slotNoticeFirmwareNotWhole();
    void slotFirmwareTransferred();
    void slotNoticeDeviceNotBack(QString port);
    void slotMarkWhatTheUpdateOverwrote();
    // A later step of the update (the offer back, a new UPDATE, its completion) takes the place of
    // the notices of how it failed: they are taken down. Notices of kept files stay.
    void slotWithdrawFirmwareNotices();
    void slotNoticeNothingImported(QString path, QString problem);
    void slotNoticeNothingExported(QString path, QString problem);
    void slotShowNextFileNotice();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FileNotice
    {
        QString heading;
        QString path;
        QString problem;
    };
    // The kept files (and folders) already told of, and the notices still to show.
    QSet<QString> noticedFiles;
    QList<FileNotice> pendingFileNotices;
    FileNotice shownNotice;
    // What the last send took: the settings, the setlist and the presets it named.
    struct SentSetlist
    {
        QVariantMap settings;
        QVariantMap setlist;
        QVariantMap presets;
    };
    SentSetlist lastSent;

    void queueFileNotice(const FileNotice &notice);
    // The update is over, one way or another: its progress panel gives way to the notice.
    void replaceProgressWithNotice(const FileNotice &notice);
    void createDialogPanels();
    void createForms();
    void createTabs();
    void setUpDialogPanels();
    void placeUnderMenuBar();
    void setFixedWindowHeight(int height);
    void centrePanelsOn(int centreX, int centreY);
    void centrePanels();
    void prepareWidgets();
    void loadData();
    void connectPanelButtons();
    void connectDeviceLink();
    // The update offer comes up above the overlay on the link's signal, its UPDATE button ready.
    void connectFirmwareOffer(const char *signal);
    QMenu *addMenu(const QString &title, const QString &objectName);
    // Send and the firmware command: offered while the device is connected and no send goes out.
    void enableDeviceCommands(bool enabled);
    // The send's wait: its three seconds, and until the device has had its bytes where the port
    // tells.
    bool sendHasEnded();
    void waitUntilSendEnds();
    // What arrived of the send, setlist or firmware, that did not get through whole.
    void noticeSendCut();
    // The send button and the progress panel say whether the window finishes a send before closing.
    void showWhetherClosing();
    // The send a close waits for has ended: the window closes if the send got through (true), and
    // otherwise stays, as after any send that failed.
    bool endCloseWait(bool arrivedWhole);
    // The saved presets of the setlist's filled slots, numbered from "0" in slot order; the slots
    // whose name no saved preset carries are left out and, given leftOut, told there.
    QVariantMap setlistPresetMap(QList<int> *leftOut = nullptr) const;
    // Writes what the send carries; whether every file took it.
    bool keepWhatTheSendCarries();
    // Clears the tab marks of what the send carried, where the device has it all and the window
    // still holds the same.
    void unmarkWhatTheSendCarried();
    QList<QWidget *> dialogPanels() const;
    QList<QComboBox *> displayNameMenus() const;
};

#endif // MAINWINDOW_H
