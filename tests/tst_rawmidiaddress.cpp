/*
 * Table-driven checks of two lookups. rawMidiAddress takes a card, a port number, a port name and
 * that card's raw subdevices of one direction, and yields an "hw:card,device,subdevice" address,
 * or an empty string when it finds none. sequencerPortFromIdentifier reads a "client-port"
 * identifier into numbers. Each _data slot lists rows that its paired slot fetches by column name
 * and compares against the expected result.
 */
#include "rawmidiaddress.h"

#include <QtTest>

// Declaring the list type as a metatype lets addColumn and QFETCH carry a whole subdevice list in
// one column.
Q_DECLARE_METATYPE(QList<RawMidiSubdevice>)

// Which raw MIDI subdevice a listed port stands for.
class TestRawMidiAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portMapsToItsSubdevice_data();
    void portMapsToItsSubdevice();
    void identifierNamesASequencerPort_data();
    void identifierNamesASequencerPort();
};

void TestRawMidiAddress::portMapsToItsSubdevice_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<RawMidiSubdevice>>("subdevices");
    QTest::addColumn<QString>("address");

    const QList<RawMidiSubdevice> vantelo {{0, 0, "Vantelo Port 1"}};
    const QList<RawMidiSubdevice> twoPorts {{0, 0, "Vantelo Port 1"}, {0, 1, "Vantelo Port 2"}};
    const QList<RawMidiSubdevice> twoDevices {{0, 0, "Synth MIDI 1"}, {1, 0, "Synth MIDI 2"}};
    const QList<RawMidiSubdevice> suffixes {{0, 0, "Vantelo Port 10"}, {0, 1, "Vantelo Port 1"}};
    const QList<RawMidiSubdevice> twins {{0, 0, "Vantelo Port 1"}, {0, 1, "Vantelo Port 1"}};

    // Each row's last value is the expected address. For example, card 2 with port 1 and the
    // second of two subdevices gives "hw:2,0,1".
    QTest::newRow("USB device with one port") << 1 << 0 << "Vantelo Port 1" << vantelo << "hw:1,0,0";
    QTest::newRow("USB device, first of two ports") << 2 << 0 << "Vantelo Port 1" << twoPorts << "hw:2,0,0";
    QTest::newRow("USB device, second of two ports") << 2 << 1 << "Vantelo Port 2" << twoPorts << "hw:2,0,1";
    // Port 32 against a list whose second entry is device 1, subdevice 0, is expected to give
    // "hw:3,1,0".
    QTest::newRow("second raw device of a card") << 3 << 32 << "Synth MIDI 2" << twoDevices << "hw:3,1,0";
    QTest::newRow("software client without a card") << -1 << 0 << "Vantelo Port 1" << vantelo << "";
    QTest::newRow("number decides over a name") << 1 << 1 << "Vantelo Port 1" << twoPorts << "hw:1,0,1";
    // With port 7, no subdevice matches by number, so only the name can pick one. An exact name
    // held by one subdevice picks it, while a mere prefix or two equal names give no address.
    QTest::newRow("unnumbered port found by its exact name") << 1 << 7 << "Vantelo Port 1" << suffixes << "hw:1,0,1";
    QTest::newRow("unnumbered port, name is another's prefix") << 1 << 7 << "Vantelo Port" << suffixes << "";
    QTest::newRow("unnumbered port, two subdevices of its name") << 1 << 7 << "Vantelo Port 1" << twins << "";
    QTest::newRow("card without a subdevice of this direction")
        << 1 << 0 << "Vantelo Port 1" << QList<RawMidiSubdevice> {} << "";
}

void TestRawMidiAddress::portMapsToItsSubdevice()
{
    QFETCH(int, card);
    QFETCH(int, port);
    QFETCH(QString, name);
    QFETCH(QList<RawMidiSubdevice>, subdevices);
    QFETCH(QString, address);

    QCOMPARE(rawMidiAddress(card, port, name, subdevices), address);
}

void TestRawMidiAddress::identifierNamesASequencerPort_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("port");

    QTest::newRow("kernel client") << "24-0" << 24 << 0;
    QTest::newRow("second device of a card") << "20-33" << 20 << 33;
    QTest::newRow("software client") << "128-3" << 128 << 3;
    QTest::newRow("empty") << "" << -1 << -1;
    QTest::newRow("no port") << "24-" << -1 << -1;
    QTest::newRow("a name") << "Vantelo Port 1" << -1 << -1;
    QTest::newRow("negative") << "-1-0" << -1 << -1;
}

void TestRawMidiAddress::identifierNamesASequencerPort()
{
    QFETCH(QString, identifier);
    QFETCH(int, client);
    QFETCH(int, port);

    const std::optional<SequencerPort> parsed = sequencerPortFromIdentifier(identifier);
    // A row's client of -1 doubles as "no parse expected", as for "24-", "-1-0" or an empty
    // identifier. The numbers are compared only when a value came back.
    QCOMPARE(parsed.has_value(), client >= 0);
    if (parsed) {
        QCOMPARE(parsed->client, client);
        QCOMPARE(parsed->port, port);
    }
}

QTEST_GUILESS_MAIN(TestRawMidiAddress)
#include "tst_rawmidiaddress.moc"
