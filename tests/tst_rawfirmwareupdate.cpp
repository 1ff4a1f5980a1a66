// The window's firmware update over the Vantelo's raw MIDI device, which tells how much of the
// file the device has had: the update is followed as a setlist send is, a transfer that does not
// arrive whole says so and leaves no panel without a button, and a close lets the file finish.
#include "editorundertest.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "presetstorekit.h"
#include "receivedwatch.h"
#include "simulatedvantelo.h"
#include "standinrawmidiservice.h"
#include "storefileproblems.h"
#include "sysexencoder.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <thread>

namespace {

// 31,250 baud at ten bits a byte.
constexpr int midiBytesPerSecond = 3125;

const QByteArray firmwareQuery(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length);

// A firmware file of SysEx messages of 400 bytes each, size bytes in all.
QByteArray firmwareFileOf(int size)
{
    QByteArray file;
    while (file.size() < size) {
        QByteArray message(400, char(file.size() / 400 % 0x80));
        message[0] = char(0xF0);
        message[message.size() - 1] = char(0xF7);
        file += message;
    }
    return file;
}

} // namespace

class TestRawFirmwareUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void deviceThatHadTheWholeFileRestartsIntoUpdateComplete();
    void deviceNotBackFromItsRestartLeavesNoPanelWithoutAButton();
    void transferCutShortEndsTheProgressWithItsNotice_data();
    void transferCutShortEndsTheProgressWithItsNotice();
    void closeDuringALongTransferWaitsUntilTheDeviceHasTheWholeFile();
    void closeDuringATransferThatFailsLeavesTheWindowWithItsNotice();
    void secondCloseDuringTheTransferClosesAtOnce();
    void updateRightAfterAFailureNoPortPollSawGoesOutWhole();
    void deviceGoneBeforeTheFileBeginsIsTold();
    void deviceBackWithItsOldFirmwareEndsTheRestartWait();
    void closeUndoneByAFailureLeavesTheNextUpdateOpen();
    void closeWhoseLookFindsTheTransferCutShortStaysWithItsNotice();
    void deviceRestartingAtTheFilesLastByteHadItWhole();
    void deviceGoneAsTheFileEndedAndNotBackIsToldWhatIsKnown();
    void updateThatDidNotTakeIsOverOnceTheDeviceAnswers_data();
    void updateThatDidNotTakeIsOverOnceTheDeviceAnswers();
    void laterStepOfTheUpdateTakesDownItsFailureNotice_data();
    void laterStepOfTheUpdateTakesDownItsFailureNotice();
    void failureNoticeWaitingBehindAFileNoticeIsTakenDownToo();

private:
    // The window connected to a device that answers with the firmware before the update, its
    // offer shown.
    void startWithTheOfferShown();
    // UPDATE, and the update's wait over at once: the file goes out.
    void update();
    // UPDATE, the device taking no more of the file than that: the port has counted it.
    void updateCutShortAt(qint64 arrived);
    // The device, gone after the update failed, is back with its old firmware: the offer is shown.
    void offerBackWithTheOldFirmware();
    // UPDATE, and the file reaches the device whole.
    void updateWhole();
    // The offer, and the update's file reaching the device whole at MIDI's pace; the device then
    // goes to restart. The link allows it that long to come back.
    void updateWholeAndRestart(qint64 restartAllowanceMs);
    // The device answers every query that reaches it with the status of firmware.
    void answerQueries();
    // The device goes the moment it has the long file's last byte, before its port has counted
    // the last five, and comes back at once, answering queries again or not. The link allows it
    // that long to answer.
    void updateWithTheDeviceRestartingAtTheFilesLastByte(qint64 restartAllowanceMs, bool answersOnceBack);
    // The device goes and stays away; once the window shows it gone, it is back with firmware.
    void reconnectWith(const VanteloFirmware &answer);
    // Once the device has received this many bytes of the file, calls act, on the GUI thread.
    void onceReceived(qsizetype bytesOfFile, std::function<void()> act);
    QByteArray firmwareReceived() const;
    // The progress panel has given way to the notice of that heading and reason, about the
    // device's port.
    void checkProgressGaveWayTo(const QString &heading, const QString &problem);
    void checkNotWholeNotice(qsizetype arrived);
    // The progress panel has given way to the notice that the device went before the file began.
    void checkDeviceWentBeforeTheFileNotice();
    // The progress panel has given way to the notice that the device is not back from its restart.
    void checkDeviceNotBackNotice(const QString &problem);
    // What the device has received since the update began holds firmware queries and nothing else.
    void checkOnlyQueriesReceived() const;
    // A firmware file of 12 kB in place of the shipped one.
    void stageLongFirmwareFile();
    // Until the port of that opening has seen its failure, waited for without the event loop, which
    // would run the port poll and the link's own look; false when it has not within 5 s.
    bool portFailsUnseen(quint64 opening) const;

    std::unique_ptr<StandInRawMidiService> midi;
    std::unique_ptr<MainWindow> window;
    VanteloFirmware firmware = VanteloFirmware::named("27");
    QByteArray firmwareFile;
    qsizetype receivedBefore = 0;
    qsizetype queriesAnswered = 0;
    QTimer answering;
    ReceivedWatch watch;
};

void TestRawFirmwareUpdate::init()
{
    EditorUnderTest::freshBundle();
    EditorUnderTest::writeStore({EditorUnderTest::preset("Lead")});
    EditorUnderTest::writeSetlist({"Lead"});
    EditorUnderTest::stageFirmwareFile();
    firmwareFile = TestBundle::readFile(TestBundle::firmwarePath());
    firmware = VanteloFirmware::named("27");
    queriesAnswered = 0;
    midi = std::make_unique<StandInRawMidiService>();
    MidiService::install(midi.get());
    answerQueries();
}

void TestRawFirmwareUpdate::cleanup()
{
    answering.disconnect();
    answering.stop();
    watch.stop();
    window.reset();
    MidiService::install(nullptr);
    midi.reset();
}

void TestRawFirmwareUpdate::answerQueries()
{
    connect(&answering, &QTimer::timeout, this, [this] {
        const QByteArray received = midi->device.received();
        for (qsizetype at = received.indexOf(firmwareQuery, queriesAnswered); at >= 0;
             at = received.indexOf(firmwareQuery, at + 1)) {
            queriesAnswered = at + 1;
            midi->device.give(SimulatedVantelo::statusReplyOf(firmware), 64);
        }
    });
    answering.start(10);
}

void TestRawFirmwareUpdate::startWithTheOfferShown()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QTRY_VERIFY(window->fwoodDialog->isVisible());
    QCOMPARE(window->fwoodDialog->findChild<QLabel *>("found")->text(), QStringLiteral("27"));
}

void TestRawFirmwareUpdate::update()
{
    EditorUnderTest::button(window->fwoodDialog, "update")->click();
    QVERIFY(window->fwProgressDialog->isVisible());
    receivedBefore = midi->device.received().size();
    window->sysexManager->updateDelay->stop();
    window->sysexManager->slotUpdateFw();
}

void TestRawFirmwareUpdate::updateCutShortAt(qint64 arrived)
{
    midi->device.setDeliveryLimit(midi->device.received().size() + arrived);
    update();
    QTRY_COMPARE(window->sysexManager->sendProgress().arrived, arrived);
}

void TestRawFirmwareUpdate::offerBackWithTheOldFirmware()
{
    midi->device.setDeliveryLimit(-1);
    midi->setPortNames({StandInRawMidiService::devicePort});
    QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);
}

void TestRawFirmwareUpdate::updateWhole()
{
    QSignalSpy transferred(window->sysexManager, SIGNAL(signalFwTransferred()));
    update();
    QVERIFY(transferred.wait());
    QCOMPARE(firmwareReceived(), firmwareFile);
}

void TestRawFirmwareUpdate::updateWholeAndRestart(qint64 restartAllowanceMs)
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    window->sysexManager->restartAllowanceMs = restartAllowanceMs;
    updateWhole();
    midi->device.replug();
    midi->setPortNames({});
}

void TestRawFirmwareUpdate::onceReceived(qsizetype bytesOfFile, std::function<void()> act)
{
    // Asked just before the update: the file is what the device receives next.
    watch.once(midi->device, bytesOfFile, std::move(act));
}

QByteArray TestRawFirmwareUpdate::firmwareReceived() const
{
    return midi->device.received().mid(receivedBefore);
}

void TestRawFirmwareUpdate::stageLongFirmwareFile()
{
    firmwareFile = firmwareFileOf(12000);
    TestBundle::writeFile(TestBundle::firmwarePath(), firmwareFile);
}

bool TestRawFirmwareUpdate::portFailsUnseen(quint64 opening) const
{
    MidiManager *ports = window->sysexManager->midiManager;
    QElapsedTimer waited;
    waited.start();
    while (ports->trackOutput(opening).working && waited.elapsed() < 5000) {
        std::this_thread::yield();
    }
    return !ports->trackOutput(opening).working;
}

void TestRawFirmwareUpdate::checkProgressGaveWayTo(const QString &heading, const QString &problem)
{
    QWidget *notice = window->fileNoticeDialog;
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(!window->fwProgressDialog->isVisible());
    QCOMPARE(notice->findChild<QLabel *>("heading")->text(), heading);
    QCOMPARE(notice->findChild<QLabel *>("path")->text(), StandInRawMidiService::devicePort);
    QCOMPARE(notice->findChild<QLabel *>("problem")->text(), problem);
}

void TestRawFirmwareUpdate::checkNotWholeNotice(qsizetype arrived)
{
    checkProgressGaveWayTo(QStringLiteral("The firmware did not reach the Vantelo whole."),
        QStringLiteral("%1 of %2 bytes arrived. Update the firmware again once the Vantelo is connected.")
            .arg(arrived)
            .arg(firmwareFile.size()));
    QVERIFY(!window->sysexManager->fwUpdated);
}

void TestRawFirmwareUpdate::checkDeviceWentBeforeTheFileNotice()
{
    checkProgressGaveWayTo(QStringLiteral("The firmware could not be updated."),
        QStringLiteral("The Vantelo went before the update began. Nothing was sent to it."));
    QVERIFY(window->overlay->isVisible());
}

void TestRawFirmwareUpdate::checkDeviceNotBackNotice(const QString &problem)
{
    checkProgressGaveWayTo(QStringLiteral("The Vantelo has not come back after its update."), problem);
    // The heading takes two lines, and shows whole above the port.
    auto *heading = window->fileNoticeDialog->findChild<QLabel *>("heading");
    QVERIFY(heading->height() >= heading->heightForWidth(heading->width()));
    QVERIFY(window->fileNoticeDialog->findChild<QLabel *>("path")->y() > heading->geometry().bottom());
}

void TestRawFirmwareUpdate::reconnectWith(const VanteloFirmware &answer)
{
    midi->device.replug();
    midi->setPortNames({});
    QTRY_COMPARE(window->findChild<QLabel *>("connected")->text(), QStringLiteral("IS NOT CONNECTED"));
    firmware = answer;
    midi->setPortNames({StandInRawMidiService::devicePort});
}

void TestRawFirmwareUpdate::checkOnlyQueriesReceived() const
{
    QCOMPARE(firmwareReceived().replace(firmwareQuery, QByteArray()), QByteArray());
}

// The device restarts once it has the whole file and comes back with the new firmware: the
// progress panel stays up until then, and the completion panel follows.
void TestRawFirmwareUpdate::deviceThatHadTheWholeFileRestartsIntoUpdateComplete()
{
    updateWholeAndRestart(30000);
    firmware = VanteloFirmware::current();
    QTRY_COMPARE(window->findChild<QLabel *>("connected")->text(), QStringLiteral("IS NOT CONNECTED"));
    QVERIFY(window->fwProgressDialog->isVisible());
    midi->setPortNames({StandInRawMidiService::devicePort});
    QTRY_VERIFY(window->fwUpdateCompleteDialog->isVisible());
    QVERIFY(!window->fwProgressDialog->isVisible());
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The device had the whole file and stays away longer than a restart takes: the progress panel
// gives way to a notice. Back at last with the new firmware, it still ends the update.
void TestRawFirmwareUpdate::deviceNotBackFromItsRestartLeavesNoPanelWithoutAButton()
{
    updateWholeAndRestart(500);

    checkDeviceNotBackNotice(
        QStringLiteral("It has had the whole firmware file. Once it is connected again, the editor asks for its "
                       "firmware."));
    EditorUnderTest::button(window->fileNoticeDialog, "ok")->click();
    firmware = VanteloFirmware::current();
    midi->setPortNames({StandInRawMidiService::devicePort});
    QTRY_VERIFY(window->fwUpdateCompleteDialog->isVisible());
    // Dimmed behind it, as behind every panel.
    QVERIFY(window->overlay->isVisible());
    const QObjectList stack = window->children();
    QVERIFY(stack.indexOf(window->fwUpdateCompleteDialog) > stack.indexOf(window->overlay));
}

void TestRawFirmwareUpdate::transferCutShortEndsTheProgressWithItsNotice_data()
{
    QTest::addColumn<bool>("deviceGoes");
    QTest::newRow("the device stalls") << false;
    QTest::newRow("the device is unplugged and not back") << true;
}

// The device has 200 bytes of the file when it stops taking them, or goes for good: the progress
// panel gives way to a notice of what arrived. A device still there is asked again, and its old
// firmware brings the offer back.
void TestRawFirmwareUpdate::transferCutShortEndsTheProgressWithItsNotice()
{
    QFETCH(bool, deviceGoes);
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    // Gone once the port has counted what the device holds.
    updateCutShortAt(200);
    if (deviceGoes) {
        midi->device.replug();
        midi->setPortNames({});
    }

    checkNotWholeNotice(200);
    QCOMPARE(midi->device.buffered(), qsizetype(0));
    EditorUnderTest::button(window->fileNoticeDialog, "ok")->click();
    if (deviceGoes) {
        QTRY_COMPARE(window->findChild<QLabel *>("connected")->text(), QStringLiteral("IS NOT CONNECTED"));
        QVERIFY(!window->overlay->isVisible());
    } else {
        midi->device.setDeliveryLimit(-1);
        QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);
        QCOMPARE(window->fwoodDialog->findChild<QLabel *>("oodLabel")->text(),
            QStringLiteral("Your firmware is out of date."));
    }
    QCOMPARE(firmwareReceived().left(200), firmwareFile.left(200));
    QVERIFY(!firmwareReceived().contains(firmwareFile.mid(200, 64)));
}

// A firmware file of 12 kB at a third of MIDI's pace, closed a second after it began arriving:
// the panel says the window finishes the update, and the window closes once the device has it all.
void TestRawFirmwareUpdate::closeDuringALongTransferWaitsUntilTheDeviceHasTheWholeFile()
{
    stageLongFirmwareFile();
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startWithTheOfferShown();
    LogCapture log;
    QString shownWhileClosing;
    bool heldOpen = false;
    onceReceived(midiBytesPerSecond / 3, [&] {
        heldOpen = !window->close() && window->isVisible();
        shownWhileClosing = window->fwProgressDialog->findChild<QLabel *>("found")->text();
    });
    update();

    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
    QVERIFY(heldOpen);
    QCOMPARE(shownWhileClosing, QStringLiteral("Finishing the update before closing..."));
    QCOMPARE(firmwareReceived(), firmwareFile);
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
    QCOMPARE(midi->device.openStreamCount(), 0);
}

// Closed while the file goes out, which then stalls: the window stays with the notice, and a
// close after it closes at once.
void TestRawFirmwareUpdate::closeDuringATransferThatFailsLeavesTheWindowWithItsNotice()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startWithTheOfferShown();
    midi->device.setDeliveryLimit(midi->device.received().size() + 300);
    onceReceived(100, [this] { QVERIFY(!window->close()); });
    update();

    checkNotWholeNotice(300);
    QVERIFY(window->isVisible());
    QCOMPARE(window->fwProgressDialog->findChild<QLabel *>("found")->text(), QStringLiteral("Updating Firmware..."));
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
}

// A second close while the window finishes the update: it closes at once, and the rest of the
// file is dropped, counted in the log.
void TestRawFirmwareUpdate::secondCloseDuringTheTransferClosesAtOnce()
{
    stageLongFirmwareFile();
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startWithTheOfferShown();
    LogCapture log;
    bool closedAtOnce = false;
    onceReceived(500, [&] {
        QVERIFY(!window->close());
        closedAtOnce = window->close();
    });
    update();

    QTRY_VERIFY(closedAtOnce);
    QVERIFY(!window->isVisible());
    QCOMPARE(midi->device.buffered(), qsizetype(0));
    QCOMPARE(midi->device.openStreamCount(), 0);
    QVERIFY(firmwareReceived().size() < firmwareFile.size());
    QCOMPARE(log.startingWith(QStringLiteral("____ERROR: Stopping the send to")).size(), 1);
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The port failed a moment ago, and no port poll has seen it yet: the update's own port read opens
// it again, and the file goes out whole through the new opening. The failure of the opening before
// it does not call the update off.
void TestRawFirmwareUpdate::updateRightAfterAFailureNoPortPollSawGoesOutWhole()
{
    startWithTheOfferShown();
    MidiManager *ports = window->sysexManager->midiManager;
    const quint64 failing = ports->outputOpening(StandInRawMidiService::devicePort);
    midi->device.failAfter(midi->device.received().size(), -EIO);
    QByteArray probe(67, '\x10');
    ports->outputSysEx(
        StandInRawMidiService::devicePort, reinterpret_cast<unsigned char *>(probe.data()), probe.size());
    QVERIFY(portFailsUnseen(failing));
    midi->device.failAfter(-1, 0);
    QSignalSpy transferred(window->sysexManager, SIGNAL(signalFwTransferred()));
    update();

    QVERIFY(ports->outputOpening(StandInRawMidiService::devicePort) != failing);
    QVERIFY(transferred.wait());
    QCOMPARE(firmwareReceived(), firmwareFile);
    QVERIFY(window->sysexManager->fwUpdated);
    QVERIFY(window->fwProgressDialog->isVisible());
    QVERIFY(!window->fileNoticeDialog->isVisible());
    QVERIFY(!window->fwoodDialog->isVisible());
}

// UPDATE, and the device goes at once, within the update's wait: the progress panel gives way to
// a notice that nothing was sent, the wait's end sends nothing, and the device back with its old
// firmware is offered the update again.
void TestRawFirmwareUpdate::deviceGoneBeforeTheFileBeginsIsTold()
{
    startWithTheOfferShown();
    EditorUnderTest::button(window->fwoodDialog, "update")->click();
    receivedBefore = midi->device.received().size();
    midi->device.replug();
    midi->setPortNames({});

    checkDeviceWentBeforeTheFileNotice();
    QWidget *notice = window->fileNoticeDialog;
    window->grab().save(QCoreApplication::applicationDirPath() + "/firmwareDeviceWentNotice.png");
    QTRY_VERIFY_WITH_TIMEOUT(!window->sysexManager->updateDelay->isActive(), 5000);
    QVERIFY(!window->sysexManager->fwUpdated);
    QVERIFY(!window->fwProgressDialog->isVisible());

    EditorUnderTest::button(notice, "ok")->click();
    QVERIFY(!window->overlay->isVisible());
    midi->setPortNames({StandInRawMidiService::devicePort});
    QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);
    QCOMPARE(window->fwoodDialog->findChild<QLabel *>("oodLabel")->text(), QStringLiteral("Your firmware is out of date."));
    checkOnlyQueriesReceived();
}

// The device had the whole file and is back within the restart wait with its old firmware (its
// load broke off): its answer brings the offer again and ends the wait for its return, so no
// notice says it has not come back.
void TestRawFirmwareUpdate::deviceBackWithItsOldFirmwareEndsTheRestartWait()
{
    updateWholeAndRestart(30000);
    QVERIFY(window->sysexManager->restartWait->isActive());
    QTRY_COMPARE(window->findChild<QLabel *>("connected")->text(), QStringLiteral("IS NOT CONNECTED"));
    midi->setPortNames({StandInRawMidiService::devicePort});

    QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);
    QVERIFY(!window->sysexManager->restartWait->isActive());
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// Closed while the file goes out, which then stalls: the close ends with the failure's notice. The
// next update goes through and leaves the window open.
void TestRawFirmwareUpdate::closeUndoneByAFailureLeavesTheNextUpdateOpen()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    midi->device.setDeliveryLimit(midi->device.received().size() + 300);
    onceReceived(100, [this] { QVERIFY(!window->close()); });
    update();
    checkNotWholeNotice(300);
    EditorUnderTest::button(window->fileNoticeDialog, "ok")->click();
    midi->device.setDeliveryLimit(-1);
    QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);

    updateWhole();
    QVERIFY(window->isVisible());
    QVERIFY(window->fwProgressDialog->isVisible());
}

// The device goes part-way through the file, and the window is closed before the link has looked
// at the port since: the close's own look finds the transfer cut short, and the window stays with
// the notice.
void TestRawFirmwareUpdate::closeWhoseLookFindsTheTransferCutShortStaysWithItsNotice()
{
    stageLongFirmwareFile();
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    bool closed = true;
    onceReceived(500, [&] {
        midi->device.replug();
        QVERIFY(portFailsUnseen(window->sysexManager->sendProgress().opening));
        closed = window->close();
    });
    update();

    QTRY_VERIFY(window->fileNoticeDialog->isVisible());
    QVERIFY(!closed);
    QVERIFY(window->isVisible());
    checkNotWholeNotice(window->sysexManager->sendProgress().arrived);
    QVERIFY(window->sysexManager->sendProgress().arrived < firmwareFile.size());
}

void TestRawFirmwareUpdate::updateWithTheDeviceRestartingAtTheFilesLastByte(
    qint64 restartAllowanceMs, bool answersOnceBack)
{
    stageLongFirmwareFile();
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    window->sysexManager->restartAllowanceMs = restartAllowanceMs;
    if (!answersOnceBack) {
        answering.stop();
    }
    const qsizetype end = midi->device.received().size() + firmwareFile.size();
    // Held five bytes short until the link has counted that far: the port's last count before the
    // device goes is then five bytes short of the end.
    midi->device.setDeliveryLimit(end - 5);
    QSignalSpy transferred(window->sysexManager, SIGNAL(signalFwTransferred()));
    update();
    QTRY_COMPARE(window->sysexManager->sendProgress().arrived, qint64(firmwareFile.size() - 5));
    midi->device.replugOnceReceived(end);
    midi->device.setDeliveryLimit(-1);
    QVERIFY(transferred.wait());
    QCOMPARE(firmwareReceived(), firmwareFile);
}

// The device restarts the moment it has the file's last byte, before its port has counted the last
// few: it had the whole file, and the progress panel waits for it to come back.
void TestRawFirmwareUpdate::deviceRestartingAtTheFilesLastByteHadItWhole()
{
    updateWithTheDeviceRestartingAtTheFilesLastByte(30000, true);
    QVERIFY(window->sysexManager->fwUpdated);
    QVERIFY(window->fwProgressDialog->isVisible());
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The same, and the device, back at once, does not answer within the restart wait: that it had the
// whole file was inferred, and its notice says only what is known.
void TestRawFirmwareUpdate::deviceGoneAsTheFileEndedAndNotBackIsToldWhatIsKnown()
{
    updateWithTheDeviceRestartingAtTheFilesLastByte(500, false);

    checkDeviceNotBackNotice(
        QStringLiteral("It went as the last bytes of the firmware file went out. Once it is connected again, the "
                       "editor asks for its firmware, and offers the update again if it is still the old one."));
    window->grab().save(QCoreApplication::applicationDirPath() + "/firmwareEndInferredNotice.png");
}

void TestRawFirmwareUpdate::updateThatDidNotTakeIsOverOnceTheDeviceAnswers_data()
{
    QTest::addColumn<bool>("takenAgain");
    QTest::newRow("taken again, the device gone before the file") << true;
    QTest::newRow("declined, an updated device connected") << false;
}

// The device had the whole file and came back with its old firmware: that update is over. A second
// one whose device goes before its file is told as a first one is; after the offer is declined, a
// device connected with the new firmware completes no update.
void TestRawFirmwareUpdate::updateThatDidNotTakeIsOverOnceTheDeviceAnswers()
{
    QFETCH(bool, takenAgain);
    updateWholeAndRestart(30000);
    QTRY_COMPARE(window->findChild<QLabel *>("connected")->text(), QStringLiteral("IS NOT CONNECTED"));
    midi->setPortNames({StandInRawMidiService::devicePort});
    QTRY_VERIFY_WITH_TIMEOUT(window->fwoodDialog->isVisible(), 5000);

    if (takenAgain) {
        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        receivedBefore = midi->device.received().size();
        midi->device.replug();
        midi->setPortNames({});
        checkDeviceWentBeforeTheFileNotice();
        QTRY_VERIFY_WITH_TIMEOUT(!window->sysexManager->updateDelay->isActive(), 5000);
        QVERIFY(!window->fwProgressDialog->isVisible());
        checkOnlyQueriesReceived();
    } else {
        EditorUnderTest::button(window->fwoodDialog, "cancel")->click();
        reconnectWith(VanteloFirmware::current());
        QTRY_COMPARE(window->aboutDialog->findChild<QLabel *>("found")->text(), QStringLiteral("28"));
        QVERIFY(!window->fwUpdateCompleteDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        QCOMPARE(window->tabArea->tabText(2), QStringLiteral("Setlist"));
    }
}

void TestRawFirmwareUpdate::laterStepOfTheUpdateTakesDownItsFailureNotice_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("cut short") << "cut short";
    QTest::newRow("nothing sent") << "nothing sent";
    QTest::newRow("not back") << "not back";
}

// A notice of how the update failed is left up. The device back with its old firmware brings the
// offer in its place, the update is taken again and completes (or the device, not back in time,
// comes back updated): once the completion panel's OK is pressed, nothing says the update failed.
void TestRawFirmwareUpdate::laterStepOfTheUpdateTakesDownItsFailureNotice()
{
    QFETCH(QString, failure);
    if (failure == "not back") {
        updateWholeAndRestart(500);
    } else {
        midi->device.setOutputBuffer(4096, midiBytesPerSecond);
        startWithTheOfferShown();
        if (failure == "cut short") {
            updateCutShortAt(200);
        } else {
            EditorUnderTest::button(window->fwoodDialog, "update")->click();
        }
        midi->device.replug();
        midi->setPortNames({});
    }
    QWidget *notice = window->fileNoticeDialog;
    QTRY_VERIFY(notice->isVisible());
    const QString failureHeading = notice->findChild<QLabel *>("heading")->text();

    if (failure != "not back") {
        offerBackWithTheOldFirmware();
        QVERIFY(!notice->isVisible());
        updateWhole();
    }
    reconnectWith(VanteloFirmware::current());
    QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 5000);
    QVERIFY(!notice->isVisible());

    EditorUnderTest::button(window->fwUpdateCompleteDialog, "ok")->click();
    QCoreApplication::processEvents();
    QVERIFY2(!notice->isVisible(), qPrintable(failureHeading));
    QVERIFY(!window->overlay->isVisible());
    QVERIFY(!window->fwProgressDialog->isVisible());
}

// A notice about a file the editor keeps is up when the update is cut short: the cut's notice waits
// behind it. The device back with its old firmware, the update taken again and complete: the file
// notice is still there to be read, and once it is closed, nothing says the update failed.
void TestRawFirmwareUpdate::failureNoticeWaitingBehindAFileNoticeIsTakenDownToo()
{
    const QString keptFileHeading = QStringLiteral("A file the editor keeps needs attention.");
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startWithTheOfferShown();
    StoreFileProblems::instance().report(
        TestBundle::presetsPath("Vantelo.json"), QStringLiteral("This file cannot be written: Permission denied."));
    QWidget *notice = window->fileNoticeDialog;
    auto *heading = notice->findChild<QLabel *>("heading");
    QTRY_VERIFY(notice->isVisible());
    QSignalSpy cut(window->sysexManager, SIGNAL(signalFwNotWhole()));
    updateCutShortAt(200);
    midi->device.replug();
    midi->setPortNames({});
    QTRY_COMPARE(cut.count(), 1);
    QVERIFY(!window->fwProgressDialog->isVisible());
    QCOMPARE(heading->text(), keptFileHeading);

    offerBackWithTheOldFirmware();
    QVERIFY(notice->isVisible());
    updateWhole();
    reconnectWith(VanteloFirmware::current());
    QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 5000);

    EditorUnderTest::button(window->fwUpdateCompleteDialog, "ok")->click();
    QCoreApplication::processEvents();
    QVERIFY(notice->isVisible());
    QCOMPARE(heading->text(), keptFileHeading);
    QVERIFY(window->overlay->isVisible());
    EditorUnderTest::button(notice, "ok")->click();
    QCoreApplication::processEvents();
    QVERIFY2(!notice->isVisible(), qPrintable(heading->text()));
    QVERIFY(!window->overlay->isVisible());
}

QTEST_MAIN(TestRawFirmwareUpdate)
#include "tst_rawfirmwareupdate.moc"
