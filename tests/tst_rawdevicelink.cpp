#include "presetstorekit.h"
#include "standinrawmidiservice.h"
#include "sysexencoder.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

const QString devicePort = QStringLiteral("Vantelo Port 1");

QByteArray firmwareQuery()
{
    return QByteArray(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length);
}

// A preset image of 64 presets as the encoder frames it: F0, 7-bit data, F7.
QByteArray presetImage()
{
    QRandomGenerator random(64);
    QByteArray bytes(1, char(0xf0));
    while (bytes.size() < 14306) {
        bytes.append(char(random.bounded(0x80)));
    }
    return bytes.append(char(0xf7));
}

} // namespace

// The device link over the Vantelo's raw MIDI device, as on a Linux desktop where other MIDI
// ports come and go, and where the Vantelo can be unplugged and back within one port poll.
class TestRawDeviceLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void otherPortsComingAndGoingKeepTheDevicesPorts();
    void deviceBackWithinOnePollIsConnectedAgain_data();
    void deviceBackWithinOnePollIsConnectedAgain();

private:
    // Starts the link with the main window's connections, waits for the first poll's report and
    // the firmware query, and takes the firmware as matched.
    void startConnected();
    void send(QByteArray bytes);

    std::unique_ptr<StandInRawMidiService> midi;
    std::unique_ptr<SysexManager> link;
    std::unique_ptr<QSignalSpy> connections;
};

void TestRawDeviceLink::init()
{
    TestBundle::reset();
    midi = std::make_unique<StandInRawMidiService>();
    MidiService::install(midi.get());
}

void TestRawDeviceLink::cleanup()
{
    connections.reset();
    link.reset();
    MidiService::install(nullptr);
    midi.reset();
}

void TestRawDeviceLink::startConnected()
{
    link = std::make_unique<SysexManager>(nullptr);
    connect(link.get(), SIGNAL(signalStartTimer(int)), link.get(), SLOT(slotStartTimer(int)));
    connect(link.get(), SIGNAL(signalStopTimer()), link.get(), SLOT(slotStopTimer()));
    // As the main window does: a connection shown starts the firmware query.
    connect(link.get(), &SysexManager::signalConnected, link.get(), [this](bool connected) {
        if (connected) {
            link->slotSendFwQuery();
        }
    });
    connections = std::make_unique<QSignalSpy>(link.get(), SIGNAL(signalConnected(bool)));
    QTRY_COMPARE(connections->count(), 1);
    QCOMPARE(connections->last().first().toBool(), true);
    QTRY_COMPARE(midi->device.received(), firmwareQuery());
    // As after a matching reply: nothing more is asked.
    link->firmwareOk = true;
    link->slotStopTimer();
}

void TestRawDeviceLink::send(QByteArray bytes)
{
    link->slotSendSettingsOrPresetImage(bytes.data(), bytes.size());
}

// A soft synth started, a second USB device plugged in: the port lists change while the preset
// image still drains at the device's pace. The device's ports stay open, and the image arrives
// whole.
void TestRawDeviceLink::otherPortsComingAndGoingKeepTheDevicesPorts()
{
    // 31,250 baud takes 3,125 bytes a second; at 5,000 the image needs about three seconds.
    midi->device.setOutputBuffer(4096, 5000);
    startConnected();
    QCOMPARE(midi->device.streamsOpened(), 2);
    LogCapture log;
    const QByteArray image = presetImage();
    send(image);

    midi->setPortNames({QStringLiteral("Other Port 1"), devicePort});
    QTRY_COMPARE(connections->count(), 2);
    midi->setPortNames({devicePort, QStringLiteral("Midi Through Port-0")});
    QTRY_COMPARE(connections->count(), 3);
    QVERIFY(midi->device.received().size() < firmwareQuery().size() + image.size());

    QCOMPARE(connections->last().first().toBool(), true);
    QVERIFY(link->connected);
    QCOMPARE(midi->device.streamsOpened(), 2);
    // Each change shown as a connection asks for the firmware again, after the image.
    QTRY_COMPARE_WITH_TIMEOUT(
        midi->device.received(), firmwareQuery() + image + firmwareQuery() + firmwareQuery(), 10000);
    QVERIFY(!log.mentions(QStringLiteral("dropped")));
}

void TestRawDeviceLink::deviceBackWithinOnePollIsConnectedAgain_data()
{
    QTest::addColumn<bool>("whileSending");
    QTest::newRow("idle, firmware matched") << false;
    QTest::newRow("in the middle of a send") << true;
}

// A USB reset or a quick replug leaves the open ports dead while the names stay listed. The
// link finds them failed at the next poll: it shows the device gone and back, opens its ports
// again and asks for the firmware again, as after any reconnection.
void TestRawDeviceLink::deviceBackWithinOnePollIsConnectedAgain()
{
    QFETCH(bool, whileSending);
    startConnected();
    midi->device.setOutputBuffer(4096, 5000);
    if (whileSending) {
        send(presetImage());
        QTRY_VERIFY(midi->device.received().size() > firmwareQuery().size());
    }

    midi->device.replug();
    QTRY_COMPARE(connections->count(), 3);
    QCOMPARE(connections->at(1).first().toBool(), false);
    QCOMPARE(connections->at(2).first().toBool(), true);
    QVERIFY(link->connected);
    QVERIFY(!link->firmwareOk);
    QCOMPARE(midi->device.openStreamCount(), 2);
    QCOMPARE(midi->device.streamsOpened(), 4);
    QTRY_COMPARE(midi->device.received().count(firmwareQuery()), 2);
    QVERIFY(link->queryTimer->isActive());
}

QTEST_MAIN(TestRawDeviceLink)
#include "tst_rawdevicelink.moc"
