// The window's wiring: every link resolves, and the links that share a signal run in order.
#include "importexporthandler.h"
#include "mainwindow.h"
#include "presetinterface.h"
#include "storefileproblems.h"
#include "testbundle.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

// Runs the code with Qt's messages captured instead of printed.
template<typename Code>
QStringList messagesOf(Code code)
{
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    code();
    qInstallMessageHandler(previous);
    return capturedMessages;
}

// The receivers of one signal of the object, in the order Qt calls them, as
// "Class::objectName slot" lines of QObject::dumpObjectInfo().
QStringList receiversOf(QObject *sender, const QString &signal)
{
    const QStringList lines = messagesOf([&] { sender->dumpObjectInfo(); }).join('\n').split('\n');
    QStringList receivers;
    bool inSignal = false;
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1String("signal:"))) {
            inSignal = text.mid(7).trimmed() == signal;
        } else if (inSignal && text.startsWith(QLatin1String("-->"))) {
            receivers << text.mid(3).trimmed();
        } else if (inSignal && !text.startsWith(QLatin1String("<--"))) {
            inSignal = false;
        }
    }
    return receivers;
}

// The rows of the panel's own grey between the lowest text the label draws and the top of the
// button below it: the gap the user sees above the button.
int gapAboveButton(QWidget *panel, QLabel *text, QPushButton *button)
{
    const QImage image = panel->grab().toImage();
    const QRect area(text->mapTo(panel, QPoint(0, 0)), text->size());
    const int buttonTop = button->mapTo(panel, QPoint(0, 0)).y();
    for (int y = buttonTop - 1; y >= area.top(); --y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Light text on the panel's grey of 89.
            if (qGray(image.pixel(x, y)) > 165) {
                return buttonTop - 1 - y;
            }
        }
    }
    return buttonTop - area.top();
}

} // namespace

class TestWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TestBundle::reset();
        // Complete presets that agree with themselves, so a recall stores no correction.
        PresetInterface defaults;
        QVariantMap store;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            QVariantMap preset = defaults.defaultPresetMap;
            preset.insert("preset_name", name);
            preset.insert("preset_displayname_1", name);
            preset.insert("voice_b_channel", 0);
            store.insert(defaults.slotGetPresetStringFromInt(store.size()), preset);
        }
        TestBundle::writeFile(TestBundle::presetsPath("Vantelo.json"), QJsonDocument::fromVariant(store).toJson());
    }

    void everyLinkResolves()
    {
        const QStringList messages = messagesOf([] { MainWindow window; });
        for (const QString &message : messages) {
            QVERIFY2(!message.contains(QLatin1String("QObject::connect")), qPrintable(message));
            // Qt's words for a name it cannot resolve (a system message may say "No such file").
            QVERIFY2(!message.contains(QRegularExpression(QStringLiteral("No such (signal|slot|method)"))),
                     qPrintable(message));
        }
    }

    void recallReachesTheEditorsInOrder()
    {
        MainWindow window;
        QStringList expected{"MainWindow::MainWindow slotRecallPreset(QVariantMap,QVariantMap)",
                             "KeyTab::unnamed slotRecallPreset(QVariantMap,QVariantMap)"};
        for (int key = 1; key <= 13; ++key) {
            expected << QStringLiteral("KeyEdit::key%1 slotRecallPreset(QVariantMap,QVariantMap)")
                            .arg(key, 2, 10, QLatin1Char('0'));
        }
        expected << "MidiTab::midiTab slotRecallPreset(QVariantMap,QVariantMap)";
        for (int row = 6; row >= 1; --row) {
            expected << QStringLiteral("Modlines::modline%1 slotRecallPreset(QVariantMap,QVariantMap)").arg(row);
        }
        expected << "MidiTab::midiTab slotRecallShowingModlines(QVariantMap,QVariantMap)";
        QCOMPARE(receiversOf(window.presetInterface, "signalRecallPreset(QVariantMap,QVariantMap)"), expected);
    }

    void tabChangeReachesTheMidiTabFirst()
    {
        MainWindow window;
        QCOMPARE(receiversOf(window.tabArea, "currentChanged(int)"),
                 (QStringList{"MidiTab::midiTab slotTabView(int)", "MainWindow::MainWindow slotTabSizing(int)"}));
    }

    void deleteButtonDeletesThenRefillsThenCloses()
    {
        MainWindow window;
        QObject *deleteButton = window.deleteDialog->findChild<QObject *>("delete_2");
        QVERIFY(deleteButton);
        const QStringList receivers = receiversOf(deleteButton, "clicked(bool)");
        QCOMPARE(receivers.size(), 4);
        QVERIFY(receivers.at(0).endsWith("slotDeletePreset()"));
        QVERIFY(receivers.at(1).endsWith("slotPopulatePresetMenu()"));
        QVERIFY(receivers.at(2).endsWith("close()"));
        QVERIFY(receivers.at(3).endsWith("close()"));
    }

    void displayNameEditStoresOneValueAndColoursSave()
    {
        MainWindow window;
        auto *menu = window.findChild<QComboBox *>("preset_displayname_1");
        auto *save = window.findChild<QToolButton *>("save");
        QVERIFY(menu && save);
        QCOMPARE(menu->currentText(), QString("A"));
        QSignalSpy stored(&window, &MainWindow::signalStoreValue);
        menu->setCurrentIndex(menu->findText("Z"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).at(0).toString(), QString("preset_displayname_1"));
        QCOMPARE(stored.at(0).at(1), QVariant("Z"));
        QCOMPARE(window.presetInterface->jsonMasterMapCopy.value("Preset_000").toMap().value("preset_displayname_1"),
                 QVariant("Z"));
        QVERIFY(save->styleSheet().contains("background:red"));

        window.presetInterface->slotRecallPreset(1); // a recall stores nothing
        QCOMPARE(stored.size(), 1);
        QCOMPARE(menu->currentText(), QString("B"));
        QVERIFY(save->styleSheet().isEmpty());
    }

    // Each panel opens centred above the overlay, with its focus and default button, and closes
    // with its own buttons. A picture of each is saved for a look.
    void panelsOpenAboveTheOverlayAndClose_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("panelName");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("closer");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("save as") << "saveas" << "saveAsDialogForm" << "name" << "cancel" << QPoint(312, 274);
        QTest::newRow("delete") << "deletepreset" << "deleteDialogForm" << "delete_2" << "cancel" << QPoint(229, 298);
    }

    void panelsOpenAboveTheOverlayAndClose()
    {
        QFETCH(QString, opener);
        QFETCH(QString, panelName);
        QFETCH(QString, focused);
        QFETCH(QString, closer);
        QFETCH(QPoint, place);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.centralWidget()->findChild<QToolButton *>(opener)->click();

        auto *panel = window.findChild<QWidget *>(panelName);
        QVERIFY(panel && panel->isVisible());
        QVERIFY(window.overlay->isVisible());
        const QObjectList stack = window.children();
        QVERIFY(stack.indexOf(panel) > stack.indexOf(window.overlay));
        QVERIFY(stack.indexOf(window.overlay) > stack.indexOf(window.tabArea));
        QCOMPARE(panel->pos(), place + QPoint(0, window.menuBarHeight));
        QTRY_VERIFY(panel->findChild<QWidget *>(focused)->hasFocus());
        if (auto *button = panel->findChild<QPushButton *>(focused)) {
            QVERIFY(button->isDefault());
        }
        window.grab().save(QStringLiteral("%1/%2.png").arg(QCoreApplication::applicationDirPath(), panelName));

        panel->findChild<QPushButton *>(closer)->click();
        QVERIFY(!panel->isVisible());
        QVERIFY(!window.overlay->isVisible());
    }

    void importPanelsShowTheirOverlayBeneathTheForm()
    {
        MainWindow window;
        window.show();
        Q_EMIT window.importExportHandler->signalPathNotFound();
        QVERIFY(window.importOldNotFoundDialog->isVisible());
        QVERIFY(window.overlay->isVisible());
        const QObjectList stack = window.children();
        QVERIFY(stack.indexOf(window.overlay) < stack.indexOf(window.tabArea));
        QVERIFY(stack.indexOf(window.importOldNotFoundDialog) > stack.indexOf(window.tabArea));
        window.grab().save(QCoreApplication::applicationDirPath() + "/importOldNotFoundDialog.png");
        window.importOldNotFoundDialog->findChild<QPushButton *>("ok")->click();
        QVERIFY(!window.importOldNotFoundDialog->isVisible());
        QVERIFY(!window.overlay->isVisible());

        Q_EMIT window.importExportHandler->signalPathFound();
        Q_EMIT window.importExportHandler->signalImportingPresetNum("Importing Preset: 3");
        QVERIFY(window.importOldFoundDialog->isVisible());
        QCOMPARE(window.importOldFoundDialog->findChild<QLabel *>("importMessage")->text(),
                 QString("Importing Preset: 3"));
        window.grab().save(QCoreApplication::applicationDirPath() + "/importOldFoundDialog.png");
        Q_EMIT window.importExportHandler->signalImportingComplete();
        QVERIFY(!window.importOldFoundDialog->isVisible());
        QVERIFY(!window.overlay->isVisible());
    }

    // A file problem opens its notice above the overlay like the other panels: the next notice
    // follows the one before's OK. The store file, written at the user's command, is told of each
    // time; a file written on its own (the setlist) once, until a write of it succeeds. A picture
    // is saved for a look.
    void fileNoticeShowsAboveTheOverlayInTurn()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString store = TestBundle::presetsPath("Vantelo.json");
        const QString setlist = TestBundle::presetsPath("setlist.json");
        StoreFileProblems::instance().report(store, "This file cannot be written: Permission denied.");
        StoreFileProblems::instance().report(store, "This file cannot be written: No space left on device.");
        StoreFileProblems::instance().report(setlist, "This file cannot be written: Permission denied.");
        StoreFileProblems::instance().report(setlist, "This file cannot be written: No space left on device.");

        QWidget *panel = window.fileNoticeDialog;
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(window.overlay->isVisible());
        const QObjectList stack = window.children();
        QVERIFY(stack.indexOf(panel) > stack.indexOf(window.overlay));
        QVERIFY(stack.indexOf(window.overlay) > stack.indexOf(window.tabArea));
        auto *ok = panel->findChild<QPushButton *>("ok");
        QTRY_VERIFY(ok->hasFocus());
        QVERIFY(ok->isDefault());
        auto shownPath = [panel] { return panel->findChild<QLabel *>("path")->text().remove(QChar(0x200B)); };
        QCOMPARE(shownPath(), store);
        QCOMPARE(panel->findChild<QLabel *>("problem")->text(),
                 QString("This file cannot be written: Permission denied."));
        window.grab().save(QCoreApplication::applicationDirPath() + "/fileNoticeForm.png");

        ok->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(shownPath(), store);
        QCOMPARE(panel->findChild<QLabel *>("problem")->text(),
                 QString("This file cannot be written: No space left on device."));
        ok->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(shownPath(), setlist);
        ok->click();
        QVERIFY(!panel->isVisible());
        QVERIFY(!window.overlay->isVisible());

        StoreFileProblems::instance().report(setlist, "This file cannot be written: Permission denied.");
        QCoreApplication::processEvents();
        QVERIFY(!panel->isVisible());
        StoreFileProblems::instance().reportWritten(setlist);
        StoreFileProblems::instance().report(setlist, "This file cannot be written: Permission denied.");
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(shownPath(), setlist);
    }

    // A reason of any length shows whole, and ends above the OK button with the gap the other
    // panels leave above theirs (the update-complete panel's, of the same fonts and button): a
    // picture of each is saved for a look.
    void fileNoticeLeavesTheGapOfTheOtherPanelsAboveItsButton_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("short") << "This file cannot be written: Permission denied.";
        QTest::newRow("read-only folder")
            << "Files in this folder can be read but not written: Read-only file system. What they hold is shown, "
               "but changes cannot be kept here.";
        QTest::newRow("stale lock kept beside the runtime folder's")
            << "This lock was left by a Vantelo Editor that is no longer running, and this editor may not delete "
               "it. Until it is deleted, the editor holds these presets with a lock in your runtime folder instead.";
    }

    void fileNoticeLeavesTheGapOfTheOtherPanelsAboveItsButton()
    {
        QFETCH(QString, reason);
        MainWindow window;
        window.show();
        QWidget *reference = window.fwUpdateCompleteDialog;
        const int referenceGap = gapAboveButton(
            reference, reference->findChild<QLabel *>("updateComplete_2"), reference->findChild<QPushButton *>("ok"));
        StoreFileProblems::instance().report(TestBundle::presetsPath("setlist.json"), reason);
        QWidget *panel = window.fileNoticeDialog;
        QTRY_VERIFY(panel->isVisible());
        auto *problem = panel->findChild<QLabel *>("problem");
        auto *ok = panel->findChild<QPushButton *>("ok");
        panel->grab().save(QStringLiteral("%1/fileNoticeForm-%2.png")
                               .arg(QCoreApplication::applicationDirPath(), QTest::currentDataTag()));

        QVERIFY(problem->height() >= problem->heightForWidth(problem->width()));
        const int gap = gapAboveButton(panel, problem, ok);
        // A last line without descenders ends higher by their depth.
        QVERIFY2(gap >= referenceGap && gap <= referenceGap + problem->fontMetrics().descent() + 1,
            qPrintable(QStringLiteral("%1 rows above the button, %2 on the other panel").arg(gap).arg(referenceGap)));
        // The button lies inside the panel's inner frame, and that inside the panel.
        auto *inner = panel->findChild<QWidget *>("warningSubFrame");
        QVERIFY(inner->rect().contains(ok->geometry()));
        QVERIFY(panel->rect().contains(QRect(inner->mapTo(panel, QPoint(0, 0)), inner->size())));
        // Still centred where the window puts its panels.
        QVERIFY(qAbs(panel->geometry().center().y() - window.saveAsDialog->geometry().center().y()) <= 1);
    }

    // A file that fails during a version 1.0 import is shown once the import has ended: the
    // import's end closes its own panel and the overlay, which must not leave the notice bare.
    void fileNoticeDuringAnImportWaitsForItsEnd()
    {
        MainWindow window;
        window.show();
        Q_EMIT window.importExportHandler->signalPathFound();
        StoreFileProblems::instance().report(TestBundle::presetsPath("Vantelo.json"),
                                             "This file cannot be written: Permission denied.");
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        QVERIFY(!window.fileNoticeDialog->isVisible());

        Q_EMIT window.importExportHandler->signalImportingComplete();
        QTRY_VERIFY(window.fileNoticeDialog->isVisible());
        QVERIFY(!window.importOldFoundDialog->isVisible());
        QVERIFY(window.overlay->isVisible());
    }

    // Each notice brings its own heading: a chosen file that gave nothing to import is not one
    // of the files the editor keeps.
    void fileNoticeHeadingFollowsTheKindOfFile()
    {
        MainWindow window;
        window.show();
        Q_EMIT window.importExportHandler->signalNothingImported("/home/user/Lead.vantelopreset",
                                                                 "This file is empty: it holds no preset.");
        StoreFileProblems::instance().report(TestBundle::presetsPath("Vantelo.json"),
                                             "This file cannot be written: Permission denied.");
        QWidget *panel = window.fileNoticeDialog;
        auto *heading = panel->findChild<QLabel *>("heading");

        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(heading->text(), QString("Nothing was imported from this file."));
        panel->findChild<QPushButton *>("ok")->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(heading->text(), QString("A file the editor keeps needs attention."));
    }

    void presetMenuSignalSelectsOnce()
    {
        MainWindow window;
        QSignalSpy recalled(window.presetInterface, &PresetInterface::signalRecallPreset);
        Q_EMIT window.presetInterface->signalPresetMenu(1);
        auto *presetMenu = window.findChild<QComboBox *>("presetmenu");
        QCOMPARE(presetMenu->currentIndex(), 1);
        // The menu's own change recalls once and the explicit recall once more.
        QCOMPARE(recalled.size(), 2);
    }
};

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
