/*
 * Drives the MIDI tab through a test harness and checks the key=value stores the tab makes. Each
 * test loads presets with setPresets, recalls one by index, changes widgets (spin boxes, combo
 * boxes, radio and tool buttons), and compares h.stores, in order, with the expected list. Each
 * data-driven test pairs a _data method, which builds rows of columns, with a test method that
 * reads them through QFETCH. The helpers in the anonymous namespace build change maps and decide
 * whether a preset is coherent, meaning a recall must leave it as it is. Most cases turn on how
 * voice B's channel is tied to modline 1's voice B source and to the voice B sources of rows 2 to
 * 6.
 */
#include "miditabharness.h"
#include "modlines.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Builds the preset key for a row field, for example rowKey(3, "destination") gives
// "modline3_destination", the same form the stored strings use.
QString rowKey(int row, const QString &field)
{
    return QStringLiteral("modline%1_").arg(row) + field;
}

// Overlays more onto changes. QMap::insert replaces an existing key, so on duplicates the value
// from more wins. changes is taken by value, so the caller's map stays as it was, and nested calls
// combine several rows.
QVariantMap with(QVariantMap changes, const QVariantMap &more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it) {
        changes.insert(it.key(), it.value());
    }
    return changes;
}

// Row 3 sends Bend with both sources in use, so its voice B source follows voice B.
QVariantMap row3Bend()
{
    return {{rowKey(3, "destination"), "Bend"}, {rowKey(3, "source_a"), "Tilt"}, {rowKey(3, "source_b"), "Tilt"}};
}

// A preset the tab must show unchanged: every key present, unused rows without sources, and
// voice B's channel and sources agreeing with modline 1's voice B source.
bool isCoherent(const QVariantMap &preset, const QVariantMap &defaults)
{
    // Only the keys of defaults are checked, so extra keys in the preset do not make it
    // incoherent.
    for (const QString &key : defaults.keys()) {
        if (!preset.contains(key)) {
            return false;
        }
    }
    // A missing key reads as an empty string, which is not "Off", so a preset without
    // modline1_source_b counts as voice B on.
    const bool voiceBOn = preset.value(rowKey(1, "source_b")).toString() != QLatin1String("Off");
    // The channel must be nonzero exactly when voice B is on. A missing channel reads as 0.
    if (voiceBOn != (preset.value(QStringLiteral("voice_b_channel")).toInt() != 0)) {
        return false;
    }
    // Row 1 is left out here because its voice B source is what defines voiceBOn above.
    for (int row = 2; row <= 6; ++row) {
        const bool rowOff = preset.value(rowKey(row, "destination")).toString() == QLatin1String("Off");
        const bool sourceAOff = preset.value(rowKey(row, "source_a")).toString() == QLatin1String("Off");
        const bool sourceBOff = preset.value(rowKey(row, "source_b")).toString() == QLatin1String("Off");
        // A row fails if its destination is Off but it keeps either source, or if voice B is off
        // but the row still has a voice B source. For example, Bend, Tilt, Velocity with voice B
        // off fails on the second test.
        if ((rowOff && !(sourceAOff && sourceBOff)) || (!voiceBOn && !sourceBOff)) {
            return false;
        }
    }
    return true;
}

// Clears Qt's internal line edit of the spin box rather than calling setValue, so the spin box's
// value is untouched and the test sees what the tab does when an emptied field is left.
void empty(QSpinBox *field)
{
    field->findChild<QLineEdit *>(QStringLiteral("qt_spinbox_lineedit"))->clear();
    QVERIFY(field->text().isEmpty());
}

} // namespace

// How the user leaves an emptied integer field.
enum class Leave { FocusOut, Return, KeypadEnter };
// Registers Leave with the meta-type system so it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Leave)

class TestMidiTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void voiceBCoupling_data();
    void voiceBCoupling();
    void recallCorrectsVoiceB_data();
    void recallCorrectsVoiceB();
    void mixedStoreRecallsCoherentPresetsUnchanged();
    void noPresetAnnouncesNothing();
    void recallOfVoicesAndModes();
    void modeButtonsStoreBothButtons();
    void emptiedField_data();
    void emptiedField();
    void destinationMenus_data();
    void destinationMenus();
    void destinationChoiceUpdatesOtherMenus();
    void shownRows_data();
    void shownRows();
    void recallWhileAnotherTabIsCurrent();
    void addAndRemoveButtons_data();
    void addAndRemoveButtons();
};

// What the user does in each case: a voice B channel or a source for modline 1's voice B.
void TestMidiTab::voiceBCoupling_data()
{
    // changes is applied to the default preset. The test sets either the channel or modline 1's
    // voice B source, depending on whether sourceB is empty. The last three columns give the
    // stores in order and the values shown afterwards.
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("sourceB");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("channelAfter");
    QTest::addColumn<QString>("sourceBAfter");

    // noSource makes voiceBCoupling set the channel spin box. A channel of -1 in the other rows is
    // never used.
    const QString noSource;
    // Switching voice B on also picks a source for modline 1, and that source is stored before the
    // channel.
    QTest::newRow("a channel switches voice B on")
        << voiceBOff() << 5 << noSource << QStringList({"modline1_source_b=Velocity", "voice_b_channel=5"}) << 5
        << "Velocity";
    QTest::newRow("another channel keeps the source")
        << voiceBOn(5, "Velocity (Inverted)") << 9 << noSource << QStringList({"voice_b_channel=9"}) << 9
        << "Velocity (Inverted)";
    // Channel 0 clears row 3's voice B source before modline 1's, and both stores come before the
    // channel itself.
    QTest::newRow("channel 0 switches every row's voice B off")
        << with(voiceBOn(7, "Velocity (Inverted)"), row3Bend()) << 0 << noSource
        << QStringList({"modline3_source_b=Off", "modline1_source_b=Off", "voice_b_channel=0"}) << 0 << "Off";
    // Choosing a source while voice B is off stores channel 2 first, then the source.
    QTest::newRow("a source gives an off voice B channel 2")
        << voiceBOff() << -1 << "Velocity (Inverted)"
        << QStringList({"voice_b_channel=2", "modline1_source_b=Velocity (Inverted)"}) << 2 << "Velocity (Inverted)";
    QTest::newRow("a source keeps a channel in use")
        << voiceBOn(9) << -1 << "Velocity (Inverted)" << QStringList({"modline1_source_b=Velocity (Inverted)"}) << 9
        << "Velocity (Inverted)";
    // The order differs from the channel-0 row: row 3's source, then the channel, then modline 1's
    // source.
    QTest::newRow("source Off switches voice B off")
        << with(voiceBOn(9), row3Bend()) << -1 << "Off"
        << QStringList({"modline3_source_b=Off", "voice_b_channel=0", "modline1_source_b=Off"}) << 0 << "Off";
}

void TestMidiTab::voiceBCoupling()
{
    QFETCH(QVariantMap, changes);
    QFETCH(int, channel);
    QFETCH(QString, sourceB);
    QFETCH(QStringList, expected);
    QFETCH(int, channelAfter);
    QFETCH(QString, sourceBAfter);

    MidiTabHarness h;
    h.setPresets({h.preset(changes)});
    h.recall(0);
    // These presets are coherent, so the recall stores nothing and every later entry in h.stores
    // comes from the single change below.
    QCOMPARE(h.stores, QStringList());

    if (sourceB.isEmpty()) {
        h.tabField(QStringLiteral("voice_b_channel"))->setValue(channel);
    } else {
        h.menu(1, QStringLiteral("source_b"))->setCurrentText(sourceB);
    }
    // QCOMPARE on the lists checks both the order and the count of the stores.
    QCOMPARE(h.stores, expected);
    QCOMPARE(h.tabField(QStringLiteral("voice_b_channel"))->value(), channelAfter);
    QCOMPARE(h.menu(1, QStringLiteral("source_b"))->currentText(), sourceBAfter);
    // Rows 2 to 6 follow: row 3 (destination Bend) offers its voice B source only while voice B is on.
    if (changes.contains(rowKey(3, "destination"))) {
        QCOMPARE(h.menu(3, QStringLiteral("source_b"))->isEnabled(), channelAfter != 0);
    }
    // The working copy of preset 0 has to carry the channel the tab now shows.
    QCOMPARE(h.working(0).value(QStringLiteral("voice_b_channel")).toInt(), channelAfter);
}

void TestMidiTab::recallCorrectsVoiceB_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QStringList>("expected");

    // A preset whose channel and sources already agree is recalled without any store.
    QTest::newRow("voice B on and agreeing") << with(voiceBOn(4), row3Bend()) << QStringList();
    QTest::newRow("voice B off and agreeing") << voiceBOff() << QStringList();
    // A channel with source Off is corrected to channel 0. The row below, channel 0 with a source,
    // is corrected to channel 2.
    QTest::newRow("a channel with source Off") << voiceBOn(5, "Off") << QStringList({"voice_b_channel=0"});
    QTest::newRow("channel 0 with a source") << voiceBOn(0) << QStringList({"voice_b_channel=2"});
    QTest::newRow("the default preset (channel 2, source Off)") << QVariantMap() << QStringList({"voice_b_channel=0"});
    QTest::newRow("a voice B source in a row while voice B is off")
        << with(voiceBOff(), row3Bend()) << QStringList({"modline3_source_b=Off"});
}

void TestMidiTab::recallCorrectsVoiceB()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, expected);

    MidiTabHarness h;
    h.setPresets({h.preset(changes)});
    h.recall(0);
    QCOMPARE(h.stores, expected);
    // dirty is expected exactly when the recall stored a correction.
    QCOMPARE(h.dirty, !expected.isEmpty());
}

void TestMidiTab::mixedStoreRecallsCoherentPresetsUnchanged()
{
    MidiTabHarness h;
    auto row = [](int number, const QString &destination, const QString &sourceA, const QString &sourceB) {
        return QVariantMap {{rowKey(number, "destination"), destination},
                            {rowKey(number, "source_a"), sourceA},
                            {rowKey(number, "source_b"), sourceB}};
    };
    // With modline5_table removed, this preset fails the key check in isCoherent.
    QVariantMap withoutTable = h.preset();
    withoutTable.remove(rowKey(5, "table"));
    // isCoherent checks only keys and sources, so the out-of-range values in the third preset
    // (cc_number -1, offset 2000, gain 1500.5) do not make it incoherent. The test still requires
    // it to be recalled unchanged.
    const QList<QVariantMap> presets = {
        h.preset(with(with(voiceBOn(3, "Velocity (Inverted)"), row(2, "CC", "Pressure", "Tilt")),
                      with(row(3, "Bend", "Tilt", "Off"), row(5, "CC", "Off", "Pedal")))),
        h.preset(with(voiceBOff(), with(row(6, "Poly Aftertouch", "Pedal", "Off"), row(2, "Bend", "Off", "Off")))),
        h.preset(with(voiceBOn(16),
                      {{rowKey(2, "cc_number"), -1}, {rowKey(4, "offset"), 2000}, {rowKey(4, "gain"), 1500.5}})),
        h.preset(with(voiceBOn(2),
                      with(row(4, "Channel Pressure", "KeyNum", "Pedal (Inverted)"), row(6, "CC", "Velocity", "Off")))),
        h.preset(),
        h.preset(with(voiceBOff(), row(4, "Off", "Pressure", "Off"))),
        h.preset(with(voiceBOff(), row(3, "Bend", "Tilt", "Velocity"))),
        h.preset(with(voiceBOn(6, "Off"), row(2, "CC", "Tilt", "Off"))),
        with(withoutTable, voiceBOff()),
    };
    h.setPresets(presets);
    const QVariantMap defaults = h.preset();
    int coherentCount = 0;
    for (const QVariantMap &preset : presets) {
        coherentCount += isCoherent(preset, defaults) ? 1 : 0;
    }
    // This pins which presets the loop below holds to the no-change rule, so that rule is not
    // checked against an empty set.
    QCOMPARE(coherentCount, 4);

    // What a recall may store depends on the preset shown before it: try every pair.
    for (int before = 0; before < presets.size(); ++before) {
        for (int after = 0; after < presets.size(); ++after) {
            // Copies the master map back into the working copy, so corrections stored while
            // recalling an earlier pair do not carry over into this one.
            h.store.jsonMasterMapCopy = h.store.jsonMasterMap;
            h.recall(before);
            h.recall(after);
            if (isCoherent(presets.at(after), defaults)) {
                // The "Preset_00%1" key built below fits only single-digit indexes, which holds
                // for the nine presets here.
                const QString pair = QStringLiteral("preset %1 after preset %2").arg(after).arg(before);
                QVERIFY2(!h.dirty, qPrintable(pair));
                // A coherent preset must come out of the recall both clean and identical to its
                // master entry, whatever was shown before it.
                QVERIFY2(h.working(after) == h.store.jsonMasterMap.value(QStringLiteral("Preset_00%1").arg(after)),
                         qPrintable(pair));
            }
        }
    }
}

void TestMidiTab::noPresetAnnouncesNothing()
{
    // An index without a preset hands out an empty map.
    MidiTabHarness h;
    // There is only one preset, so index 1 has none.
    h.setPresets({h.preset(voiceBOn(5))});
    h.recall(1);
    QCOMPARE(h.stores, QStringList());
    // With no preset, the voice B channel spin box shows "off" rather than a number.
    QCOMPARE(h.tabField(QStringLiteral("voice_b_channel"))->text(), QStringLiteral("off"));

    // The same after a preset with voice B on was shown.
    h.recall(0);
    // Clears the stores from recalling preset 0 (channel 5), so only what the empty recall stores
    // is compared.
    h.stores.clear();
    h.recall(1);
    QCOMPARE(h.stores, QStringList());
    QCOMPARE(h.tabField(QStringLiteral("voice_b_channel"))->value(), 0);
}

void TestMidiTab::recallOfVoicesAndModes()
{
    MidiTabHarness h;
    auto *normal = h.tab->findChild<QRadioButton *>(QStringLiteral("noteModeNormal"));
    auto *legato = h.tab->findChild<QRadioButton *>(QStringLiteral("noteModeLegato"));
    auto *multiKey = h.tab->findChild<QRadioButton *>(QStringLiteral("keySafetyMultiKey"));
    // Before any recall, no radio button in the tab is checked.
    for (QRadioButton *button : h.tab->findChildren<QRadioButton *>()) {
        QVERIFY(!button->isChecked());
    }

    // "normal" in lower case and an empty key safety mode match no button text. The two keys
    // removed below are missing from this preset.
    QVariantMap odd = h.preset(with(voiceBOff(), {{"settings_note_mode", "normal"}, {"settings_key_safety_mode", ""}}));
    odd.remove(QStringLiteral("voice_a_bend_range"));
    odd.remove(QStringLiteral("voice_a_programchange"));
    h.setPresets({h.preset(with(voiceBOff(),
                                {{"settings_note_mode", "Legato"},
                                 {"settings_key_safety_mode", "MultiKey"},
                                 {"voice_a_transpose", -12},
                                 {"voice_b_bank", 99}})),
                  odd});
    // This preset is coherent (voice B off), so none of its values set here cause a store.
    h.recall(0);
    QVERIFY(legato->isChecked());
    QVERIFY(multiKey->isChecked());
    QCOMPARE(h.tabField(QStringLiteral("voice_a_transpose"))->text(), QStringLiteral("-12"));
    QCOMPARE(h.tabField(QStringLiteral("voice_b_bank"))->value(), 99);

    // Unknown mode texts keep the buttons checked before; missing keys read as 0.
    h.recall(1);
    QVERIFY(legato->isChecked());
    QVERIFY(!normal->isChecked());
    QVERIFY(multiKey->isChecked());
    // The bend range is 1 even though its key is missing from the recalled preset.
    QCOMPARE(h.tabField(QStringLiteral("voice_a_bend_range"))->value(), 1);
    QCOMPARE(h.tabField(QStringLiteral("voice_a_programchange"))->text(), QStringLiteral("0"));
    // A recall that meets unknown texts or missing keys stores nothing.
    QCOMPARE(h.stores, QStringList());
}

void TestMidiTab::modeButtonsStoreBothButtons()
{
    MidiTabHarness h;
    h.setPresets({h.preset(voiceBOff())});
    h.recall(0);

    // Clicking Hold stores the mode of the button that was checked before, Normal here, and then
    // Hold.
    h.tab->findChild<QRadioButton *>(QStringLiteral("noteModeHold"))->click();
    QCOMPARE(h.stores, QStringList({"settings_note_mode=Normal", "settings_note_mode=Hold"}));
    h.stores.clear();
    // Clicking a button that is already checked stores nothing.
    h.tab->findChild<QRadioButton *>(QStringLiteral("noteModeHold"))->click();
    QCOMPARE(h.stores, QStringList());

    h.tab->findChild<QRadioButton *>(QStringLiteral("keySafetyMultiKey"))->click();
    // Key safety follows the same two-store pattern, moving from SingleKey to MultiKey.
    QCOMPARE(h.stores, QStringList({"settings_key_safety_mode=SingleKey", "settings_key_safety_mode=MultiKey"}));
    // The working preset ends with the last value stored for each mode key.
    QCOMPARE(h.working(0).value(QStringLiteral("settings_note_mode")).toString(), QStringLiteral("Hold"));
    QCOMPARE(h.working(0).value(QStringLiteral("settings_key_safety_mode")).toString(), QStringLiteral("MultiKey"));
}

void TestMidiTab::emptiedField_data()
{
    QTest::addColumn<int>("row"); // 0 for a voice field of the tab
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("before");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("after");
    // expected lists the stores made when the field is left. after is the value the field falls
    // back to.
    QTest::addColumn<QStringList>("expected");

    // Fallback values: voice A channel 1, bank -1, bend range 2, transpose 0, and 0 for the row
    // fields.
    QTest::newRow("voice A channel") << 0 << "voice_a_channel" << 5 << Leave::FocusOut << 1
                                     << QStringList({"voice_a_channel=1"});
    // If the fallback equals the old value, nothing is stored.
    QTest::newRow("voice A channel already 1") << 0 << "voice_a_channel" << 1 << Leave::FocusOut << 1 << QStringList();
    QTest::newRow("bank") << 0 << "voice_a_bank" << 5 << Leave::FocusOut << -1 << QStringList({"voice_a_bank=-1"});
    QTest::newRow("bend range") << 0 << "voice_a_bend_range" << 5 << Leave::FocusOut << 2
                                << QStringList({"voice_a_bend_range=2"});
    QTest::newRow("transpose") << 0 << "voice_b_transpose" << 3 << Leave::FocusOut << 0
                               << QStringList({"voice_b_transpose=0"});
    // An emptied voice B channel falls back to 0 and clears modline 1's voice B source first, as
    // setting 0 directly does.
    QTest::newRow("voice B channel switches voice B off")
        << 0 << "voice_b_channel" << 5 << Leave::FocusOut << 0
        << QStringList({"modline1_source_b=Off", "voice_b_channel=0"});
    QTest::newRow("row max") << 3 << "max" << 100 << Leave::FocusOut << 0 << QStringList({"modline3_max=0"});
    QTest::newRow("row offset") << 3 << "offset" << 5 << Leave::FocusOut << 0 << QStringList({"modline3_offset=0"});
    QTest::newRow("row CC number") << 4 << "cc_number" << 21 << Leave::FocusOut << 0
                                   << QStringList({"modline4_cc_number=0"});
    QTest::newRow("Return") << 0 << "voice_a_channel" << 5 << Leave::Return << 1 << QStringList({"voice_a_channel=1"});
    QTest::newRow("Return, already the default") << 0 << "voice_a_channel" << 1 << Leave::Return << 1 << QStringList();
    QTest::newRow("Return in a row") << 2 << "min" << 9 << Leave::Return << 0 << QStringList({"modline2_min=0"});
    // Keypad Enter keeps the old value 5. The test drops any store of that unchanged value, so
    // nothing is left to compare.
    QTest::newRow("keypad Enter") << 0 << "voice_a_bank" << 5 << Leave::KeypadEnter << 5 << QStringList();
}

void TestMidiTab::emptiedField()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(int, before);
    QFETCH(Leave, leave);
    QFETCH(int, after);
    QFETCH(QStringList, expected);

    // Voice fields use their own name as the key, while row fields get the modline prefix.
    const QString key = row == 0 ? field : rowKey(row, field);
    MidiTabHarness h;
    // voiceBOn(2) starts voice B on, so the voice B channel case can show it switching off.
    h.setPresets({h.preset(with(voiceBOn(2), {{key, before}}))});
    h.recall(0);
    QCOMPARE(h.stores, QStringList());
    QSpinBox *spinBox = row == 0 ? h.tabField(field) : h.rowField(row, field);
    QCOMPARE(spinBox->value(), before);

    empty(spinBox);
    switch (leave) {
    case Leave::FocusOut: {
        // Sends the focus-out event straight to the spin box, so no window has to be shown or
        // focused.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(spinBox, &focusOut);
        break;
    }
    case Leave::Return:
        QTest::keyClick(spinBox, Qt::Key_Return);
        break;
    case Leave::KeypadEnter:
        QTest::keyClick(spinBox, Qt::Key_Enter, Qt::KeypadModifier);
        // removeAll drops any number of repeated stores of the old value, including none, so that
        // only real changes count.
        h.stores.removeAll(key + QLatin1Char('=') + QString::number(before));
        break;
    }
    QCOMPARE(spinBox->value(), after);
    QCOMPARE(h.stores, expected);
    // The fallback value also has to reach the working preset under the same key.
    QCOMPARE(h.working(0).value(key).toInt(), after);
}

void TestMidiTab::destinationMenus_data()
{
    QTest::addColumn<QStringList>("destinations"); // modlines 2 to 6
    QTest::addColumn<QList<QStringList>>("menus");

    // The full menu, which a row shows when no other row blocks a choice.
    const QStringList all {"Off", "Bend", "CC", "Channel Pressure", "Poly Aftertouch"};
    QTest::newRow("all Off") << QStringList({"Off", "Off", "Off", "Off", "Off"})
                             << QList<QStringList>({all, all, all, all, all});
    // Here Bend, Channel Pressure and Poly Aftertouch stay only in the row that uses them, while
    // CC drops out of other rows once two rows use it. With rows 3 and 4 on CC, row 2 (Bend) and
    // rows 5 and 6 lose CC.
    const QStringList bendRow {"Off", "Bend", "Channel Pressure", "Poly Aftertouch"};
    const QStringList ccRow {"Off", "CC", "Channel Pressure", "Poly Aftertouch"};
    const QStringList rest {"Off", "Channel Pressure", "Poly Aftertouch"};
    QTest::newRow("Bend and two CC") << QStringList({"Bend", "CC", "CC", "Off", "Off"})
                                     << QList<QStringList>({bendRow, ccRow, ccRow, rest, rest});
    // CC is used only by row 4 here, so every other row still offers CC. Bend, Channel Pressure
    // and Poly Aftertouch each appear in their own row only.
    QTest::newRow("one of each") << QStringList({"Channel Pressure", "Off", "CC", "Poly Aftertouch", "Bend"})
                                 << QList<QStringList>({{"Off", "CC", "Channel Pressure"},
                                                        {"Off", "CC"},
                                                        {"Off", "CC"},
                                                        {"Off", "CC", "Poly Aftertouch"},
                                                        {"Off", "Bend", "CC"}});
    // "Pitch" is not a menu item, so it blocks nothing and row 2 shows blank.
    QTest::newRow("an unknown destination blocks nothing")
        << QStringList({"Pitch", "Off", "Off", "Off", "Off"}) << QList<QStringList>({all, all, all, all, all});
}

void TestMidiTab::destinationMenus()
{
    QFETCH(QStringList, destinations);
    QFETCH(QList<QStringList>, menus);

    MidiTabHarness h;
    QVariantMap changes = voiceBOff();
    for (int row = 2; row <= 6; ++row) {
        changes.insert(rowKey(row, "destination"), destinations.at(row - 2));
        // Rows with a destination get source_a Tilt and Off rows keep source Off, so the preset
        // stays coherent and recall stores nothing.
        changes.insert(rowKey(row, "source_a"), destinations.at(row - 2) == QLatin1String("Off") ? "Off" : "Tilt");
    }
    h.setPresets({h.preset(changes)});
    h.recall(0);
    for (int row = 2; row <= 6; ++row) {
        QComboBox *destination = h.menu(row, QStringLiteral("destination"));
        QCOMPARE(menuItems(destination), menus.at(row - 2));
        // A destination the menu lacks shows blank.
        QCOMPARE(destination->currentIndex(), destination->findText(destinations.at(row - 2)));
    }
    // Building and filtering the menus during recall must not store anything.
    QCOMPARE(h.stores, QStringList());
}

void TestMidiTab::destinationChoiceUpdatesOtherMenus()
{
    MidiTabHarness h;
    h.setPresets({h.preset(voiceBOff())});
    h.recall(0);

    // Choosing Bend in row 3 removes Bend from every other row's menu at once.
    h.menu(3, QStringLiteral("destination"))->setCurrentText(QStringLiteral("Bend"));
    for (int row : {2, 4, 5, 6}) {
        QVERIFY(!menuItems(h.menu(row, QStringLiteral("destination"))).contains(QStringLiteral("Bend")));
    }
    QCOMPARE(h.menu(3, QStringLiteral("destination"))->currentText(), QStringLiteral("Bend"));

    // Setting row 3 back to Off returns Bend to all five menus.
    h.menu(3, QStringLiteral("destination"))->setCurrentText(QStringLiteral("Off"));
    for (int row = 2; row <= 6; ++row) {
        QVERIFY(menuItems(h.menu(row, QStringLiteral("destination"))).contains(QStringLiteral("Bend")));
    }
    // Choosing Bend first stores a default source_a of Tilt, then the destination. Choosing Off
    // stores source_a Off before the destination.
    QCOMPARE(h.stores,
             QStringList({"modline3_source_a=Tilt", "modline3_destination=Bend", "modline3_source_a=Off",
                          "modline3_destination=Off"}));
}

void TestMidiTab::shownRows_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<int>("shown");

    // The number of rows shown is the highest row in use, but never fewer than 2.
    QTest::newRow("no row beyond 2 in use")
        << with(voiceBOff(), {{rowKey(2, "destination"), "Bend"}, {rowKey(2, "source_a"), "Pedal"}}) << 2;
    QTest::newRow("modline 5 alone") << with(voiceBOff(),
                                             {{rowKey(5, "destination"), "CC"}, {rowKey(5, "source_a"), "Tilt"}})
                                     << 5;
    // A voice B source alone is enough to count row 6 as used.
    QTest::newRow("a voice B source of modline 6")
        << with(voiceBOn(3), {{rowKey(6, "destination"), "CC"}, {rowKey(6, "source_b"), "Tilt"}}) << 6;
    // A null source value converts to an empty string, which is not "Off", so row 4 counts as
    // used.
    QTest::newRow("a missing source counts as used") << with(voiceBOff(), {{rowKey(4, "source_b"), QVariant()}}) << 4;
    // A destination without any source does not count, so the row count stays at 2.
    QTest::newRow("modline 3 with a destination but no source")
        << with(voiceBOff(), {{rowKey(3, "destination"), "Bend"}}) << 2;
}

void TestMidiTab::shownRows()
{
    QFETCH(QVariantMap, changes);
    QFETCH(int, shown);

    MidiTabHarness h;
    h.setPresets({h.preset(changes)});
    // Makes this tab's view current, so the recall lays out the rows and emits the height.
    h.tab->slotTabView(1);
    // The spy is created after the view change, so only signals from the recall are counted.
    QSignalSpy heights(h.tab, SIGNAL(signalWindowHeight(int)));
    h.recall(0);

    QCOMPARE(heights.size(), 1);
    QCOMPARE(heights.at(0).at(0).toInt(), shown);
    QCOMPARE(h.tab->numModlinesShowing, shown);
    // The height grows by 36 per shown row from a base of 324, for example 5 rows give 504.
    QCOMPARE(h.tab->height(), 324 + 36 * shown);
    QCOMPARE(h.tab->width(), 745);
    for (int row = 1; row <= 6; ++row) {
        // Rows beyond the shown count are hidden. Row 1 is always visible, because shown is at
        // least 2.
        QCOMPARE(h.row(row)->isHidden(), row > shown);
    }
    // The add and remove buttons sit below the last shown row, for example at y 314 with 2 rows.
    const int buttonsY = 242 + 36 * shown;
    QCOMPARE(h.tab->findChild<QToolButton *>(QStringLiteral("addmodline"))->geometry(), QRect(23, buttonsY, 22, 22));
    QCOMPARE(h.tab->findChild<QToolButton *>(QStringLiteral("deletemodline"))->geometry(), QRect(51, buttonsY, 22, 22));
}

void TestMidiTab::recallWhileAnotherTabIsCurrent()
{
    MidiTabHarness h;
    h.setPresets({h.preset(voiceBOff()),
                  h.preset(with(voiceBOff(), {{rowKey(6, "destination"), "CC"}, {rowKey(6, "source_a"), "Tilt"}}))});
    h.tab->slotTabView(1);
    h.recall(0);
    // Another view becomes current before the next recall, so that recall should not lay out the
    // rows.
    h.tab->slotTabView(2);
    QSignalSpy heights(h.tab, SIGNAL(signalWindowHeight(int)));

    h.recall(1);
    // The row count is updated to 6, but no height signal is sent, the height stays at 2 rows
    // (396), and row 6 stays hidden.
    QCOMPARE(h.tab->numModlinesShowing, 6);
    QCOMPARE(heights.size(), 0);
    QCOMPARE(h.tab->height(), 324 + 2 * 36);
    QVERIFY(h.row(6)->isHidden());

    // Coming back to the tab recalls again, which lays the rows out.
    h.tab->slotTabView(1);
    h.recall(-1);
    QCOMPARE(heights.size(), 1);
    QVERIFY(!h.row(6)->isHidden());
}

void TestMidiTab::addAndRemoveButtons_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<int>("before"); // rows shown when the button is pressed
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("expected");

    const QVariantMap row4Bend
        = with(voiceBOff(), {{rowKey(4, "destination"), "Bend"}, {rowKey(4, "source_a"), "Tilt"}});
    // Adding a row stores nothing.
    QTest::newRow("add a row") << row4Bend << 4 << "addmodline" << 5 << QStringList();
    // At six rows, the add button keeps the count at 6 and still emits the height once.
    QTest::newRow("add at six rows") << row4Bend << 6 << "addmodline" << 6 << QStringList();
    // Removing row 4 clears its source_a and stores its destination as Off twice.
    QTest::newRow("remove the fourth row")
        << row4Bend << 4 << "deletemodline" << 3
        << QStringList({"modline4_source_a=Off", "modline4_destination=Off", "modline4_destination=Off"});
    // A row whose destination is already Off stores only one destination=Off.
    QTest::newRow("remove a row whose destination is Off")
        << voiceBOff() << 4 << "deletemodline" << 3 << QStringList({"modline4_destination=Off"});
    // At two rows the remove button keeps the count at 2 and stores nothing, but it still emits
    // signalDeleteModline.
    QTest::newRow("remove at two rows") << row4Bend << 2 << "deletemodline" << 2 << QStringList();
}

void TestMidiTab::addAndRemoveButtons()
{
    QFETCH(QVariantMap, changes);
    QFETCH(int, before);
    QFETCH(QString, button);
    QFETCH(int, shown);
    QFETCH(QStringList, expected);

    MidiTabHarness h;
    h.setPresets({h.preset(changes)});
    h.tab->slotTabView(1);
    h.recall(0);
    // Forces the number of shown rows, so the button acts on the count given in the data rather
    // than the count from the recall.
    h.tab->slotWindowHeight(before);
    // The spies start after the setup, so only signals from the click are counted.
    QSignalSpy heights(h.tab, SIGNAL(signalWindowHeight(int)));
    QSignalSpy deletes(h.tab, SIGNAL(signalDeleteModline(int, int)));

    h.tab->findChild<QToolButton *>(button)->click();
    QCOMPARE(h.stores, expected);
    const bool removing = button == QLatin1String("deletemodline");
    QCOMPARE(deletes.size(), removing ? 1 : 0);
    if (removing) {
        // signalDeleteModline carries the row count from before the click and 0.
        QCOMPARE(deletes.at(0), QList<QVariant>({before, 0}));
    }
    QCOMPARE(heights.size(), 1);
    QCOMPARE(heights.at(0).at(0).toInt(), shown);
    QCOMPARE(h.tab->height(), 324 + 36 * shown);
    // The clicked button moves to 242 + 36 per shown row.
    QCOMPARE(h.tab->findChild<QToolButton *>(button)->y(), 242 + 36 * shown);
    for (int row = 1; row <= 6; ++row) {
        QCOMPARE(h.row(row)->isHidden(), row > shown);
    }
}

QTEST_MAIN(TestMidiTab)
#include "tst_miditab.moc"
