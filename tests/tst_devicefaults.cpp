// The whole editor with a device that misbehaves: it vanishes in the middle of a send or of a
// firmware update, or answers the firmware query with garbage, cut short, oversized or from
// another port. The editor keeps working and recovers once the device is back.
#include "editorundertest.h"
#include "mainwindow.h"
#include "presetinterface.h"
#include "setlist.h"
#include "sysexmanager.h"
#include "sysexwire.h"
#include "testbundle.h"
#include "virtualmidisystem.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

const QString otherPort = QStringLiteral("Other Port");

// SysEx of the given length whose data bytes follow a fixed pseudo-random pattern.
QByteArray garbageSysex(int dataBytes)
{
    QByteArray message(1, '\xF0');
    quint32 state = 12345;
    for (int i = 0; i < dataBytes; ++i) {
        state = state * 1103515245u + 12345u;
        message.append(char((state >> 16) & 0x7F));
    }
    return message + QByteArray(1, '\xF7');
}

} // namespace

class TestDeviceFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorUnderTest> editor;
    MainWindow *window = nullptr;

    void startConnected()
    {
        window = editor->startConnected();
        QVERIFY(window);
    }

    QByteArray expectedRecords()
    {
        return EditorUnderTest::recordsOf({window->presetInterface->jsonMasterMap.value("Preset_000").toMap()});
    }

private Q_SLOTS:
    void init()
    {
        EditorUnderTest::freshBundle();
        editor = std::make_unique<EditorUnderTest>();
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead"), EditorUnderTest::preset("Bass", 36)});
        EditorUnderTest::writeSetlist({"Lead"});
    }

    void cleanup()
    {
        editor.reset();
        window = nullptr;
    }

    // Gone between the settings message and the preset image: the presets reach no one, the
    // setlist keeps its mark, and the next send after the device is back delivers them.
    void deviceVanishesBetweenTheSettingsAndThePresets()
    {
        startConnected();
        window->setlistTab->findChild<QComboBox *>("setlistmenu1")->setCurrentIndex(2);
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        QMetaObject::Connection vanish
            = connect(editor->midi.get(), &VirtualMidiSystem::messageSent, this, [this] { editor->device->unplug(); });

        editor->find<QToolButton>("update")->click();
        disconnect(vanish);

        QVERIFY(!window->isSending);
        QVERIFY(!editor->device->settingsImage.isEmpty());
        QVERIFY(editor->device->presetRecords.isEmpty());
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        // The send is over at once; the next port poll shows the device gone.
        QTRY_COMPARE(editor->find<QLabel>("connected")->text(), QString("IS NOT CONNECTED"));
        QVERIFY(!editor->find<QToolButton>("update")->isEnabled());
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));

        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        editor->find<QToolButton>("update")->click();
        QCOMPARE(editor->device->presetRecords.join(),
            EditorUnderTest::recordsOf({window->presetInterface->jsonMasterMap.value("Preset_000").toMap(),
                window->presetInterface->jsonMasterMap.value("Preset_001").toMap()}));
        QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
    }

    // Unplugged just before Send, before a port poll has seen it go: nothing goes out, the setlist
    // keeps its mark, and the notice says that the setlist was not sent.
    void sendToADeviceGoneUnseenIsTold()
    {
        startConnected();
        window->setlistTab->findChild<QComboBox *>("setlistmenu1")->setCurrentIndex(2);
        editor->device->unplug();
        editor->find<QToolButton>("update")->click();

        QVERIFY(!window->isSending);
        QVERIFY(editor->device->settingsImage.isEmpty());
        QVERIFY(editor->device->presetRecords.isEmpty());
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        QWidget *notice = window->fileNoticeDialog;
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel *>("heading")->text(), QString("The setlist was not sent."));
        QCOMPARE(notice->findChild<QLabel *>("path")->text(), window->sysexManager->portName);
        QCOMPARE(notice->findChild<QLabel *>("problem")->text(),
            QString("The Vantelo is not connected. Nothing was sent to it."));
    }

    void deviceVanishesWhileTheSendWaits()
    {
        startConnected();
        QTimer::singleShot(1000, editor->device.get(), &SimulatedVantelo::unplug);
        editor->find<QToolButton>("update")->click();
        QVERIFY(!window->isSending);
        QCOMPARE(editor->device->presetRecords.join(), expectedRecords());
        // Seen at the next port poll, which a loaded machine may run only after the wait.
        QTRY_COMPARE(editor->find<QLabel>("connected")->text(), QString("IS NOT CONNECTED"));
        QVERIFY(!window->firmwareAction->isEnabled());
    }

    // Unplugged and back at once while the settings go out (a quick replug, a USB reset): the
    // ports it held are dead, so the presets reach no one. The window shows the device gone and
    // back, the setlist keeps its mark, and the next send delivers.
    void deviceReplugsQuicklyDuringTheSend()
    {
        startConnected();
        window->setlistTab->findChild<QComboBox *>("setlistmenu1")->setCurrentIndex(2);
        QSignalSpy connections(window->sysexManager, &SysexManager::signalConnected);
        auto replug = std::make_shared<QMetaObject::Connection>();
        *replug = connect(editor->midi.get(), &VirtualMidiSystem::messageSent, this, [this, replug] {
            disconnect(*replug);
            editor->device->unplug();
            editor->device->plugIn();
        });
        editor->find<QToolButton>("update")->click();

        QVERIFY(!window->isSending);
        QVERIFY(editor->device->presetRecords.isEmpty());
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        // The send is over at once; the next port poll shows the device gone and back.
        QTRY_COMPARE(connections.count(), 2);
        QCOMPARE(connections.at(0).first().toBool(), false);
        QCOMPARE(connections.at(1).first().toBool(), true);
        QCOMPARE(editor->find<QLabel>("connected")->text(), QString("IS CONNECTED"));
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));

        editor->find<QToolButton>("update")->click();
        QCOMPARE(editor->device->presetRecords.join(),
            EditorUnderTest::recordsOf({window->presetInterface->jsonMasterMap.value("Preset_000").toMap(),
                window->presetInterface->jsonMasterMap.value("Preset_001").toMap()}));
        QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
    }

    void deviceGoesBeforeTheFirmwareIsSent_data()
    {
        QTest::addColumn<bool>("backWithinTheWait");
        QTest::newRow("back after the update's wait") << false;
        QTest::newRow("back within the update's wait") << true;
    }

    // Gone while the update waits its two seconds: the update is called off, and a notice says
    // so, so nothing is sent, not even to a device back before the wait is over. Once back it is
    // asked again, and the offer shown again starts an update of its own.
    void deviceGoesBeforeTheFirmwareIsSent()
    {
        QFETCH(bool, backWithinTheWait);
        EditorUnderTest::stageFirmwareFile();
        editor->device->firmware = VanteloFirmware::earlier().last();
        startConnected();
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        const int queries = editor->device->queriesReceived;
        const auto updateWaits = [this] { return window->sysexManager->updateDelay->isActive(); };

        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        editor->device->unplug();
        // Plugged back only once the window has seen it go: a poll may come too late to see a
        // device that is back already.
        QTRY_COMPARE(editor->find<QLabel>("connected")->text(), QString("IS NOT CONNECTED"));
        // The progress panel gives way to the notice, and nothing holds the user once it is read.
        QTRY_VERIFY(window->fileNoticeDialog->isVisible());
        QVERIFY(!window->fwProgressDialog->isVisible());
        QCOMPARE(window->fileNoticeDialog->findChild<QLabel *>("problem")->text(),
            QString("The Vantelo went before the update began. Nothing was sent to it."));
        EditorUnderTest::button(window->fileNoticeDialog, "ok")->click();
        QVERIFY(!window->overlay->isVisible());
        if (!backWithinTheWait) {
            QTRY_VERIFY(!updateWaits());
        }
        editor->device->plugIn();

        // The wait is over: an update still on would have sent the firmware by now.
        QTRY_VERIFY(!updateWaits());
        QCOMPARE(editor->device->firmwareLoads, 0);
        QVERIFY(!window->sysexManager->fwUpdated);
        QVERIFY(editor->waitUntilConnected());
        QTRY_VERIFY(editor->device->queriesReceived > queries);
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QCOMPARE(
            window->fwoodDialog->findChild<QLabel *>("oodLabel")->text(), QString("Your firmware is out of date."));

        QSignalSpy cameBack(editor->device.get(), &SimulatedVantelo::cameBack);
        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        QVERIFY(window->fwProgressDialog->isVisible());
        QVERIFY(cameBack.wait(5000));
        QCOMPARE(editor->device->firmwareLoads, 1);
        QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 5000);
        QVERIFY(!window->fwProgressDialog->isVisible());
    }

    // The device took the file but came back with its old firmware (the load broke off): it is
    // shown out of date again, and the user can leave the update.
    void deviceComesBackWithItsOldFirmware()
    {
        EditorUnderTest::stageFirmwareFile();
        editor->device->firmware = VanteloFirmware::earlier().last();
        editor->device->firmwareAfterUpdate = editor->device->firmware;
        startConnected();
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QSignalSpy cameBack(editor->device.get(), &SimulatedVantelo::cameBack);
        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        QVERIFY(cameBack.wait(5000));

        QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);
        QVERIFY(!window->fwUpdateCompleteDialog->isVisible());
        EditorUnderTest::button(window->fwoodDialog, "cancel")->click();
        QVERIFY(!window->fwoodDialog->isVisible());
        QVERIFY(!window->fwProgressDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        editor->find<QToolButton>("update")->click();
        QCOMPARE(editor->device->presetRecords.join(), expectedRecords());
    }

    void repliesTheEditorCannotUse_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QByteArray>("reply");
        // The version the panels show afterwards; empty when the reply is passed over.
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("panelOpens");

        const QString device = SimulatedVantelo::portName;
        const QByteArray current = SimulatedVantelo::statusReplyOf(VanteloFirmware::current());
        QTest::newRow("garbage") << device << garbageSysex(120) << "Unknown" << true;
        QTest::newRow("not SysEx") << device << QByteArray::fromHex("903c7f") << QString() << false;
        QTest::newRow("empty SysEx") << device << QByteArray::fromHex("f0f7") << "Unknown" << false;
        QTest::newRow("cut before the version")
            << device << current.left(61) + QByteArray(1, '\xF7') << "Unknown" << false;
        QTest::newRow("cut inside the version")
            << device << current.left(73) + QByteArray(1, '\xF7') << "Unknown" << true;
        QTest::newRow("oversized garbage") << device << garbageSysex(200000) << "Unknown" << true;
        QTest::newRow("oversized after a good start")
            << device << current.left(current.size() - 1) + garbageSysex(100000).mid(1) << "28" << false;
        QTest::newRow("from another port") << otherPort << current << QString() << false;
    }

    void repliesTheEditorCannotUse()
    {
        QFETCH(QString, port);
        QFETCH(QByteArray, reply);
        QFETCH(QString, found);
        QFETCH(bool, panelOpens);

        editor->midi->addPort(VirtualMidiSystem::Input, otherPort);
        editor->device->reply = SimulatedVantelo::Reply::Silent;
        startConnected();
        QTRY_COMPARE(editor->device->queriesReceived, 1);
        auto *aboutFound = window->aboutDialog->findChild<QLabel *>("found");
        const QString foundBefore = aboutFound->text();

        QVERIFY(editor->midi->deliver(port, reply));
        editor->midi->flushDeliveries();
        QCoreApplication::processEvents();

        QCOMPARE(aboutFound->text(), found.isEmpty() ? foundBefore : found);
        QCOMPARE(window->fwoodDialog->isVisible(), panelOpens);
        QCOMPARE(window->overlay->isVisible(), panelOpens);
        QCOMPARE(window->sysexManager->firmwareOk, found == "28");
        // Unless the firmware matched, the device is asked again.
        if (found != "28") {
            QTRY_VERIFY_WITH_TIMEOUT(editor->device->queriesReceived > 1, 5000);
        }
    }
};

QTEST_MAIN(TestDeviceFaults)
#include "tst_devicefaults.moc"
