// The window's setlist send over the Vantelo's raw MIDI device, which tells how much of what it
// was given it has sent on: the send lasts while the device takes it, says so when it did not
// arrive whole, clears only the marks of what it carried, and a close or a quit lets it finish,
// stays for its failure, or closes the ports in bounded time.
#include "editorlaunch.h"
#include "editorundertest.h"
#include "keyedit.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "presetstorekit.h"
#include "receivedwatch.h"
#include "sendendwatch.h"
#include "setlist.h"
#include "simulatedvantelo.h"
#include "standinrawmidiservice.h"
#include "sysexmanager.h"
#include "testbundle.h"
#include "vantelofirmware.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <ctime>
#include <memory>

namespace {

// The processor time the calling thread has used.
qint64 threadCpuMilliseconds()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// 31,250 baud at ten bits a byte.
constexpr int midiBytesPerSecond = 3125;
// The 64-preset image and the settings image take about 4.6 s at that pace.
constexpr int fullSendMilliseconds = 14307 * 1000 / midiBytesPerSecond;

} // namespace

class TestRawSetlistSend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fullSetlistAtMidiPaceIsDoneOnceTheDeviceHasIt();
    void changeDuringTheSendStaysMarked_data();
    void changeDuringTheSendStaysMarked();
    void deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived_data();
    void deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived();
    void deviceAtAThirdOfMidiPaceGetsItAll();
    void stalledDeviceGetsNoFurtherByteOfTheSend();
    void writesFailingMidSendCountWhatArrivedAndNothingFollows();
    void nothingElseGoesOutDuringASendWhateverThePortLists();
    void firmwareCommandTakenDuringASendSendsNoFirmware_data();
    void firmwareCommandTakenDuringASendSendsNoFirmware();
    void lastBytesHeldInTheDevicesBufferHaveNotArrived();
    void sendWhileThePortWaitsToBeOpenedAgain_data();
    void sendWhileThePortWaitsToBeOpenedAgain();
    void updateWhileThePortWaitsToBeOpenedAgain_data();
    void updateWhileThePortWaitsToBeOpenedAgain();
    void closeDuringTheSendLetsASlowDeviceGetItAll();
    void closeDuringAFailingSendLeavesTheWindowWithItsNotice_data();
    void closeDuringAFailingSendLeavesTheWindowWithItsNotice();
    void secondCloseWhileFinishingClosesAtOnce();
    void quitClosesTheDevicesPortsInBoundedTime();

private:
    void startConnected();
    // Marks the setlist changed, so that a send that gets through clears the mark.
    void changeSetlist();
    void changeSettings(const char *checkBox);
    // The device's reply to the query of its connection comes now, late, and tells of firmware
    // 27: waits until the window offers the update; false when it does not within 5 s.
    bool lateReplyOfAnOldFirmwareBringsTheOffer();
    // Writes to the device fail until the port manager has closed the port and waits to open it
    // again; the writes work again when heal is set.
    void failThePortUntilItWaitsToBeOpened(bool heal);
    // Once the device has received this many bytes of the send, calls act, on the GUI thread.
    void onceReceived(qsizetype bytesOfSend, std::function<void()> act);
    QToolButton *sendButton() const;
    // Clicks the send button (it returns when the send has ended) and keeps the images it sent.
    void clickSend();
    QString setlistTitle() const;
    QString settingsTitle() const;
    // The notice of a send cut short, with the bytes that arrived as the device had them when the
    // send ended.
    void checkCutSendNotice(qsizetype receivedOfSend);

    std::unique_ptr<StandInRawMidiService> midi;
    std::unique_ptr<MainWindow> window;
    // The settings and preset images of the last send, as the window gave them to the link.
    QByteArray sentImages;
    // The device's bytes before the last send began.
    qsizetype receivedBefore = 0;
    ReceivedWatch watch;
};

void TestRawSetlistSend::init()
{
    EditorUnderTest::freshBundle();
    const QList<QVariantMap> presets = EditorUnderTest::numberedPresets(64);
    EditorUnderTest::writeStore(presets);
    QStringList names;
    for (int index = 0; index < presets.size(); ++index) {
        names.append(EditorUnderTest::numberedPresetName(index));
    }
    EditorUnderTest::writeSetlist(names);
    EditorUnderTest::stageFirmwareFile();
    midi = std::make_unique<StandInRawMidiService>();
    MidiService::install(midi.get());
}

void TestRawSetlistSend::cleanup()
{
    watch.stop();
    window.reset();
    MidiService::install(nullptr);
    midi.reset();
    sentImages.clear();
}

void TestRawSetlistSend::startConnected()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QTRY_VERIFY(sendButton()->isEnabled());
    // The firmware query asked at the connection has gone out; as after a matching reply, it is
    // not asked again, so that the device gets nothing but what a test sends.
    QTRY_COMPARE(midi->device.buffered(), qsizetype(0));
    window->sysexManager->firmwareOk = true;
    window->sysexManager->slotStopTimer();
    QObject::connect(&window->imageFormatter.deviceManager, &DeviceManager::sigSysex, window.get(),
        [this](char *bytes, int length) { sentImages.append(bytes, length); });
}

void TestRawSetlistSend::changeSetlist()
{
    window->setlistTab->findChild<QComboBox *>(QStringLiteral("setlistmenu0"))->setCurrentIndex(2);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
}

void TestRawSetlistSend::changeSettings(const char *checkBox)
{
    window->settingsTabPage->findChild<QCheckBox *>(QLatin1String(checkBox))->click();
    QCOMPARE(settingsTitle(), QStringLiteral("*Settings"));
}

bool TestRawSetlistSend::lateReplyOfAnOldFirmwareBringsTheOffer()
{
    QSignalSpy offered(window->sysexManager, SIGNAL(signalOpenFwDialog()));
    midi->device.give(SimulatedVantelo::statusReplyOf(VanteloFirmware::named("27")), 64);
    return offered.wait(5000) && window->fwoodDialog->isVisible();
}

void TestRawSetlistSend::failThePortUntilItWaitsToBeOpened(bool heal)
{
    MidiManager *ports = window->sysexManager->midiManager;
    const QString name = StandInRawMidiService::devicePort;
    midi->device.failAfter(midi->device.received().size(), -EIO);
    QByteArray probe(67, '\x10');
    // The first failure is opened again at once; a second one soon after it waits a second.
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (ports->isOutputOpen(name)) {
                ports->outputSysEx(name, reinterpret_cast<unsigned char *>(probe.data()), probe.size());
            }
            return ports->holdsOutput(name) && !ports->isOutputOpen(name);
        },
        10000));
    if (heal) {
        midi->device.failAfter(-1, 0);
    }
}

void TestRawSetlistSend::onceReceived(qsizetype bytesOfSend, std::function<void()> act)
{
    receivedBefore = midi->device.received().size();
    watch.once(midi->device, bytesOfSend, std::move(act));
}

QToolButton *TestRawSetlistSend::sendButton() const
{
    return window->findChild<QToolButton *>(QStringLiteral("update"));
}

void TestRawSetlistSend::clickSend()
{
    sendButton()->click();
    QVERIFY(!window->isSending);
    QVERIFY(sentImages.size() > 14307);
}

QString TestRawSetlistSend::setlistTitle() const
{
    return window->tabArea->tabText(2);
}

QString TestRawSetlistSend::settingsTitle() const
{
    return window->tabArea->tabText(3);
}

void TestRawSetlistSend::checkCutSendNotice(qsizetype receivedOfSend)
{
    QWidget *notice = window->fileNoticeDialog;
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->findChild<QLabel *>("heading")->text(),
        QStringLiteral("The setlist did not reach the Vantelo whole."));
    const QString problem = notice->findChild<QLabel *>("problem")->text();
    const QRegularExpressionMatch counts
        = QRegularExpression(QStringLiteral("^(\\d+) of %1 bytes arrived\\. Send the setlist again\\.$")
                                 .arg(sentImages.size()))
              .match(problem);
    QVERIFY2(counts.hasMatch(), qPrintable(problem));
    // What the link last saw go out of the device's buffer, shortly before the end: not what the
    // buffer still held (up to 4 KiB more), nor nothing.
    const qint64 arrived = counts.captured(1).toLongLong();
    QVERIFY2(arrived <= receivedOfSend && arrived > receivedOfSend - 512,
        qPrintable(QStringLiteral("%1 shown, %2 received").arg(arrived).arg(receivedOfSend)));
}

// The full image at a MIDI cable's pace needs more than the send's three seconds: the marks stay
// until the device has it, and a close at once then cuts nothing.
void TestRawSetlistSend::fullSetlistAtMidiPaceIsDoneOnceTheDeviceHasIt()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    LogCapture log;
    QElapsedTimer sending;
    bool enabledDuringTheSend = true;
    onceReceived(fullSendMilliseconds * midiBytesPerSecond / 2000,
        [this, &enabledDuringTheSend] { enabledDuringTheSend = sendButton()->isEnabled(); });
    sending.start();
    clickSend();

    QVERIFY(sending.elapsed() >= fullSendMilliseconds);
    QVERIFY(!enabledDuringTheSend);
    QVERIFY(midi->device.received().contains(sentImages));
    QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
    QVERIFY(sendButton()->isEnabled());
    QVERIFY(!window->fileNoticeDialog->isVisible());

    window->close();
    QVERIFY(midi->device.received().contains(sentImages));
    QCOMPARE(midi->device.discardCount(), 0);
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
}

void TestRawSetlistSend::deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("backAfterMs");
    QTest::newRow("unplugged") << false << -1;
    QTest::newRow("unplugged, back 200 ms later") << false << 200;
    QTest::newRow("a quick replug: back within one port poll") << true << 0;
}

// The device goes about a second into the send, its buffer's bytes with it. Whether it is back by the
// send's end or not, the setlist keeps its mark and a notice says how much arrived.
void TestRawSetlistSend::deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived()
{
    QFETCH(bool, listed);
    QFETCH(int, backAfterMs);
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    qsizetype receivedOfSend = -1;
    onceReceived(3000, [&] {
        midi->device.replug();
        receivedOfSend = midi->device.received().size() - receivedBefore;
        if (!listed) {
            midi->setPortNames({});
        }
        if (backAfterMs >= 0) {
            QTimer::singleShot(backAfterMs, this, [this] { midi->setPortNames({StandInRawMidiService::devicePort}); });
        }
    });
    clickSend();

    QVERIFY(receivedOfSend > 0);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(receivedOfSend);
}

void TestRawSetlistSend::changeDuringTheSendStaysMarked_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<qsizetype>("afterBytes");
    QTest::addColumn<bool>("setlistMarked");
    QTest::addColumn<bool>("settingsMarked");
    QTest::newRow("velocity override switched") << "velocity override" << qsizetype(2500) << false << true;
    QTest::newRow("slot 64 changed") << "slot 64" << qsizetype(10000) << true << false;
    QTest::newRow("a preset of the setlist saved") << "save" << qsizetype(5000) << true << false;
    QTest::newRow("a preset of the setlist deleted") << "delete" << qsizetype(5000) << true << false;
}

// A change made while the 64-preset image goes out is not what the device gets: its mark stays
// after the send, while the mark of what the send carried goes.
void TestRawSetlistSend::changeDuringTheSendStaysMarked()
{
    QFETCH(QString, change);
    QFETCH(qsizetype, afterBytes);
    QFETCH(bool, setlistMarked);
    QFETCH(bool, settingsMarked);
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    changeSettings("midiVolume");
    // Preset 0005 is in slot 5 only.
    window->findChild<QComboBox *>(QStringLiteral("presetmenu"))->setCurrentIndex(5);
    onceReceived(afterBytes, [this, change] {
        QVERIFY(window->isSending);
        if (change == QLatin1String("velocity override")) {
            changeSettings("velocityOverride");
        } else if (change == QLatin1String("slot 64")) {
            window->setlistTab->findChild<QComboBox *>(QStringLiteral("setlistmenu63"))->setCurrentIndex(1);
        } else if (change == QLatin1String("save")) {
            window->keyTabPage->findChild<KeyEdit *>(QStringLiteral("key01"))
                ->findChild<QSpinBox *>(QStringLiteral("note1"))
                ->setValue(99);
            window->findChild<QToolButton *>(QStringLiteral("save"))->click();
        } else {
            window->findChild<QToolButton *>(QStringLiteral("deletepreset"))->click();
            EditorUnderTest::button(window->deleteDialog, "delete_2")->click();
        }
    });
    clickSend();

    QVERIFY(midi->device.received().contains(sentImages));
    QVERIFY(!window->fileNoticeDialog->isVisible());
    QCOMPARE(setlistTitle(), setlistMarked ? QStringLiteral("*Setlist") : QStringLiteral("Setlist"));
    QCOMPARE(settingsTitle(), settingsMarked ? QStringLiteral("*Settings") : QStringLiteral("Settings"));
}

// A device at a third of a MIDI cable's pace takes longer than the bytes' time at MIDI's pace,
// and keeps taking them: the send goes on until it has them all. The window waits for it without
// keeping its thread busy.
void TestRawSetlistSend::deviceAtAThirdOfMidiPaceGetsItAll()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startConnected();
    changeSetlist();
    receivedBefore = midi->device.received().size();
    QElapsedTimer sending;
    sending.start();
    const qint64 cpuBefore = threadCpuMilliseconds();
    clickSend();
    const qint64 cpuUsed = threadCpuMilliseconds() - cpuBefore;

    QVERIFY(sending.elapsed() >= (sentImages.size() - 4096) * 1000 / (midiBytesPerSecond / 3));
    QVERIFY2(cpuUsed * 100 < sending.elapsed() * 15,
        qPrintable(QStringLiteral("%1 ms busy in %2 ms").arg(cpuUsed).arg(sending.elapsed())));
    QVERIFY(midi->device.received().contains(sentImages));
    QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The device stops taking bytes a second into the send and takes them again after the notice:
// the send has been dropped by then, the editor's queue and the device's buffer, so none of its
// bytes follows; the next send starts afresh and arrives whole.
void TestRawSetlistSend::stalledDeviceGetsNoFurtherByteOfTheSend()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    LogCapture log;
    onceReceived(3000, [this] { midi->device.setOutputBuffer(4096, 0); });
    clickSend();

    const QByteArray arrived = midi->device.received().mid(receivedBefore);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(arrived.size());
    QCOMPARE(midi->device.buffered(), qsizetype(0));
    QCOMPARE(log.startingWith(QStringLiteral("____ERROR: Stopping the send to")).size(), 1);
    QVERIFY(log.mentions(QStringLiteral("bytes not yet sent: they are dropped.")));
    EditorUnderTest::button(window->fileNoticeDialog, "ok")->click();

    midi->device.setOutputBuffer(4096, midiBytesPerSecond * 4);
    const QByteArray firstImages = std::exchange(sentImages, QByteArray());
    clickSend();
    QCOMPARE(midi->device.received().mid(receivedBefore), arrived + sentImages);
    QVERIFY(firstImages.startsWith(arrived));
    QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The device's writes fail 1.5 s into the send, its buffer still full: the buffer is dropped with
// the rest, so the notice counts exactly what the device got and none of the send follows it.
void TestRawSetlistSend::writesFailingMidSendCountWhatArrivedAndNothingFollows()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    receivedBefore = midi->device.received().size();
    midi->device.failAfter(receivedBefore + 4096 + midiBytesPerSecond * 3 / 2, -EIO);
    clickSend();

    QCOMPARE(midi->device.buffered(), qsizetype(0));
    const qsizetype receivedOfSend = midi->device.received().size() - receivedBefore;
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(receivedOfSend);
    QVERIFY(window->fileNoticeDialog->findChild<QLabel *>("problem")->text().startsWith(
        QStringLiteral("%1 of ").arg(receivedOfSend)));
    QCOMPARE(midi->device.received().size() - receivedBefore, receivedOfSend);
}

// While the image goes out another port comes and goes: Send and the firmware command stay off,
// nothing but the images reaches the device, and both come back at the send's end.
void TestRawSetlistSend::nothingElseGoesOutDuringASendWhateverThePortLists()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 2);
    startConnected();
    changeSetlist();
    QSignalSpy connections(window->sysexManager, SIGNAL(signalConnected(bool)));
    const QString otherPort = QStringLiteral("Other Port 1");
    QList<bool> offeredDuringTheSend;
    int reported = 0;
    onceReceived(1000, [&] {
        midi->setPortNames({StandInRawMidiService::devicePort, otherPort});
        QTimer *portLists = new QTimer(window.get());
        connect(portLists, &QTimer::timeout, this, [&, portLists] {
            if (connections.count() == reported) {
                return;
            }
            reported = connections.count();
            offeredDuringTheSend << sendButton()->isEnabled() << window->firmwareAction->isEnabled();
            if (reported == 1) {
                midi->setPortNames({StandInRawMidiService::devicePort});
            } else {
                portLists->stop();
            }
        });
        portLists->start(10);
    });
    clickSend();

    QCOMPARE(offeredDuringTheSend, QList<bool>({false, false, false, false}));
    QCOMPARE(midi->device.received().mid(receivedBefore), sentImages);
    QVERIFY(sendButton()->isEnabled());
    QVERIFY(window->firmwareAction->isEnabled());
    QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
}

void TestRawSetlistSend::firmwareCommandTakenDuringASendSendsNoFirmware_data()
{
    QTest::addColumn<bool>("offeredByTheDevice");
    QTest::newRow("the firmware command") << false;
    QTest::newRow("the offer of the device's late reply") << true;
}

// A second into a send that no port change interrupts, the user takes the firmware command, or
// the device's late reply brings up the offer, and the user presses UPDATE on its panel: the
// command and the offer's UPDATE are off from the send's start, so nothing but the images reaches
// the device, the send stays the setlist's, and its end unmarks what it carried. The offer stays
// up for the user, its UPDATE on again.
void TestRawSetlistSend::firmwareCommandTakenDuringASendSendsNoFirmware()
{
    QFETCH(bool, offeredByTheDevice);
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    changeSettings("midiVolume");
    QPushButton *update = EditorUnderTest::button(window->fwoodDialog, "update");
    bool commandOnDuringTheSend = true;
    bool offerUpDuringTheSend = false;
    bool updatePressableDuringTheSend = false;
    onceReceived(midiBytesPerSecond, [&] {
        commandOnDuringTheSend = window->firmwareAction->isEnabled();
        if (offeredByTheDevice) {
            offerUpDuringTheSend = lateReplyOfAnOldFirmwareBringsTheOffer();
        } else if (window->firmwareAction->isEnabled()) {
            // As the menu takes it: a command that is off does nothing.
            window->firmwareAction->trigger();
        }
        // As the user takes it: only a shown offer can be pressed, and a button that is off does nothing.
        if (window->fwoodDialog->isVisible()) {
            updatePressableDuringTheSend = update->isEnabled();
            update->click();
        }
    });
    clickSend();

    QCOMPARE(midi->device.received().mid(receivedBefore), sentImages);
    QVERIFY(!commandOnDuringTheSend);
    QCOMPARE(offerUpDuringTheSend, offeredByTheDevice);
    QVERIFY(!updatePressableDuringTheSend);
    QCOMPARE(window->fwoodDialog->isVisible(), offeredByTheDevice);
    QVERIFY(update->isEnabled());
    QVERIFY(!window->sysexManager->updateRequested);
    QCOMPARE(window->sysexManager->sendProgress().cargo, SysexManager::Cargo::Setlist);
    QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
    QCOMPARE(settingsTitle(), QStringLiteral("Settings"));
    if (offeredByTheDevice) {
        // The offer holds the menus until the user answers it.
        EditorUnderTest::button(window->fwoodDialog, "cancel")->click();
    }
    QVERIFY(window->firmwareAction->isEnabled());
    QVERIFY(sendButton()->isEnabled());
}

// Everything has left the editor, but the device's buffer keeps the last 64 bytes, the image's
// end: those have not arrived, and the send is not done.
void TestRawSetlistSend::lastBytesHeldInTheDevicesBufferHaveNotArrived()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond * 4);
    startConnected();
    changeSetlist();
    receivedBefore = midi->device.received().size();
    QObject::connect(&window->imageFormatter.deviceManager, &DeviceManager::sigSysex, this,
        [this](char *, int) { midi->device.setDeliveryLimit(receivedBefore + sentImages.size() - 64); });
    clickSend();

    QCOMPARE(midi->device.received().size(), receivedBefore + sentImages.size() - 64);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(sentImages.size() - 64);
}

void TestRawSetlistSend::sendWhileThePortWaitsToBeOpenedAgain_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("writes");
    QTest::newRow("the port opens") << true << true;
    QTest::newRow("the port opens, its writes still fail") << true << false;
    QTest::newRow("the port does not open") << false << false;
}

// The port failed with its device still listed and waits to be opened again: a send opens it at
// once and goes out, or fails at once with its notice.
void TestRawSetlistSend::sendWhileThePortWaitsToBeOpenedAgain()
{
    QFETCH(bool, opens);
    QFETCH(bool, writes);
    startConnected();
    changeSetlist();
    failThePortUntilItWaitsToBeOpened(writes);
    midi->refuseOpens = !opens;
    receivedBefore = midi->device.received().size();
    const SendEndWatch watch(*window, [this] { return window->isSending; });
    clickSend();

    if (writes) {
        QVERIFY(midi->device.received().contains(sentImages));
        QCOMPARE(setlistTitle(), QStringLiteral("Setlist"));
        QVERIFY(!window->fileNoticeDialog->isVisible());
    } else {
        // Over once it failed: the send's three seconds are not waited out.
        QVERIFY2(watch.looksAfterTheEnd() <= 1, qPrintable(QString::number(watch.looksAfterTheEnd())));
        QCOMPARE(midi->device.received().size(), receivedBefore);
        QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
        checkCutSendNotice(0);
    }
}

void TestRawSetlistSend::updateWhileThePortWaitsToBeOpenedAgain_data()
{
    sendWhileThePortWaitsToBeOpenedAgain_data();
}

// The same for a firmware update whose wait ends then: the file goes out through the port opened
// at once, or a notice takes the progress panel's place, also when the opened port fails at its
// first write.
void TestRawSetlistSend::updateWhileThePortWaitsToBeOpenedAgain()
{
    QFETCH(bool, opens);
    QFETCH(bool, writes);
    startConnected();
    window->firmwareAction->trigger();
    QVERIFY(window->fwoodDialog->isVisible());
    failThePortUntilItWaitsToBeOpened(writes);
    midi->refuseOpens = !opens;
    receivedBefore = midi->device.received().size();
    EditorUnderTest::button(window->fwoodDialog, "update")->click();
    QVERIFY(window->fwProgressDialog->isVisible());
    // The update's wait ends now, the port still waiting.
    window->sysexManager->updateDelay->stop();
    window->sysexManager->slotUpdateFw();

    const QByteArray firmware = TestBundle::readFile(TestBundle::firmwarePath());
    if (writes) {
        QVERIFY(window->sysexManager->fwUpdated);
        QVERIFY(window->fwProgressDialog->isVisible());
        QTRY_VERIFY(midi->device.received().contains(firmware));
    } else {
        // The progress panel gives way to a notice of what reached the device.
        QTRY_VERIFY(window->fileNoticeDialog->isVisible());
        QVERIFY(!window->fwProgressDialog->isVisible());
        QVERIFY(window->overlay->isVisible());
        const auto text = [this](const char *label) {
            return window->fileNoticeDialog->findChild<QLabel *>(label)->text();
        };
        if (opens) {
            QCOMPARE(text("heading"), QStringLiteral("The firmware did not reach the Vantelo whole."));
            QCOMPARE(text("problem"),
                QStringLiteral("0 of %1 bytes arrived. Update the firmware again once the Vantelo is connected.")
                    .arg(firmware.size()));
        } else {
            QCOMPARE(text("heading"), QStringLiteral("The firmware could not be updated."));
            QCOMPARE(text("problem"), QStringLiteral("Its port could not be opened. Nothing was sent to the Vantelo."));
        }
        QVERIFY(!window->sysexManager->fwUpdated);
        QVERIFY(!window->sysexManager->updateRequested);
        QCOMPARE(midi->device.received().size(), receivedBefore);
    }
}

// Closed half a second into a send to a device a little slower than a MIDI cable: the window
// says it finishes the send, the device gets the whole image, and then the window and the ports
// close.
void TestRawSetlistSend::closeDuringTheSendLetsASlowDeviceGetItAll()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond * 9 / 10);
    startConnected();
    LogCapture log;
    QString shownWhileClosing;
    QTimer::singleShot(500, window.get(), [this, &shownWhileClosing] {
        QTimer::singleShot(1000, window.get(), [this, &shownWhileClosing] { shownWhileClosing = sendButton()->text(); });
        window->close();
        // An edit of a preset of the setlist meanwhile does not make it read as a send to come.
        window->keyTabPage->findChild<KeyEdit *>(QStringLiteral("key01"))
            ->findChild<QSpinBox *>(QStringLiteral("note1"))
            ->setValue(99);
    });
    clickSend();

    QVERIFY(!window->isVisible());
    QVERIFY(midi->device.received().contains(sentImages));
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
    QCOMPARE(midi->device.openStreamCount(), 0);
    QCOMPARE(shownWhileClosing, QStringLiteral("Finishing the send..."));
}

void TestRawSetlistSend::closeDuringAFailingSendLeavesTheWindowWithItsNotice_data()
{
    QTest::addColumn<bool>("deviceGoes");
    QTest::newRow("the device stalls") << false;
    QTest::newRow("the device goes") << true;
}

// Closed while the send goes out, which then fails: the window stays with the send's notice, and
// a close after it closes at once.
void TestRawSetlistSend::closeDuringAFailingSendLeavesTheWindowWithItsNotice()
{
    QFETCH(bool, deviceGoes);
    midi->device.setOutputBuffer(4096, midiBytesPerSecond);
    startConnected();
    changeSetlist();
    onceReceived(1000, [this] { window->close(); });
    QString shownWhileClosing;
    QTimer failure;
    connect(&failure, &QTimer::timeout, this, [&] {
        if (midi->device.received().size() < receivedBefore + 3000) {
            return;
        }
        failure.stop();
        shownWhileClosing = sendButton()->text();
        if (deviceGoes) {
            midi->device.replug();
            midi->setPortNames({});
        } else {
            midi->device.setOutputBuffer(4096, 0);
        }
    });
    failure.start(10);
    clickSend();

    QCOMPARE(shownWhileClosing, QStringLiteral("Finishing the send..."));
    QVERIFY(window->isVisible());
    QTRY_VERIFY(window->fileNoticeDialog->isVisible());
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    QCOMPARE(sendButton()->text(), QStringLiteral("Send Setlist to Vantelo"));
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
}

// A second close while the window finishes the send: it closes at once, and the send's rest is
// dropped, counted in the log.
void TestRawSetlistSend::secondCloseWhileFinishingClosesAtOnce()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startConnected();
    LogCapture log;
    bool closedAtOnce = false;
    onceReceived(500, [this, &closedAtOnce] {
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        closedAtOnce = window->close();
    });
    clickSend();

    QVERIFY(closedAtOnce);
    QVERIFY(!window->isVisible());
    QVERIFY(!midi->device.received().contains(sentImages));
    QCOMPARE(midi->device.buffered(), qsizetype(0));
    QCOMPARE(midi->device.openStreamCount(), 0);
    QCOMPARE(log.startingWith(QStringLiteral("____ERROR: Stopping the send to")).size(), 1);
    QVERIFY(!window->fileNoticeDialog->isVisible());
}

// The application quits (not through the window's close) while the device, stalled, still holds
// part of an image: the editor closes its ports itself, within the port's grace, and the log
// counts what was dropped.
void TestRawSetlistSend::quitClosesTheDevicesPortsInBoundedTime()
{
    midi->device.setOutputBuffer(4096, 0);
    LogCapture log;
    QElapsedTimer quitting;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<MainWindow *>(widget);
            if (shown && shown->isVisible() && shown->sysexManager->connected) {
                user.stop();
                QByteArray image(8000, '\x10');
                shown->sysexManager->slotSendSettingsOrPresetImage(image.data(), image.size());
                quitting.start();
                QCoreApplication::quit();
            }
        }
    });
    user.start(10);
    runEditor();

    QVERIFY(quitting.isValid());
    QVERIFY2(quitting.elapsed() < 3000, qPrintable(QString::number(quitting.elapsed())));
    QCOMPARE(midi->device.openStreamCount(), 0);
    QCOMPARE(midi->device.discardCount(), 1);
    QVERIFY(log.mentions(QStringLiteral("bytes not yet sent: they are dropped.")));
}

QTEST_MAIN(TestRawSetlistSend)
#include "tst_rawsetlistsend.moc"
