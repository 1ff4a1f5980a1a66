#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "bundlepaths.h"
#include "globalpresetinterface.h"
#include "keyedit.h"
#include "keytab.h"
#include "miditab.h"
#include "modlines.h"
#include "presetinterface.h"
#include "setlist.h"
#include "settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QSettings>
#include <QTabWidget>

namespace {
// A send in progress gets this long to finish before the ports close.
constexpr int closeWaitMilliseconds = 4000;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    presetInterface = new PresetInterface(this);
    globalPresetInterface = new GlobalPresetInterface(this);
    createDialogPanels();
    ui = new Ui_MainWindow;

    QCoreApplication::setApplicationName(QStringLiteral("Vantelo Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("DravenorInstruments"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("dravenorinstruments.com"));
    appSettings = new QSettings(this);

    windowHeight = 670;
    windowWidth = 775;

    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Vantelo Editor"));
    setGeometry(400, 35, windowWidth, windowHeight);
    setFixedSize(windowWidth, windowHeight);

    overlay->hide();
    overlay->setGeometry(0, 0, windowWidth, windowHeight);
    overlay->setStyleSheet(QStringLiteral("background: rgba(0,0,0,200);"));

    createTabs();
    setUpDialogPanels();
    slotConnectInterfaces();

    // A first recall while the store is still empty: every editor starts from an empty preset.
    ui->presetmenu->setCurrentIndex(0);
    presetInterface->slotRecallPreset(0);
    setlistTab->slotRecallSetlist();

    prepareWidgets();
    ui->centralWidget->installEventFilter(this);
    tabArea->installEventFilter(this);
    loadFonts();
    isSending = false;
    loadData();
}

MainWindow::~MainWindow()
{
    delete ui;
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
}

void MainWindow::createTabs()
{
    tabArea = new QTabWidget(this);
    tabArea->setGeometry(15, 130, 745, 525);
    tabArea->setObjectName(QStringLiteral("tabArea"));
    tabArea->setStyleSheet(QStringLiteral(
        "QTabWidget {}"
        "QTabWidget::pane {border: 10px solid rgb(89, 89, 89);}"
        "QTabWidget::tab-bar {left: 20px;}"
        "QTabBar::tab {margin-left: 5; margin-right: 5; min-width: 100px; background-color: rgb(40, 40, 40); "
        "font: 14pt 'Futura PT'; color: rgb(242, 242, 242); border-left: 3px solid rgb(89, 89, 89); "
        "border-right: 3px solid rgb(89, 89, 89); border-top: 3px solid rgb(89, 89, 89); padding: 4px;}"
        "QTabBar::tab:selected {background-color: rgb(89, 89, 89);}"));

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
    const QList<QWidget *> panels = {saveAsDialog, deleteDialog, aboutDialog, importOldFoundDialog,
                                     importOldNotFoundDialog, fwoodDialog, fwUpdateCompleteDialog, fwProgressDialog};
    for (QWidget *panel : panels) {
        panel->hide();
    }
    saveAsDialog->resize(150, 123);
    deleteDialog->resize(316, 74);
    aboutDialog->resize(232, 140);
    for (QWidget *panel : panels) {
        centrePanel(panel);
    }
}

void MainWindow::centrePanel(QWidget *panel)
{
    const int width = panel->width();
    const int height = panel->height();
    panel->setGeometry(windowWidth / 2 - width / 2, windowHeight / 2 - height / 2, width, height);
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

void MainWindow::slotConnectInterfaces()
{
    const char *recall = SIGNAL(signalRecallPreset(QVariantMap, QVariantMap));
    const char *recallSlot = SLOT(slotRecallPreset(QVariantMap, QVariantMap));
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
    auto connectEditor = [&](QObject *editor) {
        connect(editor, store, presetInterface, SLOT(slotStoreValue(QString, QVariant, int)));
        connect(editor, check, presetInterface, SLOT(slotCheckSaveState()));
    };
    for (KeyEdit *keyEdit : keyTab->keyEdits) {
        connectEditor(keyEdit);
    }
    connectEditor(midiTab);
    for (Modlines *row : midiTab->modlineRows) {
        connectEditor(row);
    }

    connect(settingsTab, SIGNAL(signalStoreValue(QString, QVariant)), globalPresetInterface,
            SLOT(slotStoreSettings(QString, QVariant)));
    connect(settingsTab, SIGNAL(signalWriteSettings()), globalPresetInterface, SLOT(slotWriteSettings()));
    connect(presetInterface, SIGNAL(signalPopulateSetlistMenus(QComboBox *)), setlistTab,
            SLOT(slotPopulateSetlistMenus(QComboBox *)));
    connect(tabArea, SIGNAL(currentChanged(int)), midiTab, SLOT(slotTabView(int)));
    connect(presetInterface, recall, midiTab, SLOT(slotRecallShowingModlines(QVariantMap, QVariantMap)));
    for (Modlines *row : midiTab->modlineRows) {
        connect(midiTab, SIGNAL(signalDeleteModline(int, int)), row, SLOT(slotHideModline(int, int)));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (isSending) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < closeWaitMilliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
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
