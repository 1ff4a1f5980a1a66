// The dialog panels hold the keyboard and the menus while they are shown, as the overlay holds
// the mouse: Tab stays on the panel, Return and Escape work its buttons, nothing typed reaches
// the widgets behind it, and no menu command runs until it closes. Panels opened above others
// hold the window through every close, each uncovered one with its overlay again.
#include "copypastehandler.h"
#include "editorundertest.h"
#include "importexporthandler.h"
#include "mainwindow.h"
#include "presetinterface.h"
#include "settings.h"
#include "storefileproblems.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

class TestPanelModality : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorUnderTest> editor;
    MainWindow *window = nullptr;

    // Opens a panel the way the editor's flows do; returns it.
    QWidget *open(const QString &panel)
    {
        if (panel == "save as") {
            editor->find<QToolButton>("saveas")->click();
            return window->saveAsDialog;
        }
        if (panel == "delete") {
            editor->find<QToolButton>("deletepreset")->click();
            return window->deleteDialog;
        }
        if (panel == "about") {
            editor->menuAction("About Vantelo Editor")->trigger();
            return window->aboutDialog;
        }
        if (panel == "wrong path") {
            Q_EMIT window->importExportHandler->signalPathNotFound();
            return window->importOldNotFoundDialog;
        }
        if (panel == "import progress") {
            Q_EMIT window->importExportHandler->signalPathFound();
            return window->importOldFoundDialog;
        }
        if (panel == "firmware offer") {
            Q_EMIT window->sysexManager->signalOpenFwDialog();
            return window->fwoodDialog;
        }
        if (panel == "firmware from the menu") {
            window->firmwareAction->trigger();
            return window->fwoodDialog;
        }
        if (panel == "firmware progress") {
            // As UPDATE shows it, without starting an update.
            Q_EMIT window->sysexManager->signalOpenFwDialog();
            window->fwProgressDialog->show();
            window->fwProgressDialog->raise();
            window->fwoodDialog->close();
            return window->fwProgressDialog;
        }
        if (panel == "update complete") {
            Q_EMIT window->sysexManager->signalOpenFwDialog();
            window->fwoodDialog->close();
            Q_EMIT window->sysexManager->signalFwUpdateFinished();
            return window->fwUpdateCompleteDialog;
        }
        if (panel == "file notice") {
            StoreFileProblems::instance().report(
                TestBundle::presetsPath("Vantelo.json"), "This file cannot be written: Permission denied.");
            // The notice waits for the flow at hand to end.
            QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
            return window->fileNoticeDialog;
        }
        qFatal("no panel %s", qPrintable(panel));
    }

    // Closes it as its flow does when it has no button.
    void close(QWidget *panel)
    {
        if (panel == window->importOldFoundDialog) {
            Q_EMIT window->importExportHandler->signalImportingComplete();
            return;
        }
        panel->close();
        window->overlay->close();
    }

    // Closes it with its own button, as the user does; panels without one as their flow does.
    void closeWithItsButton(QWidget *panel)
    {
        for (const char *name : {"cancel", "ok"}) {
            if (auto *button = panel->findChild<QPushButton *>(QLatin1String(name))) {
                button->click();
                return;
            }
        }
        close(panel);
    }

    // A click as the user makes it: to whatever the window shows at the widget's place.
    void clickThroughTheWindow(QWidget *target, QPoint at)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, at));
    }

    // The tab bar's tab that is not shown, clicked: true when it came to the front.
    bool clickOnAnotherTabSwitches()
    {
        QTabBar *bar = window->tabArea->tabBar();
        const int other = bar->currentIndex() == 0 ? 1 : 0;
        clickThroughTheWindow(bar, bar->tabRect(other).center());
        return bar->currentIndex() == other;
    }

    // The window's shown widgets above the overlay, bottom first; empty when it is not shown.
    QList<QWidget *> shownAboveTheOverlay() const
    {
        QList<QWidget *> above;
        const QObjectList stack = window->children();
        for (int i = stack.indexOf(window->overlay) + 1; window->overlay->isVisible() && i < stack.size(); ++i) {
            auto *widget = qobject_cast<QWidget *>(stack.at(i));
            if (widget && widget->isVisible()) {
                above << widget;
            }
        }
        return above;
    }

    // A key as the user presses it: to whatever has the keyboard focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    static QString focusName()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // Every menu title and command with whether it is enabled.
    QList<QPair<QString, bool>> menuStates() const
    {
        QList<QPair<QString, bool>> states;
        for (QAction *title : window->mainMenuBar->actions()) {
            states.append({title->text(), title->isEnabled()});
            for (QAction *command : title->menu()->actions()) {
                if (!command->isSeparator()) {
                    states.append({command->text(), command->isEnabled()});
                }
            }
        }
        return states;
    }

    QString savedName(int index) const
    {
        const PresetInterface *store = window->presetInterface;
        return store->jsonMasterMap.value(QStringLiteral("Preset_00%1").arg(index))
            .toMap()
            .value("preset_name")
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        EditorUnderTest::freshBundle();
        editor = std::make_unique<EditorUnderTest>();
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead", 60), EditorUnderTest::preset("Bass", 36)});
        // Connected, so that the firmware command is enabled and its panel can open.
        window = editor->startConnected();
        QVERIFY(window);
        // Asked for, as no window manager does it under a bare X server.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void cleanup()
    {
        editor.reset();
        window = nullptr;
    }

    void tabCyclesAmongThePanelsOwnWidgets_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("save as") << "save as" << QStringList {"name", "save", "cancel"};
        QTest::newRow("delete") << "delete" << QStringList {"delete_2", "cancel"};
        QTest::newRow("about") << "about" << QStringList {"ok"};
        QTest::newRow("wrong path") << "wrong path" << QStringList {"ok"};
        QTest::newRow("firmware offer") << "firmware offer" << QStringList {"update", "cancel"};
        QTest::newRow("update complete") << "update complete" << QStringList {"ok"};
        QTest::newRow("file notice") << "file notice" << QStringList {"ok"};
    }

    // From the widget the panel opens with, Tab goes round the panel's widgets in their order,
    // Shift+Tab the other way; the arrow keys on a button do the same.
    void tabCyclesAmongThePanelsOwnWidgets()
    {
        QFETCH(QString, panel);
        QFETCH(QStringList, stops);
        QWidget *shown = open(panel);
        QVERIFY(shown->isVisible());
        if (panel == "save as") {
            QTest::keyClicks(QApplication::focusWidget(), "Gig"); // enables SAVE AS
        }
        QTRY_COMPARE(focusName(), stops.first());

        for (int step = 1; step <= 2 * stops.size(); ++step) {
            press(Qt::Key_Tab);
            QCOMPARE(focusName(), stops.at(step % stops.size()));
            QVERIFY(shown->isAncestorOf(QApplication::focusWidget()));
        }
        for (int step = 1; step <= 2 * stops.size(); ++step) {
            press(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focusName(), stops.at((2 * stops.size() - step) % stops.size()));
        }
        if (stops.size() > 1) {
            shown->findChild<QPushButton *>(stops.at(1))->setFocus();
            press(Qt::Key_Right);
            QCOMPARE(focusName(), stops.at(2 % stops.size()));
            press(Qt::Key_Left);
            QCOMPARE(focusName(), stops.at(1));
        }
        QVERIFY(shown->isVisible());
        window->grab().save(
            QStringLiteral("%1/held %2.png").arg(QCoreApplication::applicationDirPath(), QTest::currentDataTag()));
    }

    void keysNeverReachTheWidgetsBehind_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("firmware from the menu, which leaves the focus where it was") << "firmware from the menu";
        QTest::newRow("save as, the focus moved behind it") << "save as";
        QTest::newRow("delete, the focus moved behind it") << "delete";
    }

    // The focus on a display-name menu behind the panel: keys that would edit the preset there
    // go nowhere, and Tab takes the focus onto the panel.
    void keysNeverReachTheWidgetsBehind()
    {
        QFETCH(QString, panel);
        auto *displayName = editor->find<QComboBox>("preset_displayname_1");
        displayName->setFocus();
        QTRY_VERIFY(displayName->hasFocus());
        QWidget *shown = open(panel);
        displayName->setFocus();
        QTRY_VERIFY(displayName->hasFocus());
        const QString before = displayName->currentText();

        for (int key : {Qt::Key_Down, Qt::Key_Z, Qt::Key_Space, Qt::Key_End, Qt::Key_PageDown}) {
            press(key);
        }
        QCOMPARE(displayName->currentText(), before);
        QVERIFY(!displayName->view()->isVisible());
        QVERIFY(editor->find<QToolButton>("save")->styleSheet().isEmpty());
        QCOMPARE(window->presetInterface->jsonMasterMapCopy, window->presetInterface->jsonMasterMap);

        press(Qt::Key_Tab);
        QVERIFY(shown->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(shown->isVisible());
    }

    void menuCommandsWaitForThePanel_data()
    {
        QTest::addColumn<QString>("panel");
        for (const char *panel : {"save as", "delete", "about", "wrong path", "import progress", "firmware offer",
                 "firmware progress", "update complete", "file notice"}) {
            QTest::newRow(panel) << QString::fromLatin1(panel);
        }
    }

    // While the panel is shown every menu title and command is disabled, shortcuts included;
    // afterwards each is as it was (the paste commands stay disabled: nothing was copied).
    void menuCommandsWaitForThePanel()
    {
        QFETCH(QString, panel);
        const QList<QPair<QString, bool>> before = menuStates();
        QVERIFY(window->firmwareAction->isEnabled());
        QVERIFY(!window->pasteAction->isEnabled());

        QWidget *shown = open(panel);
        QVERIFY(shown->isVisible());
        for (const auto &state : menuStates()) {
            QVERIFY2(!state.second, qPrintable(state.first));
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_C,
            Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window->copyPasteHandler->copiedPresetMap.isEmpty());

        close(shown);
        QVERIFY(!shown->isVisible());
        QCOMPARE(menuStates(), before);
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!window->copyPasteHandler->copiedPresetMap.isEmpty());
    }

    // What changes a command's state while a panel is shown still counts when it closes.
    void menuChangesMadeUnderAPanelHold()
    {
        open("save as");
        editor->device->unplug();
        QTRY_VERIFY(!window->sysexManager->connected);
        open("delete"); // a second panel above the first
        window->deleteDialog->findChild<QPushButton *>("cancel")->click();
        QVERIFY(!window->firmwareAction->isEnabled()); // the save-as panel is still shown
        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        QVERIFY(!window->firmwareAction->isEnabled());
        EditorUnderTest::button(window->saveAsDialog, "cancel")->click();
        QVERIFY(window->firmwareAction->isEnabled());

        open("save as");
        editor->device->unplug();
        QTRY_VERIFY(!window->sysexManager->connected);
        EditorUnderTest::button(window->saveAsDialog, "cancel")->click();
        QVERIFY(!window->firmwareAction->isEnabled());
        QVERIFY(editor->menuAction("Import Preset")->isEnabled());
    }

    void theUncoveredPanelIsHeldAgain_data()
    {
        QTest::addColumn<QString>("below");
        QTest::addColumn<QString>("above");
        const QList<QPair<const char *, const char *>> stacks {{"save as", "firmware offer"},
            {"save as", "file notice"}, {"save as", "firmware progress"}, {"delete", "firmware offer"},
            {"about", "file notice"}, {"wrong path", "firmware offer"}, {"import progress", "firmware offer"},
            {"firmware offer", "file notice"}, {"file notice", "firmware offer"}};
        for (const auto &stack : stacks) {
            QTest::addRow("%s under %s", stack.first, stack.second)
                << QString::fromLatin1(stack.first) << QString::fromLatin1(stack.second);
        }
    }

    // A panel opened above another holds the window above the overlay; once it closes, the
    // panel below has the overlay, the keyboard, the mouse and the menus held again until it too
    // is closed.
    void theUncoveredPanelIsHeldAgain()
    {
        QFETCH(QString, below);
        QFETCH(QString, above);
        const QList<QPair<QString, bool>> menusBefore = menuStates();
        QWidget *lower = open(below);
        QWidget *upper = open(above);
        QVERIFY(lower->isVisible());
        QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {upper});
        QVERIFY(!clickOnAnotherTabSwitches());

        closeWithItsButton(upper);
        QVERIFY(!upper->isVisible());
        QVERIFY(lower->isVisible());
        QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {lower});
        QVERIFY(window->children().indexOf(window->overlay) > window->children().indexOf(window->tabArea));
        QVERIFY(!clickOnAnotherTabSwitches());
        for (const auto &state : menuStates()) {
            QVERIFY2(!state.second, qPrintable(state.first));
        }
        if (!lower->findChildren<QPushButton *>().isEmpty()) {
            QVERIFY(lower->isAncestorOf(QApplication::focusWidget()));
        }
        window->grab().save(
            QStringLiteral("%1/uncovered %2.png").arg(QCoreApplication::applicationDirPath(), QTest::currentDataTag()));

        closeWithItsButton(lower);
        QVERIFY(!lower->isVisible());
        QVERIFY(!window->overlay->isVisible());
        QCOMPARE(menuStates(), menusBefore);
        QVERIFY(clickOnAnotherTabSwitches());
    }

    void saveAsHeldThroughTheFirmwarePanels_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("the offer cancelled") << "cancel";
        QTest::newRow("the update made") << "update";
    }

    // SAVE AS open on the Settings tab, the device connects with old firmware: its offer comes
    // above SAVE AS, and neither while the firmware panels are up nor after them does a click
    // reach the settings behind SAVE AS.
    void saveAsHeldThroughTheFirmwarePanels()
    {
        QFETCH(QString, answer);
        EditorUnderTest::stageFirmwareFile();
        editor->device->unplug();
        QTRY_VERIFY(!window->sysexManager->connected);
        editor->device->firmware = VanteloFirmware::earlier().last();
        window->tabArea->setCurrentIndex(3);
        auto *velocityOverride = window->settingsTab->findChild<QCheckBox *>("velocityOverride");
        QVERIFY(velocityOverride);
        const bool overridden = velocityOverride->isChecked();
        const QByteArray settingsFile = TestBundle::readFile(TestBundle::presetsPath("settings.json"));
        // On the box itself, where a click toggles it.
        const QPoint onTheBox(velocityOverride->height() / 2, velocityOverride->height() / 2);

        QWidget *saveAs = open("save as");
        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QVERIFY(saveAs->isVisible());
        QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {window->fwoodDialog});
        clickThroughTheWindow(velocityOverride, onTheBox);
        QCOMPARE(velocityOverride->isChecked(), overridden);
        window->grab().save(QCoreApplication::applicationDirPath() + "/firmware offer above save as.png");

        EditorUnderTest::button(window->fwoodDialog, qPrintable(answer))->click();
        if (answer == "update") {
            QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {window->fwProgressDialog});
            clickThroughTheWindow(velocityOverride, onTheBox);
            QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 8000);
            QCOMPARE(editor->device->firmwareLoads, 1);
            QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {window->fwUpdateCompleteDialog});
            EditorUnderTest::button(window->fwUpdateCompleteDialog, "ok")->click();
        }
        QCOMPARE(shownAboveTheOverlay(), QList<QWidget *> {saveAs});
        QCOMPARE(focusName(), QString("name"));
        clickThroughTheWindow(velocityOverride, onTheBox);
        QVERIFY(!clickOnAnotherTabSwitches());
        QCOMPARE(window->tabArea->currentIndex(), 3);
        QCOMPARE(velocityOverride->isChecked(), overridden);
        QCOMPARE(TestBundle::readFile(TestBundle::presetsPath("settings.json")), settingsFile);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window->copyPasteHandler->copiedPresetMap.isEmpty());
        window->grab().save(QStringLiteral("%1/save as after %2.png")
                                .arg(QCoreApplication::applicationDirPath(), QTest::currentDataTag()));

        EditorUnderTest::button(saveAs, "cancel")->click();
        QVERIFY(!window->overlay->isVisible());
        clickThroughTheWindow(velocityOverride, onTheBox);
        QCOMPARE(velocityOverride->isChecked(), !overridden);
    }

    // Return in the name field saves as once SAVE AS is enabled, as a click on it does.
    void returnInTheNameFieldSavesAs()
    {
        QWidget *panel = open("save as");
        QTRY_COMPARE(focusName(), QString("name"));
        press(Qt::Key_Return);
        QVERIFY(panel->isVisible());
        QCOMPARE(window->presetInterface->slotGetNumPresetsInJson(), 2);

        QTest::keyClicks(QApplication::focusWidget(), "Gig Chords");
        press(Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        QVERIFY(!window->overlay->isVisible());
        QCOMPARE(window->presetInterface->slotGetNumPresetsInJson(), 3);
        QCOMPARE(savedName(2), QString("Gig Chords"));
        QCOMPARE(editor->find<QComboBox>("presetmenu")->currentText(), QString("Gig Chords"));
    }

    void returnPressesTheFocusedOrDefaultButton_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<int>("presetsAfter");
        QTest::newRow("delete, its default button") << "delete" << 0 << "" << 1;
        QTest::newRow("delete, cancel focused") << "delete" << 1 << "" << 2;
        QTest::newRow("save as, cancel focused") << "save as" << 2 << "" << 2;
        QTest::newRow("about") << "about" << 0 << "" << 2;
        QTest::newRow("wrong path") << "wrong path" << 0 << "" << 2;
        QTest::newRow("firmware from the menu, the focus behind")
            << "firmware from the menu" << 0 << "FwProgressForm" << 2;
        QTest::newRow("firmware offer, cancel focused") << "firmware offer" << 1 << "" << 2;
        QTest::newRow("update complete") << "update complete" << 0 << "" << 2;
        QTest::newRow("file notice") << "file notice" << 0 << "" << 2;
    }

    void returnPressesTheFocusedOrDefaultButton()
    {
        QFETCH(QString, panel);
        QFETCH(int, tabs);
        QFETCH(QString, shownAfter);
        QFETCH(int, presetsAfter);
        QWidget *shown = open(panel);
        if (panel == "save as") {
            QTest::keyClicks(QApplication::focusWidget(), "Gig");
        }
        for (int tab = 0; tab < tabs; ++tab) {
            press(Qt::Key_Tab);
        }
        if (!QApplication::focusWidget()) {
            window->setFocus();
        }
        press(Qt::Key_Return);

        QVERIFY(!shown->isVisible());
        QCOMPARE(window->overlay->isVisible(), !shownAfter.isEmpty());
        if (!shownAfter.isEmpty()) {
            QVERIFY(window->findChild<QWidget *>(shownAfter)->isVisible());
        }
        QCOMPARE(window->presetInterface->slotGetNumPresetsInJson(), presetsAfter);
    }

    void escapeDoesWhatTheCancelButtonDoes_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("closes");
        QTest::newRow("save as") << "save as" << true;
        QTest::newRow("delete") << "delete" << true;
        QTest::newRow("about") << "about" << true;
        QTest::newRow("wrong path") << "wrong path" << true;
        QTest::newRow("firmware offer") << "firmware offer" << true;
        QTest::newRow("update complete") << "update complete" << true;
        QTest::newRow("file notice") << "file notice" << true;
        QTest::newRow("firmware progress: no button") << "firmware progress" << false;
        QTest::newRow("import progress: no button") << "import progress" << false;
    }

    void escapeDoesWhatTheCancelButtonDoes()
    {
        QFETCH(QString, panel);
        QFETCH(bool, closes);
        QWidget *shown = open(panel);
        if (!QApplication::focusWidget()) {
            window->setFocus();
        }
        press(Qt::Key_Escape);

        QCOMPARE(shown->isVisible(), !closes);
        QCOMPARE(window->overlay->isVisible(), !closes);
        QCOMPARE(window->presetInterface->slotGetNumPresetsInJson(), 2);
        if (panel == "firmware offer") {
            QVERIFY(window->sysexManager->updateCancelled);
        }
        if (panel == "firmware progress") {
            QVERIFY(!window->sysexManager->updateCancelled);
        }
    }
};

QTEST_MAIN(TestPanelModality)
#include "tst_panelmodality.moc"
