// The main window's start-up and close.
#include "editorundertest.h"
#include "mainwindow.h"
#include "miditab.h"
#include "settings.h"
#include "presetinterface.h"
#include "sendendwatch.h"
#include "setlist.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

namespace {
// Found by object name; null if no child has that name.
QComboBox *presetMenu(MainWindow &window)
{
    return window.findChild<QComboBox *>(QStringLiteral("presetmenu"));
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each test, so files one test writes, such as the preset store, do not reach
        // the next.
        TestBundle::reset();
    }

    void windowIsFixedAndTitled()
    {
        MainWindow window;
        window.show();
        QCOMPARE(window.windowTitle(), QString("Vantelo Editor"));
        // Where the menus sit in the window, everything lies below them.
        const int bar = window.menuBarHeight;
        // The minimum and maximum equal the size, so the window cannot be resized: 775 wide and
        // 670 plus the menu bar high.
        QCOMPARE(window.size(), QSize(775, 670 + bar));
        QCOMPARE(window.minimumSize(), QSize(775, 670 + bar));
        QCOMPARE(window.maximumSize(), QSize(775, 670 + bar));
        QCOMPARE(window.centralWidget()->y(), bar);
        QCOMPARE(window.geometry().topLeft(), QPoint(400, 35));
        QCOMPARE(QCoreApplication::applicationName(), QString("Vantelo Editor"));
        QCOMPARE(QCoreApplication::organizationName(), QString("DravenorInstruments"));
    }

    void tabsAreInOrderWithTheirToolTips()
    {
        MainWindow window;
        QTabWidget *tabs = window.findChild<QTabWidget *>("tabArea");
        QVERIFY(tabs);
        // The tab area starts 130 pixels below the end of the menu bar.
        QCOMPARE(tabs->geometry(), QRect(15, 130 + window.menuBarHeight, 745, 525));
        const QStringList titles{"Note Entry", "MIDI Parameters", "Setlist", "Settings"};
        QCOMPARE(tabs->count(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(tabs->tabText(i), titles.at(i));
        }
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabToolTip(0), QString("Set up Notes here."));
        QCOMPARE(tabs->tabToolTip(2), QString::fromUtf8("Changes in the setlist tab will not be sent to the Vantelo "
                                                        "until the \xE2\x80\x9CSend Setlist to Vantelo\xE2\x80\x9D "
                                                        "button is clicked."));
        QCOMPARE(window.midiTab->parentWidget(), window.midiTabPage);
        QCOMPARE(window.settingsTab->objectName(), QString("Settings"));
    }

    void panelsAreHiddenAndCentred()
    {
        MainWindow window;
        window.show();
        const QList<QWidget *> hidden = {window.overlay, window.saveAsDialog, window.deleteDialog,
                                         window.aboutDialog, window.importOldFoundDialog,
                                         window.importOldNotFoundDialog, window.fwoodDialog,
                                         window.fwUpdateCompleteDialog, window.fwProgressDialog};
        for (QWidget *panel : hidden) {
            QVERIFY(!panel->isVisible());
        }
        const int bar = window.menuBarHeight;
        // The overlay covers the whole 775 by 670 area under the menu bar, in black at alpha 200
        // of 255.
        QCOMPARE(window.overlay->geometry(), QRect(0, bar, 775, 670));
        QCOMPARE(window.overlay->styleSheet(), QString("background: rgba(0,0,0,200);"));
        // Near the centre of that area: for the delete dialog, (775 - 316) / 2 = 229.5 gives x
        // 229, and (670 - 74) / 2 = 298 gives y 298 before the bar is added.
        QCOMPARE(window.saveAsDialog->geometry(), QRect(312, 274 + bar, 150, 123));
        QCOMPARE(window.deleteDialog->geometry(), QRect(229, 298 + bar, 316, 74));
        QCOMPARE(window.aboutDialog->geometry(), QRect(271, 265 + bar, 232, 140));
    }

    void widgetsShowNoContextMenu()
    {
        MainWindow window;
        // findChildren returns every descendant, not only direct children, so a widget added at
        // any depth must keep this policy.
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            QCOMPARE(widget->contextMenuPolicy(), Qt::NoContextMenu);
            QVERIFY(!widget->testAttribute(Qt::WA_MacShowFocusRect));
        }
    }

    void loadsTheStoreAndShowsPresetZero()
    {
        // A store with two presets; the menu should list both and select the first, at index 0.
        TestBundle::writeFile(TestBundle::presetsPath("Vantelo.json"),
                              R"({"Preset_000": {"preset_name": "First"}, "Preset_001": {"preset_name": "Second"}})");
        MainWindow window;
        QCOMPARE(presetMenu(window)->count(), 2);
        QCOMPARE(presetMenu(window)->currentText(), QString("First"));
        QCOMPARE(window.presetInterface->currentPresetIndex, 0);
        // Start-up leaves setlist and settings files beside the store.
        QVERIFY(QFile::exists(TestBundle::presetsPath("setlist.json")));
        QVERIFY(QFile::exists(TestBundle::presetsPath("settings.json")));
    }

    void startsWithoutAStoreFile()
    {
        MainWindow window;
        QCOMPARE(presetMenu(window)->count(), 0);
        // With no store file, start-up writes one but shows no presets.
        QVERIFY(QFile::exists(TestBundle::presetsPath("Vantelo.json")));
    }

    void startsWithoutAResourcesFolder()
    {
        TestBundle::removeResources();
        QTest::ignoreMessage(QtDebugMsg, "WARNING: Vantelo Editor JSON Not Found");
        MainWindow window;
        QCOMPARE(presetMenu(window)->count(), 0);
        // Without the resources folder, start-up logs the warning and writes no store file.
        QVERIFY(!QFile::exists(TestBundle::presetsPath("Vantelo.json")));
    }

    void pressOnEmptySpaceClearsTheFocus()
    {
        MainWindow window;
        auto *field = new QLineEdit(window.centralWidget());
        field->setGeometry(300, 20, 100, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // 700, 110 is empty space in the central widget, away from the field at 300, 20; the click
        // by itself must take focus from the field.
        QTest::mouseClick(window.centralWidget(), Qt::LeftButton, {}, QPoint(700, 110));
        QVERIFY(!field->hasFocus());
    }

    void closingWithoutASendClosesThePortsAtOnce()
    {
        MainWindow window;
        window.show();
        QSignalSpy closePorts(&window, &MainWindow::signalClosePorts);
        // Still pending after the close: the close handled no event, it did not wait for one.
        QTimer nextEvent;
        nextEvent.setSingleShot(true);
        // A zero-interval single-shot timer fires on the next pass of the event loop.
        nextEvent.start(0);
        QTest::ignoreMessage(QtDebugMsg, "closing...");
        window.close();
        // Exactly one close-ports signal, emitted during close() itself.
        QCOMPARE(closePorts.size(), 1);
        QVERIFY(nextEvent.isActive());
        QVERIFY(!window.isVisible());
    }

    // Closed half a second into a send to the connected device: the window waits until the send's
    // three seconds are over, and no fixed time more, processing events all the while.
    void closingDuringASendWaitsAndStaysResponsive()
    {
        EditorUnderTest::freshBundle();
        EditorUnderTest editor;
        QVERIFY(editor.startConnected());
        MainWindow &window = *editor.window;
        QSignalSpy closePorts(&window, &MainWindow::signalClosePorts);
        // The watch gets a predicate that stays true until the close-ports signal is emitted.
        const SendEndWatch watch(window, [&closePorts] { return closePorts.isEmpty(); });
        int looksBeforeTheClose = -1;
        QTimer::singleShot(500, &window, [&] {
            QVERIFY(window.isSending);
            looksBeforeTheClose = watch.looks();
            QTest::ignoreMessage(QtDebugMsg, "closing...");
            // The send's end closes the window.
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
        });
        qint64 closedAtSendMs = -1;
        connect(&window, &MainWindow::signalClosePorts, this,
            [&] { closedAtSendMs = window.sysexManager->sendElapsedMs(); });
        // The checks below run as soon as this returns, so the send, the refused close at 500 ms
        // and the close at the send's end all happen within this call.
        window.slotCleanUpSetlist();
        QVERIFY2(closedAtSendMs >= 3000, qPrintable(QString::number(closedAtSendMs)));
        // At most one look after the send's end: the close follows the end with no fixed extra
        // delay.
        QVERIFY2(watch.looksAfterTheEnd() <= 1, qPrintable(QString::number(watch.looksAfterTheEnd())));
        QCOMPARE(closePorts.size(), 1);
        // Timer events came round again and again while the close waited: the wait did not block them.
        QVERIFY2(watch.looks() - looksBeforeTheClose >= 2,
            qPrintable(QStringLiteral("%1 of %2").arg(watch.looks() - looksBeforeTheClose).arg(watch.looks())));
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
