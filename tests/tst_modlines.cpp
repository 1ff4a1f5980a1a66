/*
 * Tests the single modline row widget Modlines, both standalone and inside the MIDI tab harness.
 * It checks the row's menus, field limits, geometry, and the key=value stores made by each edit.
 * The constructor index is zero-based (index 3 is named modline4), while store keys count rows
 * from 1. A destination change picks default sources and enables or disables the source menus, but
 * a recall shows the stored values without applying those rules. In the harness, edits must appear
 * in h.stores in order and reach the working preset.
 */
#include "miditabharness.h"
#include "modlines.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Prefixes each field with "modline<row>_". An existing key in changes is replaced by the value
// from fields.
QVariantMap withRow(QVariantMap changes, int row, const QVariantMap &fields)
{
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        changes.insert(QStringLiteral("modline%1_").arg(row) + it.key(), it.value());
    }
    return changes;
}

// The full source menu, in order, used by every row except the first. The first row's source menus
// are shorter.
const QString sources[] = {QStringLiteral("Off"),
                           QStringLiteral("Velocity"),
                           QStringLiteral("Velocity (Inverted)"),
                           QStringLiteral("Pressure"),
                           QStringLiteral("Pressure (Inverted)"),
                           QStringLiteral("Tilt"),
                           QStringLiteral("Tilt (Inverted)"),
                           QStringLiteral("KeyNum"),
                           QStringLiteral("KeyNum (Inverted)"),
                           QStringLiteral("Pedal"),
                           QStringLiteral("Pedal (Inverted)")};

} // namespace

class TestModlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formBeforeAnyRecall();
    void firstRowIsTheNoteLine();
    void fieldRanges_data();
    void fieldRanges();
    void widthRuleCoversCcNumber();
    void destinationChange_data();
    void destinationChange();
    void recallShowsSourcesAsStored();
    void offRowRecalledAfterAnotherPreset();
    void sourceChoiceReportsEnabledSource_data();
    void sourceChoiceReportsEnabledSource();
    void everyFieldStoresUnderItsKey();
};

void TestModlines::formBeforeAnyRecall()
{
    QWidget parent;
    // Index 3 gives the name modline4 and y = 235 + 3 * 36 = 343. Each row sits 36 pixels below
    // the previous one.
    Modlines row(&parent, 3);
    QCOMPARE(row.objectName(), QStringLiteral("modline4"));
    QCOMPARE(row.geometry(), QRect(23, 235 + 3 * 36, 686, 26));

    const auto menu = [&](const char *name) { return row.findChild<QComboBox *>(QLatin1String(name)); };
    QCOMPARE(menuItems(menu("destination")), QStringList({"Off", "Bend", "CC", "Channel Pressure", "Poly Aftertouch"}));
    QCOMPARE(menuItems(menu("source_a")), QStringList(std::begin(sources), std::end(sources)));
    QCOMPARE(menuItems(menu("source_b")), QStringList(std::begin(sources), std::end(sources)));
    QCOMPARE(menuItems(menu("table")),
             QStringList({"Linear", "Sine", "Cosine", "Exponential", "Logarithmic", "DeadZone"}));
    QCOMPARE(menu("destination")->currentText(), QStringLiteral("Off"));
    QCOMPARE(menu("source_a")->currentText(), QStringLiteral("Off"));
    QCOMPARE(menu("source_b")->currentText(), QStringLiteral("Off"));
    QCOMPARE(menu("table")->currentText(), QStringLiteral("Linear"));
    // The menu starts at the 70-pixel width, the width it has with CC.
    QCOMPARE(menu("destination")->width(), 70);

    // The integer fields start at 0 and the gain shows two decimals.
    for (const char *name : {"cc_number", "offset", "min", "max"}) {
        QCOMPARE(row.findChild<QSpinBox *>(QLatin1String(name))->text(), QStringLiteral("0"));
    }
    QCOMPARE(row.findChild<QDoubleSpinBox *>(QStringLiteral("gain"))->text(), QStringLiteral("0.00"));
    // The tooltip's range matches the offset limits checked in fieldRanges.
    QCOMPARE(row.findChild<QSpinBox *>(QStringLiteral("offset"))->toolTip(),
             QStringLiteral("Adds the set amount to any incoming values (use negative numbers to subtract).<p>Range: "
                            "-128 - 127"));
}

void TestModlines::firstRowIsTheNoteLine()
{
    QWidget parent;
    // Index 0 is the note line. Its destination is fixed to "Note" and cannot be changed, its menu
    // is 120 pixels wide, and its CC number is hidden.
    Modlines row(&parent, 0);
    const auto destination = row.findChild<QComboBox *>(QStringLiteral("destination"));
    QCOMPARE(menuItems(destination), QStringList({"Note"}));
    QVERIFY(!destination->isEnabled());
    QCOMPARE(destination->width(), 120);
    QVERIFY(row.findChild<QSpinBox *>(QStringLiteral("cc_number"))->isHidden());
    // Voice A of row 1 has no Off, while voice B does. Choosing Off there is how voice B is
    // switched off in tst_miditab.
    QCOMPARE(menuItems(row.findChild<QComboBox *>(QStringLiteral("source_a"))),
             QStringList({"Velocity", "Velocity (Inverted)"}));
    QCOMPARE(menuItems(row.findChild<QComboBox *>(QStringLiteral("source_b"))),
             QStringList({"Off", "Velocity", "Velocity (Inverted)"}));
}

void TestModlines::fieldRanges_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("shown");

    // Gain is limited to the range -999 to 999.99 and rounded to two decimals, so 12.345 shows
    // 12.35.
    QTest::newRow("gain above its range") << "gain" << 1000.0 << 999.99;
    QTest::newRow("gain below its range") << "gain" << -1000.0 << -999.0;
    QTest::newRow("gain keeps two decimals") << "gain" << 12.345 << 12.35;
    // The offset goes to the device as one signed byte.
    QTest::newRow("offset at its upper limit") << "offset" << 127.0 << 127.0;
    QTest::newRow("offset at its lower limit") << "offset" << -128.0 << -128.0;
    QTest::newRow("offset above its range") << "offset" << 128.0 << 127.0;
    QTest::newRow("offset below its range") << "offset" << -129.0 << -128.0;
    QTest::newRow("offset far above its range") << "offset" << 1000.0 << 127.0;
    // The CC number, min and max stay within 0 to 127, so -1 shows 0.
    QTest::newRow("cc number of -1") << "cc_number" << -1.0 << 0.0;
    QTest::newRow("max above 127") << "max" << 128.0 << 127.0;
    QTest::newRow("min below 0") << "min" << -3.0 << 0.0;
}

void TestModlines::fieldRanges()
{
    QFETCH(QString, field);
    QFETCH(double, entered);
    QFETCH(double, shown);

    QWidget parent;
    Modlines row(&parent, 2);
    // The gain is the only QDoubleSpinBox looked up here, so any other name gets null and falls
    // through to the QSpinBox branch.
    if (auto *gain = row.findChild<QDoubleSpinBox *>(field)) {
        gain->setValue(entered);
        QCOMPARE(gain->value(), shown);
    } else {
        auto *spinBox = row.findChild<QSpinBox *>(field);
        // int() truncates, but all the integer cases use whole numbers, so no rounding applies.
        spinBox->setValue(int(entered));
        QCOMPARE(spinBox->value(), int(shown));
    }
}

void TestModlines::widthRuleCoversCcNumber()
{
    MidiTabHarness h;
    h.setPresets({h.preset(voiceBOff())});
    h.recall(0);
    QComboBox *destination = h.menu(3, QStringLiteral("destination"));
    QSpinBox *ccNumber = h.rowField(3, QStringLiteral("cc_number"));
    QWidget *form = h.row(3)->modlineWidget;
    // With CC, the 70-pixel menu leaves this point to the CC number field. With Bend, the
    // 120-pixel menu covers it.
    const QPoint besideMenu(80, 13);

    destination->setCurrentText(QStringLiteral("CC"));
    QCOMPARE(destination->width(), 70);
    QVERIFY(ccNumber->isEnabled());
    QWidget *hit = form->childAt(besideMenu);
    // childAt can return the spin box's inner line edit, so its parent is accepted as well.
    QVERIFY(hit == ccNumber || hit->parentWidget() == ccNumber);

    destination->setCurrentText(QStringLiteral("Bend"));
    QCOMPARE(destination->width(), 120);
    QVERIFY(!ccNumber->isEnabled());
    QCOMPARE(form->childAt(besideMenu), destination);
}

void TestModlines::destinationChange_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("sourceAEnabled");
    QTest::addColumn<bool>("sourceBEnabled");

    const QVariantMap off = voiceBOff();
    const QVariantMap on = voiceBOn();
    // Leaving Off picks a default source_a: Pressure for CC, Channel Pressure and Poly Aftertouch,
    // and Tilt for Bend. CC also stores the number shown.
    QTest::newRow("Off to CC stores the number shown")
        << 3 << off << "CC"
        << QStringList({"modline3_source_a=Pressure", "modline3_destination=CC", "modline3_cc_number=20"}) << true
        << false;
    // A stored -1 shows as 0, the CC number's minimum, and 0 is what gets stored.
    QTest::newRow("Off to CC replaces a number of -1")
        << 2 << off << "CC"
        << QStringList({"modline2_source_a=Pressure", "modline2_destination=CC", "modline2_cc_number=0"}) << true
        << false;
    QTest::newRow("Off to Bend") << 4 << off << "Bend"
                                 << QStringList({"modline4_source_a=Tilt", "modline4_destination=Bend"}) << true
                                 << false;
    // With voice B on, a destination other than Off also enables the voice B source menu.
    QTest::newRow("Off to Bend, voice B on")
        << 4 << on << "Bend" << QStringList({"modline4_source_a=Tilt", "modline4_destination=Bend"}) << true << true;
    QTest::newRow("Off to Channel Pressure")
        << 4 << off << "Channel Pressure"
        << QStringList({"modline4_source_a=Pressure", "modline4_destination=Channel Pressure"}) << true << false;
    QTest::newRow("Off to Poly Aftertouch")
        << 4 << off << "Poly Aftertouch"
        << QStringList({"modline4_source_a=Pressure", "modline4_destination=Poly Aftertouch"}) << true << false;
    // An existing source is kept, so only the destination is stored.
    QTest::newRow("a chosen source stays with Bend")
        << 4 << withRow(off, 4, {{"destination", "CC"}, {"source_a", "Pedal"}}) << "Bend"
        << QStringList({"modline4_destination=Bend"}) << true << false;
    // A voice B source alone is also enough to stop source_a from being filled in.
    QTest::newRow("a voice B source alone stays")
        << 5 << withRow(on, 5, {{"destination", "CC"}, {"source_b", "Tilt"}}) << "Channel Pressure"
        << QStringList({"modline5_destination=Channel Pressure"}) << true << true;
    // Leaving CC does not store a CC number.
    QTest::newRow("CC to Bend stores no number")
        << 3 << withRow(off, 3, {{"destination", "CC"}, {"source_a", "Pressure"}}) << "Bend"
        << QStringList({"modline3_destination=Bend"}) << true << false;
    // Choosing Off stores both sources as Off before the destination and disables both menus.
    QTest::newRow("to Off clears both sources")
        << 4 << withRow(on, 4, {{"destination", "Bend"}, {"source_a", "Tilt"}, {"source_b", "Velocity"}}) << "Off"
        << QStringList({"modline4_source_a=Off", "modline4_source_b=Off", "modline4_destination=Off"}) << false
        << false;
}

void TestModlines::destinationChange()
{
    QFETCH(int, row);
    QFETCH(QVariantMap, changes);
    QFETCH(QString, choice);
    QFETCH(QStringList, expected);
    QFETCH(bool, sourceAEnabled);
    QFETCH(bool, sourceBEnabled);

    MidiTabHarness h;
    h.setPresets({h.preset(changes)});
    h.recall(0);
    QCOMPARE(h.stores, QStringList());

    QComboBox *destination = h.menu(row, QStringLiteral("destination"));
    // setCurrentText does nothing for a text the menu lacks, so the case would fail on the stores
    // instead. This check catches that earlier.
    QVERIFY(destination->findText(choice) >= 0);
    destination->setCurrentText(choice);
    QCOMPARE(h.stores, expected);
    QCOMPARE(h.menu(row, QStringLiteral("source_a"))->isEnabled(), sourceAEnabled);
    QCOMPARE(h.menu(row, QStringLiteral("source_b"))->isEnabled(), sourceBEnabled);
    // Every destination change marks the preset dirty.
    QVERIFY(h.dirty);
}

void TestModlines::recallShowsSourcesAsStored()
{
    MidiTabHarness h;
    h.setPresets({h.preset(withRow(voiceBOff(), 4, {{"destination", "Bend"}})),
                  h.preset(withRow(voiceBOff(), 1, {{"source_a", "Off"}}))});

    // A recall never runs the automatic source rules.
    h.recall(0);
    QCOMPARE(h.menu(4, QStringLiteral("destination"))->currentText(), QStringLiteral("Bend"));
    // A user choosing Bend would get Tilt, but the recall keeps the stored Off.
    QCOMPARE(h.menu(4, QStringLiteral("source_a"))->currentText(), QStringLiteral("Off"));

    // Row 1 has no "Off" for voice A: the menu shows blank and the preset keeps its value.
    h.recall(1);
    QCOMPARE(h.menu(1, QStringLiteral("source_a"))->currentIndex(), -1);
    QCOMPARE(h.stores, QStringList());
    QVERIFY(!h.dirty);
}

void TestModlines::offRowRecalledAfterAnotherPreset()
{
    MidiTabHarness h;
    h.setPresets({h.preset(withRow(voiceBOff(), 4, {{"destination", "Bend"}, {"source_a", "Tilt"}})),
                  h.preset(withRow(voiceBOff(), 4, {{"source_a", "Pressure"}}))});
    h.recall(0);
    QCOMPARE(h.stores, QStringList());

    // The menu rebuild clears the sources the previous preset left; the row then loads its own.
    h.recall(1);
    // The only store is the cleared source. The menu still shows the preset's Pressure, disabled
    // because the destination is Off, while the working preset holds Off.
    QCOMPARE(h.stores, QStringList({"modline4_source_a=Off"}));
    QComboBox *sourceA = h.menu(4, QStringLiteral("source_a"));
    QCOMPARE(sourceA->currentText(), QStringLiteral("Pressure"));
    QVERIFY(!sourceA->isEnabled());
    QCOMPARE(h.working(1).value(QStringLiteral("modline4_source_a")).toString(), QStringLiteral("Off"));
    QVERIFY(h.dirty);
}

void TestModlines::sourceChoiceReportsEnabledSource_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("enabled");

    // Choosing a sensor reports the key of that menu. Choosing Off reports nothing.
    QTest::newRow("a sensor for voice A") << "source_a"
                                          << "Pedal" << QStringList({"modline2_source_a"});
    QTest::newRow("a sensor for voice B") << "source_b"
                                          << "Tilt" << QStringList({"modline2_source_b"});
    QTest::newRow("Off") << "source_a"
                         << "Off" << QStringList();
}

void TestModlines::sourceChoiceReportsEnabledSource()
{
    QFETCH(QString, menu);
    QFETCH(QString, choice);
    QFETCH(QStringList, enabled);

    MidiTabHarness h;
    h.setPresets({h.preset(withRow(voiceBOn(), 2, {{"destination", "Bend"}, {"source_a", "Tilt"}}))});
    h.recall(0);
    // The spy starts after the recall, so only the choice below is reported.
    QSignalSpy spy(h.row(2), SIGNAL(signalModlineEnabled(QString)));

    h.menu(2, menu)->setCurrentText(choice);
    // Each choice makes exactly one store, under the key of its own menu.
    QCOMPARE(h.stores, QStringList({QStringLiteral("modline2_%1=%2").arg(menu, choice)}));
    QStringList reported;
    for (const QList<QVariant> &arguments : spy) {
        reported.append(arguments.at(0).toString());
    }
    QCOMPARE(reported, enabled);
}

void TestModlines::everyFieldStoresUnderItsKey()
{
    MidiTabHarness h;
    h.setPresets({h.preset(withRow(voiceBOn(), 6, {{"destination", "CC"}, {"source_a", "Tilt"}}))});
    h.recall(0);
    // No widget below touches smooth, so its value must come through unchanged.
    const QVariant smooth = h.working(0).value(QStringLiteral("modline6_smooth"));

    h.rowField(6, QStringLiteral("cc_number"))->setValue(7);
    h.menu(6, QStringLiteral("source_a"))->setCurrentText(QStringLiteral("KeyNum"));
    h.menu(6, QStringLiteral("source_b"))->setCurrentText(QStringLiteral("Pedal (Inverted)"));
    h.row(6)->findChild<QDoubleSpinBox *>(QStringLiteral("gain"))->setValue(2.5);
    h.rowField(6, QStringLiteral("offset"))->setValue(-12);
    h.menu(6, QStringLiteral("table"))->setCurrentText(QStringLiteral("DeadZone"));
    h.rowField(6, QStringLiteral("min"))->setValue(3);
    h.rowField(6, QStringLiteral("max"))->setValue(100);
    // The destination is changed last. With source_a already set, switching from CC to Bend stores
    // only the destination.
    h.menu(6, QStringLiteral("destination"))->setCurrentText(QStringLiteral("Bend"));

    QCOMPARE(h.stores,
             QStringList({"modline6_cc_number=7", "modline6_source_a=KeyNum", "modline6_source_b=Pedal (Inverted)",
                          "modline6_gain=2.5", "modline6_offset=-12", "modline6_table=DeadZone", "modline6_min=3",
                          "modline6_max=100", "modline6_destination=Bend"}));
    // The gain is stored as a double, not rounded to an integer.
    QCOMPARE(h.working(0).value(QStringLiteral("modline6_gain")), QVariant(2.5));
    QCOMPARE(h.working(0).value(QStringLiteral("modline6_smooth")), smooth);
}

QTEST_MAIN(TestModlines)
#include "tst_modlines.moc"
