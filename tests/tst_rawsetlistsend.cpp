// The window's setlist send over the Vantelo's raw MIDI device, which tells how much of what it
// was given it has sent on: the send lasts until the device has it all, says so when it did not
// arrive whole, and a close or a quit lets it finish or closes the ports in bounded time.
#include "editorlaunch.h"
#include "editorundertest.h"
#include "mainwindow.h"
#include "presetstorekit.h"
#include "setlist.h"
#include "standinrawmidiservice.h"
#include "sysexmanager.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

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
    void deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived_data();
    void deviceGoneMidSendKeepsTheMarksAndSaysHowMuchArrived();
    void deviceTooSlowForTheTimeLimitKeepsTheMarks();
    void closeDuringTheSendLetsASlowDeviceGetItAll();
    void quitClosesTheDevicesPortsInBoundedTime();

private:
    void startConnected();
    // Marks the setlist changed, so that a send that gets through clears the mark.
    void changeSetlist();
    QToolButton *sendButton() const;
    // Clicks the send button (it returns when the send has ended) and keeps the images it sent.
    void clickSend();
    QString setlistTitle() const;
    // The notice of a send cut short, with the bytes that arrived as the device had them when the
    // send ended.
    void checkCutSendNotice(qsizetype receivedOfSend);

    std::unique_ptr<StandInRawMidiService> midi;
    std::unique_ptr<MainWindow> window;
    // The settings and preset images of the last send, as the window gave them to the link.
    QByteArray sentImages;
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
    midi = std::make_unique<StandInRawMidiService>();
    MidiService::install(midi.get());
}

void TestRawSetlistSend::cleanup()
{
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
    // The firmware query asked at the connection has gone out.
    QTRY_COMPARE(midi->device.buffered(), qsizetype(0));
    QObject::connect(&window->imageFormatter.deviceManager, &DeviceManager::sigSysex, window.get(),
        [this](char *bytes, int length) { sentImages.append(bytes, length); });
}

void TestRawSetlistSend::changeSetlist()
{
    window->setlistTab->findChild<QComboBox *>(QStringLiteral("setlistmenu0"))->setCurrentIndex(2);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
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
    sending.start();
    clickSend();

    QVERIFY(sending.elapsed() >= fullSendMilliseconds);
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
    const qsizetype receivedBefore = midi->device.received().size();
    qsizetype receivedOfSend = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (midi->device.received().size() < receivedBefore + 3000) {
            return;
        }
        watch.stop();
        midi->device.replug();
        receivedOfSend = midi->device.received().size() - receivedBefore;
        if (!listed) {
            midi->setPortNames({});
        }
        if (backAfterMs >= 0) {
            QTimer::singleShot(backAfterMs, this, [this] { midi->setPortNames({StandInRawMidiService::devicePort}); });
        }
    });
    watch.start(10);
    clickSend();

    QVERIFY(receivedOfSend > 0);
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(receivedOfSend);
}

// A device at a third of a MIDI cable's pace: the send ends at its time limit, the bytes' time at
// MIDI's pace and 2 s more, and says what arrived by then.
void TestRawSetlistSend::deviceTooSlowForTheTimeLimitKeepsTheMarks()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond / 3);
    startConnected();
    changeSetlist();
    const qsizetype receivedBefore = midi->device.received().size();
    QElapsedTimer sending;
    sending.start();
    clickSend();

    const qint64 sendMs = sending.elapsed();
    const qsizetype receivedOfSend = midi->device.received().size() - receivedBefore;
    const qint64 limitMs = sentImages.size() * 1000 / midiBytesPerSecond + 2000;
    QVERIFY2(sendMs >= limitMs && sendMs < limitMs + 1000, qPrintable(QString::number(sendMs)));
    QCOMPARE(setlistTitle(), QStringLiteral("*Setlist"));
    checkCutSendNotice(receivedOfSend);
}

// Closed half a second into a send to a device a little slower than a MIDI cable: the window
// says it finishes the send, the device gets the whole image, and then the ports close.
void TestRawSetlistSend::closeDuringTheSendLetsASlowDeviceGetItAll()
{
    midi->device.setOutputBuffer(4096, midiBytesPerSecond * 9 / 10);
    startConnected();
    LogCapture log;
    QString shownWhileClosing;
    QTimer::singleShot(500, window.get(), [this, &shownWhileClosing] {
        QTimer::singleShot(1000, window.get(), [this, &shownWhileClosing] { shownWhileClosing = sendButton()->text(); });
        window->close();
    });
    clickSend();

    QVERIFY(!window->isVisible());
    QVERIFY(midi->device.received().contains(sentImages));
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
    QCOMPARE(midi->device.openStreamCount(), 0);
    QCOMPARE(shownWhileClosing, QStringLiteral("Finishing the send..."));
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
