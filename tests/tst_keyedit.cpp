/*
 * Tests KeyEdit, the note editor placed as one of 13 keys in an octave, through its child widgets
 * found by object name: note spin boxes "noteN", read-only name boxes "lineEditN" and the "frame".
 * ReportLog turns each KeyEdit signal into one text line, so a test can compare both what was
 * reported and in what order. Edits are reported only after slotConnectElements or
 * slotRecallPreset has connected the fields; a recall itself stores nothing. Selection comes from
 * a left press on the background, a click on a name box, or slotSelectKey, and keyboard input
 * arrives through slotSelectKeysFromKeyboard.
 */
#include "keyedit.h"
#include "selectallspinbox.h"

#include <QFrame>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Every report of a key editor, in the order it went out, as one line each.
class ReportLog {
public:
    // Each lambda appends a fixed-format line, for example "store key05_note2=64 @-1" for a store
    // of 64 with preset number -1.
    explicit ReportLog(KeyEdit* keyEdit)
    {
        QObject::connect(keyEdit, &KeyEdit::signalStoreValue, keyEdit,
            [this](const QString& name, const QVariant& value, int presetNum) {
                // value.toInt() lets stores compare as numbers whatever type the variant holds.
                lines << QStringLiteral("store %1=%2 @%3").arg(name).arg(value.toInt()).arg(presetNum);
            });
        QObject::connect(
            keyEdit, &KeyEdit::signalCheckSavedState, keyEdit, [this] { lines << QStringLiteral("check"); });
        QObject::connect(keyEdit, &KeyEdit::signalSelectedKeyNum, keyEdit,
            [this](int key) { lines << QStringLiteral("selected %1").arg(key); });
        QObject::connect(
            keyEdit, &KeyEdit::signalSelectedKeyNotes, keyEdit, [this](int key, int a, int b, int c, int d, int e) {
                add("notes", key, { a, b, c, d, e });
            });
        QObject::connect(
            keyEdit, &KeyEdit::signalChangeNoteSelection, keyEdit, [this](int key, int a, int b, int c, int d, int e) {
                add("change", key, { a, b, c, d, e });
            });
    }

    QStringList lines;

private:
    // For key 4 with notes -1, 64, -1, -1, -1 this gives "change 4: -1 64 -1 -1 -1".
    void add(const char* kind, int key, const QList<int>& notes)
    {
        QStringList values;
        for (int note : notes) {
            values << QString::number(note);
        }
        lines << QStringLiteral("%1 %2: %3").arg(QLatin1String(kind)).arg(key).arg(values.join(QLatin1Char(' ')));
    }
};

// Rows count from 1, matching child names note1 onward; findChild returns null if no such child
// exists.
SelectAllSpinBox* field(KeyEdit* keyEdit, int row)
{
    return keyEdit->findChild<SelectAllSpinBox*>(QStringLiteral("note%1").arg(row));
}

QFrame* frame(KeyEdit* keyEdit)
{
    return keyEdit->findChild<QFrame*>(QStringLiteral("frame"));
}

// Counts the mouse presses that reach the watched widget.
class PressCounter : public QObject {
public:
    int presses = 0;

    // Returning false lets every event go on to the watched widget; presses are only counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

QLineEdit* readOut(KeyEdit* keyEdit, int row)
{
    return keyEdit->findChild<QLineEdit*>(QStringLiteral("lineEdit%1").arg(row));
}

QList<int> fieldValues(KeyEdit* keyEdit)
{
    QList<int> values;
    for (int row = 1; row <= KeyEdit::numNotes; ++row) {
        values << field(keyEdit, row)->value();
    }
    return values;
}

// Row 0 becomes key "<key>_note1", the naming KeyEdit reads on recall and stores under.
QVariantMap presetWithNotes(const QString& key, const QList<int>& notes)
{
    QVariantMap preset;
    for (int row = 0; row < notes.size(); ++row) {
        preset.insert(QStringLiteral("%1_note%2").arg(key).arg(row + 1), notes.at(row));
    }
    return preset;
}
} // namespace

class TestKeyEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placesItselfAsAnOctaveKey_data();
    void placesItselfAsAnOctaveKey();
    void onlyTheFirstKeyStartsSelected();
    void freshFormShowsEmptySlots();
    void noteNamesFollowTheField_data();
    void noteNamesFollowTheField();
    void editReportsThenStoresThenChecks();
    void oKeySwitchesANoteOff();
    void typedNumbersStayInRange();
    void recallLoadsWithoutStoring_data();
    void recallLoadsWithoutStoring();
    void recallOfTheSelectedKeyReportsItsNotes();
    void backgroundPressSelectsOnlyWithLeftButton_data();
    void backgroundPressSelectsOnlyWithLeftButton();
    void clickOnReadOutEditsItsNote();
    void tabWalksTheNoteFieldsInOrder();
    void keyboardNotesStoreOnlyChangedFields_data();
    void keyboardNotesStoreOnlyChangedFields();
};

void TestKeyEdit::placesItselfAsAnOctaveKey_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("black");

    // White keys sit at y 180 and black keys at y 35; every key is 58 by 133.
    const struct {
        int x;
        int y;
        bool black;
    } keys[] = { { 50, 180, false }, { 79, 35, true }, { 114, 180, false }, { 143, 35, true }, { 178, 180, false },
        { 242, 180, false }, { 271, 35, true }, { 306, 180, false }, { 335, 35, true }, { 370, 180, false },
        { 399, 35, true }, { 434, 180, false }, { 498, 180, false } };
    for (int index = 0; index < 13; ++index) {
        // The name is padded to two digits: index 0 gives "key01", index 12 gives "key13".
        const QString name = QStringLiteral("key%1").arg(index + 1, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(name)) << index << name << QRect(keys[index].x, keys[index].y, 58, 133)
                                        << keys[index].black;
    }
}

void TestKeyEdit::placesItselfAsAnOctaveKey()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, black);

    QWidget host;
    KeyEdit keyEdit(&host, index);
    QCOMPARE(keyEdit.objectName(), name);
    QCOMPARE(keyEdit.geometry(), geometry);
    const QString image
        = black ? QStringLiteral("key_edit_background_black.png") : QStringLiteral("key_edit_background_white.png");
    // The background image follows the key colour from the table.
    QVERIFY(keyEdit.styleSheet().contains(image));
}

void TestKeyEdit::onlyTheFirstKeyStartsSelected()
{
    QWidget host;
    QList<KeyEdit*> keys;
    for (int index = 0; index < 13; ++index) {
        keys << new KeyEdit(&host, index);
    }
    for (KeyEdit* keyEdit : keys) {
        const bool first = keyEdit == keys.first();
        QCOMPARE(keyEdit->keySelected, first);
        // Only the selected key's frame shows the blue background.
        QCOMPARE(frame(keyEdit)->styleSheet().contains(QLatin1String("key_edit_background_blue.png")), first);
    }
}

void TestKeyEdit::freshFormShowsEmptySlots()
{
    QWidget host;
    KeyEdit keyEdit(&host, 3);
    for (int row = 1; row <= KeyEdit::numNotes; ++row) {
        QCOMPARE(field(&keyEdit, row)->text(), QStringLiteral("off"));
        // The range starts at -1, which the field shows as "off" with an empty name box.
        QCOMPARE(field(&keyEdit, row)->minimum(), -1);
        QCOMPARE(field(&keyEdit, row)->maximum(), 127);
        QVERIFY(readOut(&keyEdit, row)->text().isEmpty());
        QVERIFY(readOut(&keyEdit, row)->isReadOnly());
    }
}

void TestKeyEdit::noteNamesFollowTheField_data()
{
    QTest::addColumn<int>("note");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("noteName");

    // The octave is note / 12 - 2: 60 gives 5 - 2 = 3, so "C3"; 127 gives 10 - 2 = 8 with 127 % 12
    // = 7, so "G8".
    QTest::newRow("empty slot") << -1 << "off"
                                << "";
    QTest::newRow("lowest") << 0 << "0"
                            << "C-2";
    QTest::newRow("end of lowest octave") << 11 << "11"
                                          << "B-2";
    QTest::newRow("second octave") << 12 << "12"
                                   << "C-1";
    QTest::newRow("octave zero") << 24 << "24"
                                 << "C0";
    QTest::newRow("middle C") << 60 << "60"
                              << "C3";
    QTest::newRow("sharp") << 61 << "61"
                           << "C#3";
    QTest::newRow("highest") << 127 << "127"
                             << "G8";
}

void TestKeyEdit::noteNamesFollowTheField()
{
    QFETCH(int, note);
    QFETCH(QString, fieldText);
    QFETCH(QString, noteName);

    QWidget host;
    KeyEdit keyEdit(&host, 2);
    // Without connecting the elements, a field change would not update the name box.
    keyEdit.slotConnectElements();
    // From a note that differs from every row, so the field really changes.
    field(&keyEdit, 4)->setValue(note == 64 ? 65 : 64);
    field(&keyEdit, 4)->setValue(note);
    QCOMPARE(field(&keyEdit, 4)->text(), fieldText);
    QCOMPARE(readOut(&keyEdit, 4)->text(), noteName);
    // slotSetKeyName returns the same text the name box shows.
    QCOMPARE(keyEdit.slotSetKeyName(note), noteName);
}

void TestKeyEdit::editReportsThenStoresThenChecks()
{
    QWidget host;
    KeyEdit keyEdit(&host, 4);
    keyEdit.slotConnectElements();
    ReportLog log(&keyEdit);

    field(&keyEdit, 2)->setValue(64);

    // One edit gives the change with all five notes first, then the store under the key's name
    // with preset -1, then a saved-state check.
    QCOMPARE(log.lines, QStringList({ "change 4: -1 64 -1 -1 -1", "store key05_note2=64 @-1", "check" }));
    QCOMPARE(readOut(&keyEdit, 2)->text(), QStringLiteral("E3"));
}

void TestKeyEdit::oKeySwitchesANoteOff()
{
    QWidget host;
    KeyEdit keyEdit(&host, 0);
    // The recall both loads the notes and connects the fields, so the key press below is reported.
    keyEdit.slotRecallPreset(presetWithNotes("key01", { 60, 62, 64, 65, 67 }), QVariantMap());
    ReportLog log(&keyEdit);

    // The O key switches the field to -1 and is reported like any other edit.
    QTest::keyClick(field(&keyEdit, 3), Qt::Key_O);

    QCOMPARE(field(&keyEdit, 3)->text(), QStringLiteral("off"));
    QVERIFY(readOut(&keyEdit, 3)->text().isEmpty());
    QCOMPARE(log.lines, QStringList({ "change 0: 60 62 -1 65 67", "store key01_note3=-1 @-1", "check" }));
}

void TestKeyEdit::typedNumbersStayInRange()
{
    QWidget host;
    KeyEdit keyEdit(&host, 0);
    keyEdit.slotConnectElements();
    QSignalSpy stores(&keyEdit, &KeyEdit::signalStoreValue);
    SelectAllSpinBox* note = field(&keyEdit, 1);
    note->selectAll();

    // "2" and then "20" are accepted; a third digit would give 200, above the maximum 127, so it
    // is refused.
    QTest::keyClicks(note, QStringLiteral("200"));

    QCOMPARE(note->value(), 20);
    QCOMPARE(stores.last().at(1).toInt(), 20);
}

void TestKeyEdit::recallLoadsWithoutStoring_data()
{
    QTest::addColumn<QVariantMap>("preset");
    QTest::addColumn<QList<int>>("expectedNotes");
    QTest::addColumn<QStringList>("expectedNames");

    QVariantMap full = presetWithNotes("key07", { 60, 61, -1, 127, 0 });
    QTest::newRow("stored notes") << full << QList<int> { 60, 61, -1, 127, 0 }
                                  << QStringList { "C3", "C#3", "", "G8", "C-2" };
    QVariantMap missing = full;
    missing.remove(QStringLiteral("key07_note5"));
    // Note 5 is absent and loads as 0; note 4 is overwritten with -1.
    missing.insert(QStringLiteral("key07_note4"), -1);
    QTest::newRow("missing key loads as 0")
        << missing << QList<int> { 60, 61, -1, -1, 0 } << QStringList { "C3", "C#3", "", "", "C-2" };
    QVariantMap fromFile = presetWithNotes("key07", { 0, 0, 0, 0, 0 });
    // A double, a qlonglong and plain ints all load as whole notes; 300 is clamped to 127 and -20
    // to -1, while note 5 keeps 0.
    fromFile.insert(QStringLiteral("key07_note1"), 64.0);
    fromFile.insert(QStringLiteral("key07_note2"), qlonglong(65));
    fromFile.insert(QStringLiteral("key07_note3"), 300);
    fromFile.insert(QStringLiteral("key07_note4"), -20);
    QTest::newRow("file numbers, out of range clamped")
        << fromFile << QList<int> { 64, 65, 127, -1, 0 } << QStringList { "E3", "F3", "G8", "", "C-2" };
}

void TestKeyEdit::recallLoadsWithoutStoring()
{
    QFETCH(QVariantMap, preset);
    QFETCH(QList<int>, expectedNotes);
    QFETCH(QStringList, expectedNames);

    QWidget host;
    KeyEdit keyEdit(&host, 6);
    keyEdit.slotConnectElements();
    ReportLog log(&keyEdit);

    keyEdit.slotRecallPreset(preset, QVariantMap());

    QCOMPARE(fieldValues(&keyEdit), expectedNotes);
    for (int row = 1; row <= KeyEdit::numNotes; ++row) {
        QCOMPARE(readOut(&keyEdit, row)->text(), expectedNames.at(row - 1));
    }
    // Loading a preset must emit nothing: no change, store or check.
    QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(QLatin1String(", "))));

    // The fields are connected again afterwards: the next edit is stored.
    field(&keyEdit, 1)->setValue(70);
    QVERIFY(log.lines.contains(QStringLiteral("store key07_note1=70 @-1")));
}

void TestKeyEdit::recallOfTheSelectedKeyReportsItsNotes()
{
    QWidget host;
    KeyEdit keyEdit(&host, 9);
    keyEdit.slotConnectElements();
    // The key is selected before the recall, so the recall reports the selection and then the
    // loaded notes.
    keyEdit.slotSelectKey();
    ReportLog log(&keyEdit);

    keyEdit.slotRecallPreset(presetWithNotes("key10", { 69, -1, 72, -1, -1 }), QVariantMap());

    QCOMPARE(log.lines, QStringList({ "selected 9", "notes 9: 69 -1 72 -1 -1" }));
}

void TestKeyEdit::backgroundPressSelectsOnlyWithLeftButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("selects");

    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << false;
}

void TestKeyEdit::backgroundPressSelectsOnlyWithLeftButton()
{
    QFETCH(int, button);
    QFETCH(bool, selects);

    QWidget host;
    KeyEdit keyEdit(&host, 2);
    QSignalSpy selections(&keyEdit, &KeyEdit::signalSelectedKeyNum);
    // A key editor keeps every press for itself: none travels on to the tab.
    PressCounter hostPresses;
    host.installEventFilter(&hostPresses);

    // The frame's empty corner, below the note fields: the press passes up to the key editor.
    QTest::mousePress(frame(&keyEdit), Qt::MouseButton(button), Qt::NoModifier, QPoint(3, 128));

    QCOMPARE(keyEdit.keySelected, selects);
    QCOMPARE(selections.count(), selects ? 1 : 0);
    // No press reaches the host, whether or not it selected the key.
    QCOMPARE(hostPresses.presses, 0);
}

void TestKeyEdit::clickOnReadOutEditsItsNote()
{
    QWidget host;
    KeyEdit keyEdit(&host, 5);
    host.show();
    // The window must be shown and active before focus can move into a field.
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    ReportLog log(&keyEdit);

    QTest::mouseClick(readOut(&keyEdit, 3), Qt::LeftButton);

    // QTRY_VERIFY waits because the focus change may only arrive through the event loop.
    QTRY_VERIFY(field(&keyEdit, 3)->hasFocus());
    QVERIFY(keyEdit.keySelected);
    // Further lines may follow the first two; only those are checked.
    QVERIFY(log.lines.size() >= 2);
    QCOMPARE(log.lines.mid(0, 2), QStringList({ "selected 5", "notes 5: -1 -1 -1 -1 -1" }));
}

void TestKeyEdit::tabWalksTheNoteFieldsInOrder()
{
    QWidget host;
    KeyEdit keyEdit(&host, 0);
    host.show();
    QApplication::setActiveWindow(&host);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    field(&keyEdit, 1)->setFocus();
    QTRY_VERIFY(field(&keyEdit, 1)->hasFocus());

    for (int row = 2; row <= KeyEdit::numNotes; ++row) {
        // Tab is sent to whichever widget holds focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY2(field(&keyEdit, row)->hasFocus(), qPrintable(QStringLiteral("note%1").arg(row)));
    }
}

void TestKeyEdit::keyboardNotesStoreOnlyChangedFields_data()
{
    QTest::addColumn<int>("addressedKey");
    QTest::addColumn<QList<int>>("notes");
    QTest::addColumn<QStringList>("expectedStores");

    // Key 4 is not this editor, whose instance is 3, so nothing is stored.
    QTest::newRow("another key") << 4 << QList<int> { 70, 71, 72, 73, 74 } << QStringList();
    QTest::newRow("same notes") << 3 << QList<int> { 60, 62, -1, -1, -1 } << QStringList();
    // Notes 2 and 5 keep their stored values 62 and -1, so only fields 1, 3 and 4 are stored, in
    // row order.
    QTest::newRow("three fields change") << 3 << QList<int> { 61, 62, 64, 65, -1 }
                                         << QStringList { "store key04_note1=61 @-1", "store key04_note3=64 @-1",
                                                "store key04_note4=65 @-1" };
}

void TestKeyEdit::keyboardNotesStoreOnlyChangedFields()
{
    QFETCH(int, addressedKey);
    QFETCH(QList<int>, notes);
    QFETCH(QStringList, expectedStores);

    QWidget host;
    KeyEdit keyEdit(&host, 3);
    keyEdit.slotRecallPreset(presetWithNotes("key04", { 60, 62, -1, -1, -1 }), QVariantMap());
    ReportLog log(&keyEdit);

    keyEdit.slotSelectKeysFromKeyboard(addressedKey, notes.at(0), notes.at(1), notes.at(2), notes.at(3), notes.at(4));

    QStringList stores;
    for (const QString& line : qAsConst(log.lines)) {
        if (line.startsWith(QLatin1String("store"))) {
            stores << line;
        }
    }
    QCOMPARE(stores, expectedStores);
    // The fields are checked only when the keyboard addressed this editor's own key.
    if (addressedKey == keyEdit.keyInstance) {
        QCOMPARE(fieldValues(&keyEdit), notes);
    }
}

QTEST_MAIN(TestKeyEdit)
#include "tst_keyedit.moc"
