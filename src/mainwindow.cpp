#include "mainwindow.h"
#include "ui_aboutdialogform.h"
#include "ui_deletedialogform.h"
#include "ui_filenoticeform.h"
#include "ui_fwooddialog.h"
#include "ui_fwprogressform.h"
#include "ui_fwupdatecompleteform.h"
#include "ui_importoldfounddialog.h"
#include "ui_importoldnotfounddialog.h"
#include "ui_mainwindow.h"
#include "ui_saveasdialogform.h"

#include "bundlepaths.h"
#include "copypastehandler.h"
#include "devicemanager.h"
#include "globalpresetinterface.h"
#include "importexporthandler.h"
#include "keyedit.h"
#include "keytab.h"
#include "miditab.h"
#include "modlines.h"
#include "panelmodality.h"
#include "presetinterface.h"
#include "setlist.h"
#include "settings.h"
#include "storefileproblems.h"
#include "sysexmanager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// The online user manual of this editor version.
constexpr char manualAddress[] = "https://www.dravenorinstruments.com/manuals/VanteloEditor-2.0-UserManual.pdf";

const QString toolTipsKey = QStringLiteral("toolTipsEnabled");
const QString emptySlot = QStringLiteral("[EMPTY]");

// The device gets this long to take a setlist before the send counts as done; where its port
// tells what the device has, the send lasts until it has it all (or gives up on it).
constexpr int sendWaitMilliseconds = 3000;
constexpr int firmwareUpdateDelayMilliseconds = 2000;

constexpr int startWindowHeight = 670;
constexpr int startTabAreaHeight = 525;

const char *const connectedStyle = "QLabel {background:transparent;font:18px 'Futura PT'; color:rgba(0, 174, 237, 175);}"
                                   "QToolTip {font: 10pt 'Futura'; color: rgb(242, 242, 242);}";
const char *const notConnectedStyle = "QLabel {background:transparent;font:18px 'Futura PT'; color:rgba(207, 0, 18, 175);}"
                                      "QToolTip {font: 10pt 'Futura'; color: rgb(242, 242, 242);}";
const char *const dirtySaveStyle = "QToolButton { background:red } QToolButton:pressed { background: rgb(230,0,134) }";

// The file notice's heading tells a file the editor keeps from one the user chose to import.
const QString keptFileHeading = QStringLiteral("A file the editor keeps needs attention.");
const QString nothingImportedHeading = QStringLiteral("Nothing was imported from this file.");
const QString nothingExportedHeading = QStringLiteral("The preset was not exported.");
const QString firmwareNotSentHeading = QStringLiteral("The firmware could not be updated.");
const QString manualNotOpenedHeading = QStringLiteral("The user manual could not be opened.");
const QString setlistCutHeading = QStringLiteral("The setlist did not reach the Vantelo whole.");
const QString setlistNotSentHeading = QStringLiteral("The setlist was not sent.");
const QString firmwareCutHeading = QStringLiteral("The firmware did not reach the Vantelo whole.");
const QString deviceNotBackHeading = QStringLiteral("The Vantelo has not come back after its update.");

// The space the other panels leave between their text and their button.
constexpr int gapAboveButton = 7;

// The heading and the reason take the lines they need (the heading no fewer than the form gives
// it, its minimum): the path and the reason follow the heading, the OK button follows the reason
// with the gap the other panels leave, and the panel grows or shrinks about its centre to hold it.
void fitFileNoticeToItsReason(QWidget *panel, Ui_fileNoticeForm *form)
{
    panel->ensurePolished();
    QLabel *heading = form->heading;
    const int headingGrowth
        = qMax(heading->minimumHeight(), heading->heightForWidth(heading->width())) - heading->height();
    heading->resize(heading->width(), heading->height() + headingGrowth);
    for (QLabel *below : {form->path, form->problem}) {
        below->move(below->x(), below->y() + headingGrowth);
    }
    QLabel *problem = form->problem;
    problem->resize(problem->width(), problem->heightForWidth(problem->width()));
    const int growth = problem->y() + problem->height() + gapAboveButton - form->ok->y();
    form->ok->move(form->ok->x(), form->ok->y() + growth);
    for (QWidget *frame : {form->warningSubFrame, form->warningFrame}) {
        frame->resize(frame->width(), frame->height() + growth);
    }
    const int centreY = panel->y() + panel->height() / 2;
    const int height = panel->height() + growth;
    panel->setGeometry(panel->x(), centreY - height / 2, panel->width(), height);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // The parts read their files while the window is built: what fails is shown once it stands.
    connect(&StoreFileProblems::instance(), SIGNAL(signalFileProblem(QString, QString)), this,
            SLOT(slotNoticeFileProblem(QString, QString)));
    connect(&StoreFileProblems::instance(), SIGNAL(signalUnwritableFolder(QString, QString)), this,
            SLOT(slotNoticeUnwritableFolder(QString, QString)));
    connect(&StoreFileProblems::instance(), SIGNAL(signalFileWritten(QString)), this,
            SLOT(slotForgetFileProblem(QString)));
    presetInterface = new PresetInterface(this);
    globalPresetInterface = new GlobalPresetInterface(this);
    copyPasteHandler = new CopyPasteHandler(presetInterface, this);
    importExportHandler = new ImportExportHandler(presetInterface, this);
    sysexManager = new SysexManager(this);
    createDialogPanels();
    createForms();

    QCoreApplication::setApplicationName(QStringLiteral("Vantelo Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("DravenorInstruments"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("dravenorinstruments.com"));
    appSettings = new QSettings(this);

    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Vantelo Editor"));
    setGeometry(400, 35, windowWidth, windowHeight);
    setFixedSize(windowWidth, windowHeight);

    overlay->hide();
    overlay->setGeometry(0, 0, windowWidth, windowHeight);
    overlay->setStyleSheet(QStringLiteral("background: rgba(0,0,0,200);"));

    createTabs();
    setUpDialogPanels();
    slotInitMenuBar();
    placeUnderMenuBar();
    slotConnectInterfaces();
    // Shown panels hold the keyboard and the menu commands too, not only the mouse.
    new PanelModality(this, mainMenuBar, overlay, dialogPanels());

    // A first recall while the store is still empty: every editor starts from the default preset.
    ui->presetmenu->setCurrentIndex(0);
    presetInterface->slotRecallPreset(0);
    setlistTab->slotRecallSetlist();

    prepareWidgets();
    ui->centralWidget->installEventFilter(this);
    tabArea->installEventFilter(this);
    loadFonts();
    loadData();
}

MainWindow::~MainWindow()
{
    delete ui;
    delete saveAsUi;
    delete deleteUi;
    delete aboutUi;
    delete importOldFoundUi;
    delete importOldNotFoundUi;
    delete fwoodUi;
    delete fwUpdateCompleteUi;
    delete fwProgressUi;
    delete fileNoticeUi;
}

void MainWindow::createDialogPanels()
{
    overlay = new QWidget(this);
    saveAsDialog = new QWidget(this);
    deleteDialog = new QWidget(this);
    aboutDialog = new QWidget(this);
    importOldFoundDialog = new QWidget(this);
    importOldNotFoundDialog = new QWidget(this);
    fwoodDialog = new QWidget(this);
    fwUpdateCompleteDialog = new QWidget(this);
    fwProgressDialog = new QWidget(this);
    fileNoticeDialog = new QWidget(this);
}

void MainWindow::createForms()
{
    ui = new Ui_MainWindow;
    saveAsUi = new Ui_saveAsDialogForm;
    deleteUi = new Ui_deleteDialogForm;
    aboutUi = new Ui_aboutDialogForm;
    importOldFoundUi = new Ui_importOldFoundDialog;
    importOldNotFoundUi = new Ui_importOldNotFoundDialog;
    fwoodUi = new Ui_FwoodDialog;
    fwUpdateCompleteUi = new Ui_FwUpdateCompleteForm;
    fwProgressUi = new Ui_FwProgressForm;
    fileNoticeUi = new Ui_fileNoticeForm;
}

QList<QWidget *> MainWindow::dialogPanels() const
{
    return {saveAsDialog,     deleteDialog, aboutDialog,           importOldFoundDialog, importOldNotFoundDialog,
            fwoodDialog, fwUpdateCompleteDialog, fwProgressDialog, fileNoticeDialog};
}

void MainWindow::createTabs()
{
    tabArea = new QTabWidget(this);
    tabArea->setGeometry(15, 130, 745, startTabAreaHeight);
    tabArea->setObjectName(QStringLiteral("tabArea"));
    tabArea->setStyleSheet(QStringLiteral(
        "QTabWidget {}"
        "QTabWidget::pane {border: 10px solid rgb(89, 89, 89);}"
        "QTabWidget::tab-bar {left: 20px;}"
        "QTabBar::tab {margin-left: 5; margin-right: 5; min-width: 100px; background-color: rgb(40, 40, 40); "
        "font: 14pt 'Futura PT'; color: rgb(242, 242, 242); border-left: 3px solid rgb(89, 89, 89); "
        "border-right: 3px solid rgb(89, 89, 89); border-top: 3px solid rgb(89, 89, 89); padding: 4px;}"
        "QTabBar::tab:selected {background-color: rgb(89, 89, 89);}"
        // The bar sizes its tabs by its own font: give it the tabs' font so no title is clipped.
        "QTabBar {font: 14pt 'Futura PT';}"));

    keyTabPage = new QWidget(tabArea);
    tabArea->addTab(keyTabPage, QStringLiteral("Note Entry"));
    keyTab = new KeyTab(keyTabPage);

    midiTabPage = new QWidget(tabArea);
    tabArea->addTab(midiTabPage, QStringLiteral("MIDI Parameters"));
    midiTab = new MidiTab(midiTabPage);
    midiTab->slotConnectElements();

    setlistTabPage = new QWidget(tabArea);
    tabArea->addTab(setlistTabPage, QStringLiteral("Setlist"));
    setlistTab = new Setlist(setlistTabPage);

    settingsTabPage = new QWidget(tabArea);
    tabArea->addTab(settingsTabPage, QStringLiteral("Settings"));
    settingsTab = new Settings(settingsTabPage);

    tabArea->setTabToolTip(0, QStringLiteral("Set up Notes here."));
    tabArea->setTabToolTip(1, QStringLiteral("Manage the MIDI output here."));
    tabArea->setTabToolTip(2, QStringLiteral("Changes in the setlist tab will not be sent to the Vantelo until the "
                                             "\u201CSend Setlist to Vantelo\u201D button is clicked."));
    tabArea->setTabToolTip(3, QStringLiteral("Changes in the settings tab will not be sent to the Vantelo until the "
                                             "\u201CSend Setlist to Vantelo\u201D button is clicked."));
}

void MainWindow::setUpDialogPanels()
{
    saveAsDialog->hide();
    saveAsUi->setupUi(saveAsDialog);
    saveAsDialog->resize(150, 123);
    saveAsUi->save->setEnabled(false);

    deleteDialog->hide();
    deleteUi->setupUi(deleteDialog);
    deleteDialog->resize(316, 74);
    deleteUi->delete_2->setDefault(true);

    aboutDialog->hide();
    aboutUi->setupUi(aboutDialog);
    aboutDialog->resize(232, 140);
    aboutUi->expected->setText(SysexManager::expectedFirmwareVersion());
    aboutUi->ok->setDefault(true);

    importOldFoundDialog->hide();
    importOldFoundUi->setupUi(importOldFoundDialog);

    importOldNotFoundDialog->hide();
    importOldNotFoundUi->setupUi(importOldNotFoundDialog);
    importOldNotFoundUi->ok->setDefault(true);

    fwoodDialog->hide();
    fwoodUi->setupUi(fwoodDialog);
    fwoodUi->expected->setText(SysexManager::expectedFirmwareVersion());
    fwoodUi->update->setDefault(true);

    fwUpdateCompleteDialog->hide();
    fwUpdateCompleteUi->setupUi(fwUpdateCompleteDialog);
    fwUpdateCompleteUi->ok->setDefault(true);

    fwProgressDialog->hide();
    fwProgressUi->setupUi(fwProgressDialog);
    fwProgressUi->progressBar->setMaximum(0);

    fileNoticeDialog->hide();
    fileNoticeUi->setupUi(fileNoticeDialog);
    fileNoticeUi->ok->setDefault(true);
    // A heading of two lines grows from the form's one.
    fileNoticeUi->heading->setMinimumHeight(fileNoticeUi->heading->height());

    centrePanels();
}

void MainWindow::placeUnderMenuBar()
{
#ifndef Q_OS_MACOS
    // Without a global menu bar the menus sit at the top of the window, above everything else.
    menuBarHeight = mainMenuBar->sizeHint().height();
#endif
    setFixedWindowHeight(windowHeight);
    tabArea->move(tabArea->x(), 130 + menuBarHeight);
    overlay->move(0, menuBarHeight);
    centrePanels();
}

void MainWindow::setFixedWindowHeight(int height)
{
    setFixedSize(windowWidth, height + menuBarHeight);
}

void MainWindow::centrePanelsOn(int centreX, int centreY)
{
    for (QWidget *panel : dialogPanels()) {
        panel->setGeometry(centreX - panel->width() / 2, menuBarHeight + centreY - panel->height() / 2,
                           panel->width(), panel->height());
    }
}

void MainWindow::centrePanels()
{
    centrePanelsOn(windowWidth / 2, windowHeight / 2);
}

void MainWindow::prepareWidgets()
{
    for (QWidget *widget : findChildren<QWidget *>()) {
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
        widget->installEventFilter(&toolTipFilter);
    }
}

void MainWindow::loadFonts()
{
    const QString resources = bundleResourceFolder();
    const int mono = QFontDatabase::addApplicationFont(resources + QStringLiteral("DroidSansMono.ttf"));
    const int futura = QFontDatabase::addApplicationFont(resources + QStringLiteral("FuturaPT-Book.otf"));

    // The files may hold free stand-ins with family names of their own: the names the style
    // sheets use then lead to them. A name the system itself provides is still taken first.
    const auto leadTo = [](const QString &family, int fontId) {
        const QString provided = QFontDatabase::applicationFontFamilies(fontId).value(0);
        if (!provided.isEmpty() && provided != family) {
            QFont::insertSubstitution(family, provided);
        }
    };
    leadTo(QStringLiteral("Droid Sans Mono"), mono);
    leadTo(QStringLiteral("Futura PT"), futura);
    leadTo(QStringLiteral("Futura"), futura);
}

void MainWindow::loadData()
{
    presetInterface->slotUpdateJSONPath();
    presetInterface->slotReadJSON();
    presetInterface->slotPopulatePresetMenu(ui->presetmenu);
    presetInterface->slotRecallPreset(0);
    globalPresetInterface->slotRecallSettings();
    setlistTab->slotRecallSetlist();
}

QMenu *MainWindow::addMenu(const QString &title, const QString &objectName)
{
#ifdef Q_OS_MACOS
    QMenu *menu = new QMenu(title);
#else
    QMenu *menu = new QMenu(title, mainMenuBar);
#endif
    menu->setObjectName(objectName);
    mainMenuBar->addMenu(menu);
    return menu;
}

void MainWindow::slotInitMenuBar()
{
#ifdef Q_OS_MACOS
    mainMenuBar = new QMenuBar(nullptr);
#else
    mainMenuBar = new QMenuBar(this);
    setMenuBar(mainMenuBar);
#endif
    QMenu *fileMenu = addMenu(QStringLiteral("File"), QStringLiteral("FileMenu"));
    QMenu *editMenu = addMenu(QStringLiteral("Edit"), QStringLiteral("EditMenu"));
    QMenu *hardwareMenu = addMenu(QStringLiteral("Hardware"), QStringLiteral("HardwareMenu"));
    QMenu *helpMenu = addMenu(QStringLiteral("Help"), QStringLiteral("HelpMenu"));

    QAction *exportAction = fileMenu->addAction(QStringLiteral("Export Preset"));
    exportAction->setObjectName(QStringLiteral("exportPreset"));
    connect(exportAction, SIGNAL(triggered()), importExportHandler, SLOT(slotExportPreset()));
    QAction *importAction = fileMenu->addAction(QStringLiteral("Import Preset"));
    importAction->setObjectName(QStringLiteral("importPreset"));
    connect(importAction, SIGNAL(triggered()), importExportHandler, SLOT(slotImportPreset()));
    QAction *importOldAction = fileMenu->addAction(QStringLiteral("Import All Presets from V1.0"));
    importOldAction->setObjectName(QStringLiteral("importOldPresets"));
    connect(importOldAction, SIGNAL(triggered()), importExportHandler, SLOT(slotImportOldPreset()));

    clearPresetAction = editMenu->addAction(QStringLiteral("Clear Preset"));
    connect(clearPresetAction, SIGNAL(triggered()), copyPasteHandler, SLOT(slotClearPreset()));
    copyPresetAction = editMenu->addAction(QStringLiteral("Copy Preset"));
    copyPresetAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copyPresetAction, SIGNAL(triggered()), copyPasteHandler, SLOT(slotCopyPreset()));
    pasteAction = editMenu->addAction(QStringLiteral("Paste Preset"));
    pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    pasteAction->setEnabled(false);
    connect(pasteAction, SIGNAL(triggered()), copyPasteHandler, SLOT(slotPastePreset()));
    pasteToNewAction = editMenu->addAction(QStringLiteral("Paste Preset to New"));
    pasteToNewAction->setEnabled(false);
    connect(pasteToNewAction, SIGNAL(triggered()), copyPasteHandler, SLOT(slotPasteNewPreset()));
    QAction *clearSetlistAction = editMenu->addAction(QStringLiteral("Clear Setlist"));
    connect(clearSetlistAction, SIGNAL(triggered()), setlistTab, SLOT(slotClearSetlist()));
    QAction *autoPopulateAction = editMenu->addAction(QStringLiteral("Auto Populate Setlist"));
    connect(autoPopulateAction, SIGNAL(triggered()), this, SLOT(slotAutoPopulateSetlist()));

    firmwareAction = hardwareMenu->addAction(QStringLiteral("Update/Reload Firmware..."));
    firmwareAction->setEnabled(false);
    connect(firmwareAction, SIGNAL(triggered()), overlay, SLOT(raise()));
    connect(firmwareAction, SIGNAL(triggered()), overlay, SLOT(show()));
    connect(firmwareAction, SIGNAL(triggered()), this, SLOT(slotSetFwUpdateMessage()));
    connect(firmwareAction, SIGNAL(triggered()), fwoodDialog, SLOT(raise()));
    connect(firmwareAction, SIGNAL(triggered()), fwoodDialog, SLOT(show()));

    QAction *aboutAction = helpMenu->addAction(QStringLiteral("About Vantelo Editor"));
    connect(aboutAction, SIGNAL(triggered()), overlay, SLOT(raise()));
    connect(aboutAction, SIGNAL(triggered()), overlay, SLOT(show()));
    connect(aboutAction, SIGNAL(triggered()), aboutDialog, SLOT(raise()));
    connect(aboutAction, SIGNAL(triggered()), aboutDialog, SLOT(show()));
    connect(aboutAction, SIGNAL(triggered()), aboutUi->ok, SLOT(setFocus()));
    connect(aboutUi->ok, SIGNAL(clicked()), aboutDialog, SLOT(hide()));
    connect(aboutUi->ok, SIGNAL(clicked()), overlay, SLOT(hide()));
    QAction *documentationAction = helpMenu->addAction(QStringLiteral("Documentation..."));
    connect(documentationAction, SIGNAL(triggered()), this, SLOT(slotOpenDoc()));
    helpMenu->addSeparator();

    bool toolTipsShown = true;
    if (appSettings->contains(toolTipsKey)) {
        toolTipsShown = appSettings->value(toolTipsKey).toBool();
        toolTipFilter.enabled = toolTipsShown;
    } else {
        appSettings->setValue(toolTipsKey, true);
    }
    toolTipsAction = new QAction(toolTipsShown ? QStringLiteral("Hide Tool Tips") : QStringLiteral("Show Tool Tips"),
                                 helpMenu);
    connect(toolTipsAction, SIGNAL(triggered()), this, SLOT(slotEnableDisableToolTips()));
    helpMenu->addAction(toolTipsAction);
    mainMenuBar->show();
}

void MainWindow::slotConnectInterfaces()
{
    const char *recall = SIGNAL(signalRecallPreset(QVariantMap, QVariantMap));
    const char *recallSlot = SLOT(slotRecallPreset(QVariantMap, QVariantMap));
    connect(presetInterface, recall, this, recallSlot);
    connect(presetInterface, recall, keyTab, recallSlot);
    for (KeyEdit *keyEdit : keyTab->keyEdits) {
        connect(presetInterface, recall, keyEdit, recallSlot);
    }
    connect(presetInterface, recall, midiTab, recallSlot);
    for (int row = MidiTab::numModlines - 1; row >= 0; --row) {
        connect(presetInterface, recall, midiTab->modlineRows[row], recallSlot);
    }
    connect(globalPresetInterface, SIGNAL(signalRecallSettings(QVariantMap, QVariantMap)), settingsTab,
            SLOT(slotRecallPreset(QVariantMap, QVariantMap)));

    const char *store = SIGNAL(signalStoreValue(QString, QVariant, int));
    const char *check = SIGNAL(signalCheckSavedState());
    const char *storeSlot = SLOT(slotStoreValue(QString, QVariant, int));
    const char *checkSlot = SLOT(slotCheckSaveState());
    QList<QObject *> editors{this};
    for (KeyEdit *keyEdit : keyTab->keyEdits) {
        editors << keyEdit;
    }
    editors << midiTab;
    for (Modlines *row : midiTab->modlineRows) {
        editors << row;
    }
    for (QObject *editor : editors) {
        connect(editor, store, presetInterface, storeSlot);
        connect(editor, check, presetInterface, checkSlot);
    }
    connect(settingsTab, SIGNAL(signalStoreValue(QString, QVariant)), globalPresetInterface,
            SLOT(slotStoreSettings(QString, QVariant)));
    connect(settingsTab, SIGNAL(signalWriteSettings()), globalPresetInterface, SLOT(slotWriteSettings()));

    connect(ui->save, SIGNAL(clicked()), presetInterface, SLOT(slotSavePreset()));
    connect(ui->revert, SIGNAL(clicked()), presetInterface, SLOT(slotRevertPreset()));
    connect(presetInterface, SIGNAL(signalPresetDirty(bool)), this, SLOT(slotDisplaySaveState(bool)));
    connect(setlistTab, SIGNAL(signalSetlistDirty()), this, SLOT(slotShowGlobalDirtyStates()));
    // The edited preset may have come into the setlist or left it.
    connect(setlistTab, SIGNAL(signalSetlistDirty()), this, SLOT(slotShowPresetInSetlist()));
    connect(settingsTab, SIGNAL(signalSettingsDirty()), this, SLOT(slotShowGlobalDirtyStates()));

    connect(ui->saveas, SIGNAL(clicked()), overlay, SLOT(raise()));
    connect(ui->saveas, SIGNAL(clicked()), overlay, SLOT(show()));
    connect(ui->saveas, SIGNAL(clicked()), saveAsDialog, SLOT(raise()));
    connect(ui->saveas, SIGNAL(clicked()), saveAsDialog, SLOT(show()));
    connect(ui->saveas, SIGNAL(clicked()), saveAsUi->name, SLOT(setFocus()));
    connect(saveAsUi->cancel, SIGNAL(clicked()), saveAsDialog, SLOT(close()));
    connect(saveAsUi->cancel, SIGNAL(clicked()), overlay, SLOT(close()));
    connect(saveAsUi->name, SIGNAL(textChanged(QString)), this, SLOT(slotValueChanged()));
    connect(saveAsUi->save, SIGNAL(clicked()), this, SLOT(slotSaveAs()));
    connect(this, SIGNAL(signalSaveAs(QString)), presetInterface, SLOT(slotSavePresetAs(QString)));
    // SAVE of the empty store's preset asks for its name, as SAVE AS does.
    connect(presetInterface, SIGNAL(signalSaveNeedsName()), ui->saveas, SLOT(click()));

    const QList<QObject *> presetListChangers{presetInterface, copyPasteHandler, importExportHandler};
    for (QObject *changer : presetListChangers) {
        connect(changer, SIGNAL(signalAddOrRemovePreset()), this, SLOT(slotPopulatePresetMenu()));
    }
    for (QObject *changer : presetListChangers) {
        connect(changer, SIGNAL(signalPresetMenu(int)), this, SLOT(slotSetPresetMenu(int)));
    }
    connect(presetInterface, SIGNAL(signalPresetRenamed(int, QString)), this,
            SLOT(slotShowPresetName(int, QString)));

    connect(ui->deletepreset, SIGNAL(clicked()), overlay, SLOT(raise()));
    connect(ui->deletepreset, SIGNAL(clicked()), overlay, SLOT(show()));
    connect(ui->deletepreset, SIGNAL(clicked()), deleteDialog, SLOT(raise()));
    connect(ui->deletepreset, SIGNAL(clicked()), deleteDialog, SLOT(show()));
    connect(ui->deletepreset, SIGNAL(clicked()), deleteUi->delete_2, SLOT(setFocus()));
    connect(deleteUi->cancel, SIGNAL(clicked()), deleteDialog, SLOT(close()));
    connect(deleteUi->cancel, SIGNAL(clicked()), overlay, SLOT(close()));
    connect(deleteUi->delete_2, SIGNAL(clicked()), presetInterface, SLOT(slotDeletePreset()));
    connect(deleteUi->delete_2, SIGNAL(clicked()), this, SLOT(slotPopulatePresetMenu()));
    connect(deleteUi->delete_2, SIGNAL(clicked()), deleteDialog, SLOT(close()));
    connect(deleteUi->delete_2, SIGNAL(clicked()), overlay, SLOT(close()));
    connect(presetInterface, SIGNAL(signalPopulateSetlistMenus(QComboBox *)), setlistTab,
            SLOT(slotPopulateSetlistMenus(QComboBox *)));

    connect(copyPasteHandler, SIGNAL(signalUpdatePasteAvailability()), this, SLOT(slotUpdatePasteAvailability()));
    connect(importExportHandler, SIGNAL(signalPathFound()), overlay, SLOT(show()));
    connect(importExportHandler, SIGNAL(signalPathFound()), importOldFoundDialog, SLOT(show()));
    connect(importExportHandler, SIGNAL(signalPathFound()), importOldFoundDialog, SLOT(raise()));
    connect(importExportHandler, SIGNAL(signalImportingComplete()), importOldFoundDialog, SLOT(hide()));
    connect(importExportHandler, SIGNAL(signalImportingComplete()), overlay, SLOT(hide()));
    connect(importExportHandler, SIGNAL(signalImportingComplete()), this, SLOT(slotShowNextFileNotice()),
            Qt::QueuedConnection);
    connect(importExportHandler, SIGNAL(signalPathNotFound()), overlay, SLOT(show()));
    connect(importExportHandler, SIGNAL(signalPathNotFound()), importOldNotFoundDialog, SLOT(show()));
    connect(importExportHandler, SIGNAL(signalPathNotFound()), importOldNotFoundDialog, SLOT(raise()));
    connect(importExportHandler, SIGNAL(signalPathNotFound()), importOldNotFoundUi->ok, SLOT(setFocus()));
    connect(importOldNotFoundUi->ok, SIGNAL(clicked()), importOldNotFoundDialog, SLOT(hide()));
    connect(importOldNotFoundUi->ok, SIGNAL(clicked()), overlay, SLOT(hide()));
    connect(importExportHandler, SIGNAL(signalImportingPresetNum(QString)), importOldFoundUi->importMessage,
            SLOT(setText(QString)));
    connect(importExportHandler, SIGNAL(signalNothingImported(QString, QString)), this,
            SLOT(slotNoticeNothingImported(QString, QString)));
    connect(importExportHandler, SIGNAL(signalNothingExported(QString, QString)), this,
            SLOT(slotNoticeNothingExported(QString, QString)));
    connect(fileNoticeUi->ok, SIGNAL(clicked()), fileNoticeDialog, SLOT(hide()));
    connect(fileNoticeUi->ok, SIGNAL(clicked()), overlay, SLOT(hide()));
    connect(fileNoticeUi->ok, SIGNAL(clicked()), this, SLOT(slotShowNextFileNotice()));

    connect(tabArea, SIGNAL(currentChanged(int)), midiTab, SLOT(slotTabView(int)));
    connect(tabArea, SIGNAL(currentChanged(int)), this, SLOT(slotTabSizing(int)));
    connect(presetInterface, recall, midiTab, SLOT(slotRecallShowingModlines(QVariantMap, QVariantMap)));
    connect(midiTab, SIGNAL(signalWindowHeight(int)), this, SLOT(slotMidiTabHeight(int)));
    for (Modlines *row : midiTab->modlineRows) {
        connect(midiTab, SIGNAL(signalDeleteModline(int, int)), row, SLOT(slotHideModline(int, int)));
    }

    connectDeviceLink();
    connect(&imageFormatter.deviceManager, SIGNAL(sigSysex(char *, int)), sysexManager,
            SLOT(slotSendSettingsOrPresetImage(char *, int)), Qt::DirectConnection);
    connect(ui->update, SIGNAL(clicked()), this, SLOT(slotCleanUpSetlist()));
}

void MainWindow::connectFirmwareOffer(const char *signal)
{
    connect(sysexManager, signal, overlay, SLOT(show()));
    connect(sysexManager, signal, overlay, SLOT(raise()));
    connect(sysexManager, signal, fwoodDialog, SLOT(show()));
    connect(sysexManager, signal, fwoodDialog, SLOT(raise()));
    connect(sysexManager, signal, fwoodUi->update, SLOT(setFocus()));
}

void MainWindow::connectDeviceLink()
{
    connect(this, SIGNAL(signalClosePorts()), sysexManager, SLOT(slotClosePorts()));
    connect(sysexManager, SIGNAL(signalConnected(bool)), this, SLOT(slotShowConnection(bool)));
    connect(sysexManager, SIGNAL(signalFwVersion(QString)), fwoodUi->found, SLOT(setText(QString)));
    connect(sysexManager, SIGNAL(signalFwVersion(QString)), aboutUi->found, SLOT(setText(QString)));
    connect(sysexManager, SIGNAL(signalStartTimer(int)), sysexManager, SLOT(slotStartTimer(int)));
    connect(sysexManager, SIGNAL(signalStopTimer()), sysexManager, SLOT(slotStopTimer()));

    connect(sysexManager, SIGNAL(signalOpenFwDialog()), this, SLOT(slotSetFwUpdateMessage()));
    connect(sysexManager, SIGNAL(signalOpenFwDialog()), this, SLOT(slotWithdrawFirmwareNotices()));
    connectFirmwareOffer(SIGNAL(signalOpenFwDialog()));
    connect(fwoodUi->cancel, SIGNAL(clicked()), overlay, SLOT(close()));
    connect(fwoodUi->cancel, SIGNAL(clicked()), fwoodDialog, SLOT(close()));
    connect(fwoodUi->cancel, SIGNAL(clicked()), sysexManager, SLOT(slotCancelFwUpdate()));
    connect(fwoodUi->cancel, SIGNAL(clicked()), fwProgressDialog, SLOT(close()));
    connect(fwoodUi->update, SIGNAL(clicked()), fwoodDialog, SLOT(close()));
    connect(fwoodUi->update, SIGNAL(clicked()), fwProgressDialog, SLOT(show()));
    connect(fwoodUi->update, SIGNAL(clicked()), fwProgressDialog, SLOT(raise()));
    connect(fwoodUi->update, SIGNAL(clicked()), this, SLOT(slotFirmwareUpdateDelay()));
    // Without its file the update cannot run: the progress panel gives way to the notice.
    connect(sysexManager, SIGNAL(signalFwFileUnreadable(QString)), this,
            SLOT(slotNoticeUnreadableFirmwareFile(QString)));
    // The file did not reach the device whole, or none of it went: the progress panel gives way
    // to the notice. An old firmware the device still answers with brings the offer back.
    connect(sysexManager, SIGNAL(signalFwPortNotOpened(QString)), this,
            SLOT(slotNoticeFirmwarePortNotOpened(QString)));
    connect(sysexManager, SIGNAL(signalFwDeviceWentBeforeUpdate(QString)), this,
            SLOT(slotNoticeFirmwareDeviceWent(QString)));
    connect(sysexManager, SIGNAL(signalFwNotWhole()), this, SLOT(slotNoticeFirmwareNotWhole()));
    connect(sysexManager, SIGNAL(signalFwTransferred()), this, SLOT(slotFirmwareTransferred()));
    connect(sysexManager, SIGNAL(signalFwDeviceNotBack(QString)), this, SLOT(slotNoticeDeviceNotBack(QString)));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), this, SLOT(slotWithdrawFirmwareNotices()));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), fwProgressDialog, SLOT(close()));
    // Above the overlay as every panel is, also once the progress panel has given way to a notice.
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), overlay, SLOT(show()));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), overlay, SLOT(raise()));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), fwUpdateCompleteDialog, SLOT(show()));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), fwUpdateCompleteDialog, SLOT(raise()));
    connect(sysexManager, SIGNAL(signalFwUpdateFinished()), fwUpdateCompleteUi->ok, SLOT(setFocus()));
    connect(fwUpdateCompleteUi->ok, SIGNAL(clicked()), fwUpdateCompleteDialog, SLOT(close()));
    connect(fwUpdateCompleteUi->ok, SIGNAL(clicked()), overlay, SLOT(close()));
    connect(fwUpdateCompleteUi->ok, SIGNAL(clicked()), sysexManager, SLOT(slotResetVariables()));
    connect(fwUpdateCompleteUi->ok, SIGNAL(clicked()), this, SLOT(slotMarkWhatTheUpdateOverwrote()));
}

QList<QComboBox *> MainWindow::displayNameMenus() const
{
    return {ui->preset_displayname_1, ui->preset_displayname_2, ui->preset_displayname_3, ui->preset_displayname_4};
}

void MainWindow::slotConnectElements()
{
    for (QComboBox *menu : displayNameMenus()) {
        connect(menu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotValueChanged()));
    }
}

void MainWindow::slotDisconnectElements()
{
    for (QComboBox *menu : displayNameMenus()) {
        disconnect(menu, SIGNAL(currentIndexChanged(int)), this, SLOT(slotValueChanged()));
    }
}

void MainWindow::slotValueChanged()
{
    if (auto *menu = qobject_cast<QComboBox *>(sender())) {
        Q_EMIT signalStoreValue(menu->objectName(), QVariant(menu->currentText()), -1);
    } else if (auto *field = qobject_cast<QLineEdit *>(sender())) {
        // Blanks alone name nothing: the name loses them at both ends.
        const bool named = !field->text().trimmed().isEmpty();
        saveAsUi->save->setEnabled(named);
        if (named) {
            saveAsUi->save->setDefault(true);
        }
    }
    Q_EMIT signalCheckSavedState();
}

void MainWindow::slotRecallPreset(QVariantMap preset, QVariantMap)
{
    slotDisconnectElements();
    for (QComboBox *menu : displayNameMenus()) {
        menu->setCurrentIndex(menu->findText(preset.value(menu->objectName()).toString()));
    }
    slotConnectElements();
}

void MainWindow::slotDisplaySaveState(bool dirty)
{
    presetDirty = dirty;
    ui->save->setStyleSheet(dirty ? QLatin1String(dirtySaveStyle) : QString());
    slotShowPresetInSetlist();
}

void MainWindow::slotShowPresetInSetlist()
{
    presetInSetlistDirty = false;
    const QString current = ui->presetmenu->currentText();
    // The empty store's preset has no name in the menu, and a slot without a name does not hold it.
    if (presetDirty && !current.isEmpty()) {
        for (const QVariant &entry : setlistTab->setlistMap) {
            presetInSetlistDirty = presetInSetlistDirty || entry.toString() == current;
        }
    }
    if (closeAfterSend && isSending) {
        ui->update->setText(QStringLiteral("Finishing the send..."));
    } else {
        ui->update->setText(presetInSetlistDirty ? QStringLiteral("Save and Send Setlist")
                                                 : QStringLiteral("Send Setlist to Vantelo"));
    }
}

void MainWindow::slotSaveAs()
{
    const QString name = presetInterface->slotAppendSuffixToNewPresetName(saveAsUi->name->text());
    Q_EMIT signalSaveAs(name);
    saveAsDialog->close();
    overlay->close();
    saveAsUi->name->clear();
}

void MainWindow::slotPopulatePresetMenu()
{
    presetInterface->slotPopulatePresetMenu(ui->presetmenu);
    if (sender() && sender()->objectName().contains(QLatin1String("delete"))) {
        // The refilled menu shows the current preset again: the one a delete moved to, or the
        // one a delete the store file did not take left in place.
        ui->presetmenu->setCurrentIndex(presetInterface->currentPresetIndex);
        setlistTab->slotRecallSetlist();
        setlistTab->slotPopulateSetlistAfterDelete(ui->presetmenu);
    }
}

void MainWindow::slotShowPresetName(int presetNum, QString presetName)
{
    // The item changes in place: the menu keeps its selection and recalls nothing. The setlist
    // menus take the new list and then show their slots as the setlist names them.
    ui->presetmenu->setItemText(presetNum, presetName);
    setlistTab->slotPopulateSetlistMenus(ui->presetmenu);
    setlistTab->slotRecallSetlist();
}

void MainWindow::slotSetPresetMenu(int presetNum)
{
    // Only presets that exist can be shown: with none, the editors get the default preset.
    const int count = presetInterface->slotGetNumPresetsInJson();
    const int shown = count == 0 ? -1 : qMin(presetNum, count - 1);
    ui->presetmenu->setCurrentIndex(shown);
    presetInterface->slotRecallPreset(shown);
    setlistTab->slotRecallSetlist();
}

void MainWindow::slotCleanUpSetlist()
{
    isSending = true;
    connectionLostWhileSending = false;
    // What the send saves is what the setlist holds now, whatever changed since the last report.
    presetInterface->slotCheckSaveState();
    if (!keepWhatTheSendCarries()) {
        isSending = false;
        return;
    }
    // Nothing else goes to the device inside this send's wait: no second send, no firmware.
    enableDeviceCommands(false);
    slotSendPresets();
    if (closedDuringSend) {
        return;
    }
    enableDeviceCommands(sysexManager->connected);
    const SysexManager::SendProgress &send = sysexManager->sendProgress();
    const bool arrivedWhole = !send.broken && (!send.followed || send.arrived == send.total);
    if (endCloseWait(arrivedWhole)) {
        return;
    }
    // Gone before a port poll showed it: the window still showed the device connected.
    if (send.deviceAbsent) {
        queueFileNotice({setlistNotSentHeading, sysexManager->portName,
            QStringLiteral("The Vantelo is not connected. Nothing was sent to it.")});
    } else if (!arrivedWhole && send.followed) {
        // Where the port cannot tell how much arrived, the connection shows that the device went.
        noticeSendCut();
    } else if (arrivedWhole && sysexManager->connected && !connectionLostWhileSending) {
        unmarkWhatTheSendCarried();
    }
}

bool MainWindow::keepWhatTheSendCarries()
{
    // The device gets what the editor keeps: the shown preset when the setlist names it, the
    // compacted setlist and the settings, each written first. A file that does not take its
    // write calls the send off, with SAVE and the marks left as they are.
    writingForSend = true;
    // Told once in this send, whether or not it was told before.
    slotForgetFileProblem(setlistTab->setlistJsonPath);
    slotForgetFileProblem(globalPresetInterface->settingsJsonPath);
    if (presetInSetlistDirty) {
        presetInterface->slotSavePreset();
    }
    // A save the store file did not take leaves the preset unsaved.
    bool kept = !presetInSetlistDirty;
    if (kept) {
        setlistTab->slotCleanUpSetlist();
        // The compaction writes only what it moved: the file is to hold all of it.
        kept = setlistTab->slotWriteSetlist() && globalPresetInterface->slotWriteSettings();
    }
    writingForSend = false;
    return kept;
}

void MainWindow::unmarkWhatTheSendCarried()
{
    // Changed while the send went out, it is not what the device got.
    if (setlistTab->setlistMap == lastSent.setlist && setlistPresetMap() == lastSent.presets) {
        tabArea->setTabText(2, QStringLiteral("Setlist"));
    }
    if (globalPresetInterface->globalSettings() == lastSent.settings) {
        tabArea->setTabText(3, QStringLiteral("Settings"));
    }
}

void MainWindow::noticeSendCut()
{
    const SysexManager::SendProgress &send = sysexManager->sendProgress();
    const QString arrived = QStringLiteral("%1 of %2 bytes arrived. ").arg(send.arrived).arg(send.total);
    if (send.cargo == SysexManager::Cargo::Firmware) {
        replaceProgressWithNotice({firmwareCutHeading, sysexManager->portName,
            arrived + QStringLiteral("Update the firmware again once the Vantelo is connected.")});
    } else {
        queueFileNotice({setlistCutHeading, sysexManager->portName, arrived + QStringLiteral("Send the setlist again.")});
    }
}

QVariantMap MainWindow::setlistPresetMap(QList<int> *leftOut) const
{
    // The saved preset each name stands for: of several with one name, the last in store order.
    // One pass over the store, not one per slot: with a full store that took seconds.
    QHash<QString, QVariant> savedByName;
    const int numPresets = presetInterface->slotGetNumPresetsInJson();
    for (int j = 0; j < numPresets; ++j) {
        const QVariant saved = presetInterface->jsonMasterMap.value(presetInterface->slotGetPresetStringFromInt(j));
        savedByName.insert(saved.toMap().value(QStringLiteral("preset_name")).toString(), saved);
    }
    // Found presets are numbered without gaps in slot order, so an entry that names no saved
    // preset cannot push the later ones out of the image.
    QVariantMap presets;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        const auto entry = setlistTab->setlistMap.constFind(QString::number(slot));
        if (entry == setlistTab->setlistMap.constEnd() || entry.value().toString() == emptySlot) {
            continue;
        }
        const QString name = entry.value().toString();
        const QVariant found = savedByName.value(name);
        if (found.isValid()) {
            presets.insert(QString::number(presets.size()), found);
        } else if (leftOut) {
            leftOut->append(slot);
        }
    }
    return presets;
}

void MainWindow::slotSendPresets()
{
    sysexManager->beginSend();
    QList<int> leftOut;
    lastSent = {globalPresetInterface->globalSettings(), setlistTab->setlistMap, setlistPresetMap(&leftOut)};
    for (int slot : qAsConst(leftOut)) {
        qDebug() << "Setlist slot" << slot << "names no saved preset and is not sent:"
                 << lastSent.setlist.value(QString::number(slot)).toString();
    }
    slotSendSettings(lastSent.settings);
    imageFormatter.formatImage(lastSent.presets);
    waitUntilSendEnds();
    isSending = false;
}

void MainWindow::slotSendSettings(QVariantMap settings)
{
    imageFormatter.formatSettings(settings);
}

void MainWindow::slotShowGlobalDirtyStates()
{
    if (!sender() || !sysexManager->connected) {
        return;
    }
    if (sender()->objectName().contains(QLatin1String("Settings"))) {
        tabArea->setTabText(3, QStringLiteral("*Settings"));
    } else {
        tabArea->setTabText(2, QStringLiteral("*Setlist"));
    }
}

void MainWindow::enableDeviceCommands(bool enabled)
{
    ui->update->setEnabled(enabled);
    firmwareAction->setEnabled(enabled);
    // The offer's own UPDATE too: an offer the device's reply brings up during a send waits for it.
    fwoodUi->update->setEnabled(enabled);
}

void MainWindow::slotShowConnection(bool connection)
{
    // Nothing else goes to the device while a send goes out: its end gives the commands back.
    enableDeviceCommands(connection && !isSending);
    if (connection) {
        ui->connected->setStyleSheet(QLatin1String(connectedStyle));
        ui->connected->setText(QStringLiteral("IS CONNECTED"));
        sysexManager->slotSendFwQuery();
    } else {
        connectionLostWhileSending = isSending;
        ui->connected->setStyleSheet(QLatin1String(notConnectedStyle));
        ui->connected->setText(QStringLiteral("IS NOT CONNECTED"));
        aboutUi->found->setText(QStringLiteral("Not Connected"));
    }
}

void MainWindow::slotNoticeFileProblem(QString path, QString problem)
{
    // The settings and setlist files are written on their own after every change: told once
    // until a write succeeds again. Every other write answers a command the user just gave.
    const bool writtenOnItsOwn = (globalPresetInterface && path == globalPresetInterface->settingsJsonPath)
        || (setlistTab && path == setlistTab->setlistJsonPath);
    if (writtenOnItsOwn && noticedFiles.contains(path)) {
        return;
    }
    noticedFiles.insert(path);
    // A write the send needed failed: the send is called off too.
    if (writingForSend) {
        problem += QStringLiteral("\nNothing was sent to the Vantelo.");
    }
    queueFileNotice({keptFileHeading, path, problem});
}

void MainWindow::slotNoticeUnwritableFolder(QString folder, QString problem)
{
    // Once a session, for all the files of the folder that may only be read.
    if (noticedFiles.contains(folder)) {
        return;
    }
    noticedFiles.insert(folder);
    queueFileNotice({keptFileHeading, folder, problem});
}

void MainWindow::slotForgetFileProblem(QString path)
{
    noticedFiles.remove(path);
}

void MainWindow::slotNoticeUnreadableFirmwareFile(QString path)
{
    // Every time: each notice answers an update the user has just asked for.
    replaceProgressWithNotice({firmwareNotSentHeading, path,
        QStringLiteral("The firmware file is missing or cannot be read. Nothing was sent to the Vantelo.")});
}

void MainWindow::slotNoticeFirmwarePortNotOpened(QString port)
{
    replaceProgressWithNotice({firmwareNotSentHeading, port,
        QStringLiteral("Its port could not be opened. Nothing was sent to the Vantelo.")});
}

void MainWindow::slotNoticeFirmwareDeviceWent(QString port)
{
    replaceProgressWithNotice({firmwareNotSentHeading, port,
        QStringLiteral("The Vantelo went before the update began. Nothing was sent to it.")});
}

void MainWindow::slotNoticeFirmwareNotWhole()
{
    endCloseWait(false);
    noticeSendCut();
}

void MainWindow::slotNoticeDeviceNotBack(QString port)
{
    // The device may still come back and finish the update; the window is not held meanwhile.
    if (!fwProgressDialog->isVisible()) {
        return;
    }
    // Where the device went as the file's last bytes left, that it had them all is a guess.
    const QString whatItHad = sysexManager->sendProgress().endInferred
        ? QStringLiteral("It went as the last bytes of the firmware file went out. Once it is connected again, the "
                         "editor asks for its firmware, and offers the update again if it is still the old one.")
        : QStringLiteral("It has had the whole firmware file. Once it is connected again, the editor asks for its "
                         "firmware.");
    replaceProgressWithNotice({deviceNotBackHeading, port, whatItHad});
}

void MainWindow::slotFirmwareTransferred()
{
    endCloseWait(true);
}

void MainWindow::slotMarkWhatTheUpdateOverwrote()
{
    // The update cleared the device's presets and settings: they are to be sent again.
    tabArea->setTabText(2, QStringLiteral("*Setlist"));
    tabArea->setTabText(3, QStringLiteral("*Settings"));
}

void MainWindow::slotNoticeNothingImported(QString path, QString problem)
{
    // Every time: the user asked for this import and waits for its outcome.
    queueFileNotice({nothingImportedHeading, path, problem});
}

void MainWindow::slotNoticeNothingExported(QString path, QString problem)
{
    queueFileNotice({nothingExportedHeading, path, problem});
}

void MainWindow::slotWithdrawFirmwareNotices()
{
    // The notices of how an update failed.
    const auto aboutFirmware = [](const FileNotice &notice) {
        return notice.heading == firmwareNotSentHeading || notice.heading == firmwareCutHeading
            || notice.heading == deviceNotBackHeading;
    };
    pendingFileNotices.erase(
        std::remove_if(pendingFileNotices.begin(), pendingFileNotices.end(), aboutFirmware), pendingFileNotices.end());
    if (fileNoticeDialog->isVisible() && aboutFirmware(shownNotice)) {
        fileNoticeDialog->hide();
        QMetaObject::invokeMethod(this, "slotShowNextFileNotice", Qt::QueuedConnection);
    }
}

void MainWindow::replaceProgressWithNotice(const FileNotice &notice)
{
    fwProgressDialog->close();
    queueFileNotice(notice);
}

void MainWindow::queueFileNotice(const FileNotice &notice)
{
    pendingFileNotices.append(notice);
    // Shown once the flow at hand is done: the window may still be in the making, and a panel's
    // flow closes the overlay after its work.
    QMetaObject::invokeMethod(this, "slotShowNextFileNotice", Qt::QueuedConnection);
}

void MainWindow::slotShowNextFileNotice()
{
    // An import in progress closes its panel and the overlay when it ends: the notice follows.
    if (pendingFileNotices.isEmpty() || !fileNoticeDialog->isHidden() || importOldFoundDialog->isVisible()) {
        return;
    }
    shownNotice = pendingFileNotices.takeFirst();
    const FileNotice &notice = shownNotice;
    fileNoticeUi->heading->setText(notice.heading);
    // A break point after each folder, so that a long path wraps inside the panel.
    fileNoticeUi->path->setText(QString(notice.path).replace(QLatin1Char('/'), QStringLiteral("/\u200B")));
    fileNoticeUi->problem->setText(notice.problem);
    fitFileNoticeToItsReason(fileNoticeDialog, fileNoticeUi);
    overlay->raise();
    overlay->show();
    fileNoticeDialog->raise();
    fileNoticeDialog->show();
    fileNoticeUi->ok->setFocus();
}

void MainWindow::slotUpdatePasteAvailability()
{
    if (!copyPasteHandler->copiedPresetMap.isEmpty()) {
        pasteAction->setEnabled(true);
        pasteToNewAction->setEnabled(true);
    }
}

void MainWindow::slotOpenDoc()
{
    // Without a browser nothing else would show: the user is given the address to open elsewhere.
    if (!QDesktopServices::openUrl(QUrl(QString::fromLatin1(manualAddress)))) {
        queueFileNotice({manualNotOpenedHeading, QString::fromLatin1(manualAddress),
            QStringLiteral("No web browser could open it. The manual is at the address above.")});
    }
}

void MainWindow::slotEnableDisableToolTips()
{
    const bool wereShown = appSettings->value(toolTipsKey, false).toBool();
    toolTipsAction->setText(wereShown ? QStringLiteral("Show Tool Tips") : QStringLiteral("Hide Tool Tips"));
    appSettings->setValue(toolTipsKey, !wereShown);
    toolTipFilter.enabled = !wereShown;
}

void MainWindow::slotAutoPopulateSetlist()
{
    setlistTab->slotAutoPopulateSetlist(ui->presetmenu);
}

void MainWindow::slotTabSizing(int index)
{
    switch (index) {
    case 0:
        setFixedWindowHeight(startWindowHeight);
        tabArea->setFixedHeight(startTabAreaHeight);
        break;
    case 1:
        presetInterface->slotRecallPreset(-1);
        setFixedWindowHeight(windowHeight);
        break;
    case 2:
        setFixedWindowHeight(690);
        tabArea->setFixedHeight(545);
        break;
    case 3:
        setFixedWindowHeight(365);
        tabArea->setFixedHeight(220);
        centrePanelsOn(372, 175);
        return;
    default:
        break;
    }
    centrePanels();
}

void MainWindow::slotMidiTabHeight(int numModlinesShowing)
{
    const int height = 469 + 36 * numModlinesShowing;
    setFixedWindowHeight(height);
    tabArea->setFixedHeight(324 + 36 * numModlinesShowing);
    midiTabPage->setFixedHeight(324 + 36 * numModlinesShowing);
    windowHeight = height;
}

void MainWindow::slotFirmwareUpdateDelay()
{
    slotWithdrawFirmwareNotices();
    sysexManager->updateRequested = true;
    sysexManager->updateDelay->start(firmwareUpdateDelayMilliseconds);
}

void MainWindow::slotSetFwUpdateMessage()
{
    if (!sender()) {
        return;
    }
    fwoodUi->oodLabel->setText(sender()->objectName() == QLatin1String("SysexManager")
                                   ? QStringLiteral("Your firmware is out of date.")
                                   : QStringLiteral("Load the latest firmware."));
}

void MainWindow::showWhetherClosing()
{
    slotShowPresetInSetlist();
    if (closeAfterSend && sysexManager->sendProgress().cargo == SysexManager::Cargo::Firmware) {
        fwProgressUi->found->setText(QStringLiteral("Finishing the update before closing..."));
    } else {
        fwProgressUi->retranslateUi(fwProgressDialog);
    }
}

bool MainWindow::endCloseWait(bool arrivedWhole)
{
    if (!std::exchange(closeAfterSend, false)) {
        return false;
    }
    if (arrivedWhole) {
        close();
        return true;
    }
    showWhetherClosing();
    return false;
}

bool MainWindow::sendHasEnded()
{
    // Asked first, every time: the link follows the send's bytes as it answers.
    const bool goingOut = sysexManager->sendGoingOut();
    // A failed send is over at once; one that got through gives the device its three seconds.
    return !goingOut && (sysexManager->sendProgress().broken || sysexManager->sendElapsedMs() >= sendWaitMilliseconds);
}

void MainWindow::waitUntilSendEnds()
{
    // Sleeps between events: the link's follower wakes it while the bytes go out, this timer once
    // the send's time is up. Bounded: the link gives up on a send whose device no longer takes its
    // bytes.
    QTimer timeUp;
    timeUp.setSingleShot(true);
    timeUp.setTimerType(Qt::PreciseTimer);
    while (!sendHasEnded()) {
        const qint64 leftMs = sendWaitMilliseconds - sysexManager->sendElapsedMs();
        if (leftMs > 0 && !timeUp.isActive()) {
            timeUp.start(static_cast<int>(leftMs));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the ports now would cut what goes out: the setlist, whose wait is still running
    // below, or the firmware file, without all of which a device may not start again. The send's
    // end closes the window, or, where it failed, leaves it open with its notice.
    const bool failedBefore = sysexManager->sendProgress().broken;
    const bool goingOut = isSending || sysexManager->firmwareGoingOut();
    // The link's look just now found the firmware cut short: the window stays with its notice.
    if (sysexManager->sendProgress().broken && !failedBefore) {
        event->ignore();
        return;
    }
    if (goingOut && !closeAfterSend) {
        closeAfterSend = true;
        showWhetherClosing();
        event->ignore();
        return;
    }
    // Asked again while finishing: the user will not wait for what is left.
    if (goingOut) {
        sysexManager->stopSend();
        closedDuringSend = isSending;
    }
    Q_EMIT signalClosePorts();
    qDebug() << "closing...";
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (QWidget *widget : findChildren<QWidget *>()) {
            if (widget->hasFocus()) {
                widget->clearFocus();
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
