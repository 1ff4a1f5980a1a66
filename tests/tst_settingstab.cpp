/*
 * Tests the settings tab together with the global settings store it is wired to, built the way the
 * main window builds them. Each slider position is a hundredth of the stored number, and each
 * check box stores 1 or 0. An edit goes to the store through signalStoreValue, is reported through
 * signalSettingsDirty, and restarts a 1 ms save timer whose 501st tick after the last edit asks
 * the store, through signalWriteSettings, to write the settings file. Recall runs the other way,
 * from the store's signalRecallSettings into the sliders and boxes, and closing the window writes
 * a pending change at once.
 */
#include "globalpresetinterface.h"
#include "settings.h"
#include "testbundle.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Generous: the write comes 501 ticks of a 1 ms timer after the last edit, later on a busy machine.
constexpr int writeWaitMilliseconds = 10000;

QString settingsPath()
{
    // The settings file in the bundle's presets folder, which the store writes when the tab asks
    // for a write.
    return TestBundle::presetsPath(QStringLiteral("settings.json"));
}

// Wraps member text in the Global object: the members "midiVolume": 1 give {"Global":
// {"midiVolume": 1}}, and empty members give an empty Global object.
QByteArray settingsFile(const QByteArray &globalMembers)
{
    return "{\"Global\": {" + globalMembers + "}}";
}

// The keys, each with the same JSON value text; none when the value is null (the keys missing).
QByteArray membersOf(const QList<QByteArray> &keys, const QByteArray &value)
{
    QList<QByteArray> members;
    for (const QByteArray &key : keys) {
        // The value text goes in raw, so it can be a number, true, or a quoted string such as
        // "2.5".
        members.append("\"" + key + "\": " + value);
    }
    return value.isNull() ? QByteArray() : members.join(", ");
}

QVariantMap storedGlobal()
{
    // The Global part of the file as written; an unreadable file or a missing Global gives an
    // empty map.
    return QJsonDocument::fromJson(TestBundle::readFile(settingsPath())).toVariant().toMap().value("Global").toMap();
}

} // namespace

// Each test builds a fresh window through startUp and checks the tab's widgets, its signals and
// the file.
class TestSettingsTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so every test starts from a reset bundle.
    void init();
    void cleanup();

    void formMatchesLayout();
    void labelsShowTheirWholeText();
    void recallSetsSliderPositions_data();
    void recallSetsSliderPositions();
    void recallSetsCheckBoxes_data();
    void recallSetsCheckBoxes();
    void startUpRecallStoresAndMarksNothing();
    void everyPositionComesBackAfterStoreAndRecall();
    void slidersHandHundredthsAsDoubles_data();
    void slidersHandHundredthsAsDoubles();
    void checkBoxesHandOneOrZero();
    void resetStoresDefaultUnlessAlreadyThere_data();
    void resetStoresDefaultUnlessAlreadyThere();
    void editsKeepPostponingTheSingleWrite();
    void dragStoresEveryPositionAndWritesOnce();
    void toggleBackWithinDelayReportsTwiceWritesOnce();
    void writeReachesFileWithExactText();
    void unnamedOrInternalSenderIsReportedButNotStored();
    void pendingWriteIsWrittenWhenWindowCloses();

private:
    // Builds the window's parts as the main window does: settings store first, then the tab
    // on a page, the same connections, and the one start-up recall.
    void startUp(const QByteArray &file);
    // Runs the event loop until the delay has counted this many ticks since the last edit
    // (a plain wait would sleep between event rounds and let the 1 ms timer skip ticks).
    void waitForTicks(int ticks);
    QSlider *slider(const char *name) const;
    QCheckBox *box(const char *name) const;
    QToolButton *button(const char *name) const;
    QLabel *label(const char *name) const;

    std::unique_ptr<QWidget> window;
    // Owned by window.
    GlobalPresetInterface *store = nullptr;
    Settings *tab = nullptr;
    // Each signalStoreValue the tab emits, as a name and then a value.
    std::unique_ptr<QSignalSpy> stores;
    // Write requests, one per signalWriteSettings.
    std::unique_ptr<QSignalSpy> writes;
    // signalSettingsDirty, one per edit, even when nothing is stored.
    std::unique_ptr<QSignalSpy> dirty;
};

void TestSettingsTab::init()
{
    TestBundle::reset();
}

void TestSettingsTab::cleanup()
{
    // Spies go first. The window owns the store, the page and the tab, so deleting it deletes all
    // three, and the raw pointers are then only cleared.
    stores.reset();
    writes.reset();
    dirty.reset();
    window.reset();
    store = nullptr;
    tab = nullptr;
}

void TestSettingsTab::startUp(const QByteArray &file)
{
    // A null file leaves the path without any settings file.
    if (!file.isNull()) {
        TestBundle::writeFile(settingsPath(), file);
    }
    window.reset(new QWidget);
    // The store is created before the tab, as the main window does.
    store = new GlobalPresetInterface(window.get());
    auto *page = new QWidget(window.get());
    // The tab sits on its own page, and the window owns both.
    tab = new Settings(page);
    connect(store, SIGNAL(signalRecallSettings(QVariantMap, QVariantMap)), tab,
        SLOT(slotRecallPreset(QVariantMap, QVariantMap)));
    // Edits go to the store, and the tab's write request makes the store write the file.
    connect(tab, SIGNAL(signalStoreValue(QString, QVariant)), store, SLOT(slotStoreSettings(QString, QVariant)));
    connect(tab, SIGNAL(signalWriteSettings()), store, SLOT(slotWriteSettings()));
    // The spies are connected after the tab is built, so nothing its constructor emits is counted,
    // but the start-up recall below is.
    stores.reset(new QSignalSpy(tab, SIGNAL(signalStoreValue(QString, QVariant))));
    writes.reset(new QSignalSpy(tab, SIGNAL(signalWriteSettings())));
    dirty.reset(new QSignalSpy(tab, SIGNAL(signalSettingsDirty())));
    // The one start-up recall sends the store's settings to slotRecallPreset; the tests expect it
    // to store, mark and write nothing.
    store->slotRecallSettings();
}

void TestSettingsTab::waitForTicks(int ticks)
{
    // Each timeout of the tab's save timer is one tick.
    QSignalSpy tick(tab->saveTimer, SIGNAL(timeout()));
    // saveTimeoutCount goes back to 0 on every edit, so this waits for ticks since the last edit.
    // QVERIFY returns from here if no tick comes within the wait.
    while (tab->saveTimeoutCount < ticks) {
        QVERIFY(tick.wait(writeWaitMilliseconds));
    }
}

QSlider *TestSettingsTab::slider(const char *name) const
{
    // Found by object name; null when no such child exists.
    return tab->findChild<QSlider *>(name);
}

QCheckBox *TestSettingsTab::box(const char *name) const
{
    return tab->findChild<QCheckBox *>(name);
}

QToolButton *TestSettingsTab::button(const char *name) const
{
    return tab->findChild<QToolButton *>(name);
}

QLabel *TestSettingsTab::label(const char *name) const
{
    return tab->findChild<QLabel *>(name);
}

void TestSettingsTab::formMatchesLayout()
{
    startUp(QByteArray());
    // The tab is 745 by 220, and its form is 745 by 180.
    QCOMPARE(tab->objectName(), QStringLiteral("Settings"));
    QCOMPARE(tab->geometry(), QRect(0, 0, 745, 220));
    QCOMPARE(tab->settingsWidget->objectName(), QStringLiteral("settingsForm"));
    QCOMPARE(tab->settingsWidget->geometry(), QRect(0, 0, 745, 180));

    // One widget of the form: its object name, class, geometry and text.
    struct Expected {
        const char *name;
        const char *className;
        QRect geometry;
        QString text;
    };
    // U+2014, the em dash that marks each slider's low end.
    const QString dash = QStringLiteral("\u2014");
    const QList<Expected> expected = {
        { "globalSensitivity", "QSlider", { 90, 40, 211, 22 }, {} },
        { "selectSensitivity", "QSlider", { 440, 40, 211, 22 }, {} },
        { "resetGlobal", "QToolButton", { 90, 70, 211, 24 }, "RESET GLOBAL SENSITIVITY" },
        { "resetSelect", "QToolButton", { 440, 70, 211, 24 }, "RESET SELECT SENSITIVITY" },
        { "label", "QLabel", { 90, 20, 211, 16 }, "GLOBAL KEY SENSITIVITY" },
        { "label_2", "QLabel", { 440, 20, 211, 16 }, "SELECT BUTTON SENSITIVITY" },
        { "label_3", "QLabel", { 427, 41, 16, 16 }, dash },
        { "label_4", "QLabel", { 657, 43, 16, 16 }, "+" },
        { "label_5", "QLabel", { 76, 41, 16, 16 }, dash },
        { "label_6", "QLabel", { 308, 43, 16, 16 }, "+" },
        { "label_7", "QLabel", { 90, 110, 260, 16 }, "SEND FULL VOLUME ON PRESET CHANGE" },
        { "midiVolume", "QCheckBox", { 90, 130, 212, 20 }, "DISABLED" },
        { "velocityOverride", "QCheckBox", { 440, 130, 212, 20 }, "DISABLED" },
        { "label_8", "QLabel", { 441, 110, 208, 16 }, "VELOCITY OVERRIDE" },
    };
    // Creation order is stacking order: the transparent marks lie above the slider ends.
    const QObjectList children = tab->settingsWidget->children();
    // The counts are compared first, so every at(i) below is in range and no extra widget slips
    // by.
    QCOMPARE(children.count(), expected.count());
    for (int i = 0; i < expected.count(); ++i) {
        auto *widget = qobject_cast<QWidget *>(children.at(i));
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), QString::fromLatin1(expected.at(i).name));
        QCOMPARE(widget->metaObject()->className(), expected.at(i).className);
        QCOMPARE(widget->geometry(), expected.at(i).geometry);
        // Sliders have no text property, so property() gives an invalid QVariant whose string is
        // empty, matching their {} text.
        QCOMPARE(widget->property("text").toString(), expected.at(i).text);
    }
    for (QLabel *mark : { label("label_3"), label("label_4"), label("label_5"), label("label_6") }) {
        // The minus and plus marks let the sliders show through.
        QCOMPARE(mark->styleSheet(), QStringLiteral("background: transparent;"));
    }

    // The select sensitivity goes to the device as one byte of hundredths.
    QCOMPARE(slider("globalSensitivity")->maximum(), 500);
    // Its top position, 255, is read as 2.55.
    QCOMPARE(slider("selectSensitivity")->maximum(), 255);
    for (QSlider *sensitivity : { slider("globalSensitivity"), slider("selectSensitivity") }) {
        QCOMPARE(sensitivity->orientation(), Qt::Horizontal);
        QCOMPARE(sensitivity->minimum(), 0);
        QCOMPARE(sensitivity->singleStep(), 1);
        QCOMPARE(sensitivity->pageStep(), 10);
        QVERIFY(sensitivity->hasTracking());
    }
    // %1 names what the slider adjusts; the select slider's tip adds its range.
    const QString sliderTip = QStringLiteral(
        "Adjusts the sensitivity of the %1.<p>Moving the slider to the right (toward the \"+\" symbol) increases "
        "sensitivity \u2014\u00A0moving the slider to the left (toward the \"-\" symbol) decreases sensitivity.");
    QCOMPARE(slider("globalSensitivity")->toolTip(), sliderTip.arg("Vantelo keys"));
    QCOMPARE(slider("selectSensitivity")->toolTip(), sliderTip.arg("Vantelo's Select key") + "<p>Range: 0.00 - 2.55");
    QCOMPARE(button("resetGlobal")->toolTip(), QStringLiteral("Resets Sensitivity to the default value. "));
    QCOMPARE(
        button("resetSelect")->toolTip(), QStringLiteral("Resets select button sensitivity to the default value. "));
    QCOMPARE(box("midiVolume")->toolTip(),
        QStringLiteral("Enables/Disables the CC 7 127 message the Vantelo <br>automatically outputs on "
                       "preset changes."));
    QVERIFY(box("velocityOverride")
                ->toolTip()
                .startsWith("Enables/Disables \"velocity override\".<p>When "
                            "enabled, all presets will transmit"));
    // The reset buttons are plain push buttons, and both boxes start unchecked.
    QVERIFY(!button("resetGlobal")->isCheckable());
    QVERIFY(!box("midiVolume")->isChecked());
    QVERIFY(!box("velocityOverride")->isChecked());
}

void TestSettingsTab::labelsShowTheirWholeText()
{
    startUp(QByteArray());
    for (const QLabel *label : tab->settingsWidget->findChildren<QLabel *>()) {
        // A label narrower than its size hint would clip its text.
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
}

void TestSettingsTab::recallSetsSliderPositions_data()
{
    // stored is the JSON value text written for both sliders; the other columns give the position
    // each slider should take.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("globalPosition");
    QTest::addColumn<int>("selectPosition");

    QTest::newRow("1.0") << QByteArray("1.0") << 100 << 100;
    // 0.29 * 100 in doubles is 28.999999999999996, so the position must be rounded, not cut, to
    // reach 29.
    QTest::newRow("0.29 rounds up") << QByteArray("0.29") << 29 << 29;
    // The double that 35 * 0.01 gives, which recall must bring back to 35.
    QTest::newRow("35 x 0.01") << QByteArray("0.35000000000000003") << 35 << 35;
    QTest::newRow("at the select slider's end") << QByteArray("2.55") << 255 << 255;
    // 2.56 is 256 hundredths: the global slider takes it, and the select slider stops at 255.
    QTest::newRow("beyond the select slider's end") << QByteArray("2.56") << 256 << 255;
    // Out-of-range values end at the slider's nearest end: 7.5 is 750 hundredths, held at 500 and
    // 255.
    QTest::newRow("above range") << QByteArray("7.5") << 500 << 255;
    QTest::newRow("below range") << QByteArray("-0.5") << 0 << 0;
    // A value far outside int still lands on the end and does not wrap.
    QTest::newRow("beyond int") << QByteArray("1e300") << 500 << 255;
    QTest::newRow("below int") << QByteArray("-1e300") << 0 << 0;
    // A number written as text is read as that number; text that is not a number gives 0.
    QTest::newRow("numeric text") << QByteArray("\"2.5\"") << 250 << 250;
    QTest::newRow("not a number") << QByteArray("\"loud\"") << 0 << 0;
    QTest::newRow("nan text") << QByteArray("\"nan\"") << 0 << 0;
    // A null value leaves both keys out of the file.
    QTest::newRow("missing") << QByteArray() << 0 << 0;
}

void TestSettingsTab::recallSetsSliderPositions()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, globalPosition);
    QFETCH(int, selectPosition);
    // Both sliders get the same stored value.
    startUp(settingsFile(membersOf({"globalSensitivity", "selectSensitivity"}, stored)));

    QCOMPARE(slider("globalSensitivity")->value(), globalPosition);
    QCOMPARE(slider("selectSensitivity")->value(), selectPosition);
    // The store keeps what it read until the user moves the slider.
    QCOMPARE(store->globalSettings().contains("globalSensitivity"), !stored.isNull());
    // Recall stores nothing back.
    QCOMPARE(stores->count(), 0);
}

void TestSettingsTab::recallSetsCheckBoxes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("checked");

    // Any nonzero number or true checks both boxes; zero, false or a missing key leaves them
    // unchecked.
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("1.0") << QByteArray("1.0") << true;
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("0.0") << QByteArray("0.0") << false;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestSettingsTab::recallSetsCheckBoxes()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, checked);
    startUp(settingsFile(membersOf({"midiVolume", "velocityOverride"}, stored)));

    QCOMPARE(box("midiVolume")->isChecked(), checked);
    QCOMPARE(box("velocityOverride")->isChecked(), checked);
}

void TestSettingsTab::startUpRecallStoresAndMarksNothing()
{
    // Global sensitivity is 2.5 and midi volume is on.
    const QByteArray file = settingsFile("\"globalSensitivity\": 2.5, \"midiVolume\": 1");
    startUp(file);

    QCOMPARE(slider("globalSensitivity")->value(), 250);
    QVERIFY(box("midiVolume")->isChecked());
    // The recall changes the widgets without storing or marking anything.
    QCOMPARE(stores->count(), 0);
    QCOMPARE(dirty->count(), 0);
    // With the delay idle no write can follow.
    QVERIFY(!tab->saveTimer->isActive());
    // Nothing rewrote the file.
    QCOMPARE(TestBundle::readFile(settingsPath()), file);

    // The recall leaves the element connections in place.
    slider("globalSensitivity")->setValue(251);
    // One store for the moved slider.
    QCOMPARE(stores->count(), 1);
}

void TestSettingsTab::everyPositionComesBackAfterStoreAndRecall()
{
    startUp(QByteArray());
    // Each position of both sliders, 501 and 256 in all, goes from slider to store, through JSON
    // text, and back by recall.
    for (QSlider *sensitivity : { slider("globalSensitivity"), slider("selectSensitivity") }) {
        for (int position = 0; position <= sensitivity->maximum(); ++position) {
            // Away from the position without storing, so that both the edit and the recall move it.
            auto moveAway = [&] {
                // The blocker stops valueChanged, so this move is not stored.
                const QSignalBlocker blocker(sensitivity);
                // Position 0 moves away to 1 and any other position to 0, so the setValue after it
                // is always a real change that gets stored.
                sensitivity->setValue(position == 0 ? 1 : 0);
            };
            moveAway();
            sensitivity->setValue(position);
            // Through the settings file's JSON text, as the next start reads it.
            const QByteArray text = QJsonDocument::fromVariant(store->settingsMasterMap).toJson();
            // The store's map now holds exactly what JSON text keeps of the stored double.
            store->settingsMasterMap = QJsonDocument::fromJson(text).toVariant().toMap();
            moveAway();
            store->slotRecallSettings();
            // A position whose hundredth does not survive the round trip, for example one recalled
            // by truncation, fails here.
            QCOMPARE(sensitivity->value(), position);
        }
    }
}

void TestSettingsTab::slidersHandHundredthsAsDoubles_data()
{
    // The slider position set on both sliders, then the double each should store.
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("globalValue");
    QTest::addColumn<double>("selectValue");

    // 35 * 0.01 in doubles, which differs from the double nearest 0.35.
    QTest::newRow("35") << 35 << 0.35000000000000003 << 0.35000000000000003;
    QTest::newRow("100") << 100 << 1.0 << 1.0;
    QTest::newRow("0") << 0 << 0.0 << 0.0;
    QTest::newRow("255") << 255 << 2.55 << 2.55;
    // The select slider stops at its end.
    QTest::newRow("500") << 500 << 5.0 << 2.55;
}

void TestSettingsTab::slidersHandHundredthsAsDoubles()
{
    QFETCH(int, position);
    QFETCH(double, globalValue);
    QFETCH(double, selectValue);
    // Starting at 0.1 (position 10), every row's position is a change, including 0.
    startUp(settingsFile("\"globalSensitivity\": 0.1, \"selectSensitivity\": 0.1"));

    slider("globalSensitivity")->setValue(position);
    slider("selectSensitivity")->setValue(position);

    // One store per slider, in the order they were set: global first.
    QCOMPARE(stores->count(), 2);
    QCOMPARE(stores->at(0).at(0).toString(), QStringLiteral("globalSensitivity"));
    QCOMPARE(stores->at(1).at(0).toString(), QStringLiteral("selectSensitivity"));
    QCOMPARE(stores->at(0).at(1).toDouble(), globalValue);
    QCOMPARE(stores->at(1).at(1).toDouble(), selectValue);
    // The store holds the value the select slider sent.
    QCOMPARE(store->globalSettings().value("selectSensitivity").toDouble(), selectValue);
    // Each edit is also reported as dirty.
    QCOMPARE(dirty->count(), 2);
}

void TestSettingsTab::checkBoxesHandOneOrZero()
{
    startUp(QByteArray());
    for (QCheckBox *checkBox : { box("midiVolume"), box("velocityOverride") }) {
        // Only this box's stores are counted.
        stores->clear();
        checkBox->setChecked(true);
        // The text follows the state: ENABLED when checked and DISABLED when not.
        QCOMPARE(checkBox->text(), QStringLiteral("ENABLED"));
        checkBox->setChecked(false);
        QCOMPARE(checkBox->text(), QStringLiteral("DISABLED"));

        QCOMPARE(stores->count(), 2);
        QCOMPARE(stores->at(0).at(0).toString(), checkBox->objectName());
        // Checking stores 1 and unchecking stores 0, under the box's object name.
        QCOMPARE(stores->at(0).at(1), QVariant(1));
        QCOMPARE(stores->at(1).at(1), QVariant(0));
    }
}

void TestSettingsTab::resetStoresDefaultUnlessAlreadyThere_data()
{
    // Each row names a slider, its reset button, the stored value, and whether the reset should
    // store anything.
    QTest::addColumn<QString>("sliderName");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("stores1");

    QTest::newRow("global from 0.5") << "globalSensitivity"
                                     << "resetGlobal" << QByteArray("0.5") << true;
    // Already at 1.0, position 100: the reset does not move the slider, so nothing is stored.
    QTest::newRow("global at 1.0") << "globalSensitivity"
                                   << "resetGlobal" << QByteArray("1.0") << false;
    QTest::newRow("select from 2.2") << "selectSensitivity"
                                     << "resetSelect" << QByteArray("2.2") << true;
    // "1" is read as 1.0, so this slider is also already at the default.
    QTest::newRow("select at 1.0") << "selectSensitivity"
                                   << "resetSelect" << QByteArray("1") << false;
}

void TestSettingsTab::resetStoresDefaultUnlessAlreadyThere()
{
    QFETCH(QString, sliderName);
    QFETCH(QString, buttonName);
    QFETCH(QByteArray, stored);
    QFETCH(bool, stores1);
    startUp(settingsFile("\"" + sliderName.toUtf8() + "\": " + stored));
    // The button must be on screen for the mouse click.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QTest::mouseClick(tab->findChild<QToolButton *>(buttonName), Qt::LeftButton);

    // Either way the slider ends at 100, the default 1.0.
    QCOMPARE(tab->findChild<QSlider *>(sliderName)->value(), 100);
    QCOMPARE(stores->count(), stores1 ? 1 : 0);
    QCOMPARE(dirty->count(), stores1 ? 1 : 0);
    // The save timer runs only when the reset stored something.
    QCOMPARE(tab->saveTimer->isActive(), stores1);
    if (stores1) {
        QCOMPARE(stores->at(0).at(0).toString(), sliderName);
        QCOMPARE(stores->at(0).at(1).toDouble(), 1.0);
    }
}

void TestSettingsTab::editsKeepPostponingTheSingleWrite()
{
    startUp(settingsFile("\"globalSensitivity\": 1, \"midiVolume\": 0"));
    // The tick count when the write request comes; it stays -1 if none comes.
    int ticksAtWrite = -1;
    // Connected after startUp's spy, so it reads the count at the moment of the request.
    connect(tab, &Settings::signalWriteSettings, this, [&] { ticksAtWrite = tab->saveTimeoutCount; });

    slider("globalSensitivity")->setValue(120);
    QVERIFY(tab->saveTimer->isActive());
    // A 1 ms interval: the delay is counted in ticks.
    QCOMPARE(tab->saveTimer->interval(), 1);
    // 400 ticks, short of the 501 that would write.
    waitForTicks(400);

    box("midiVolume")->setChecked(true);
    // The second edit restarts the count from 0.
    QCOMPARE(tab->saveTimeoutCount, 0);
    QVERIFY(tab->saveTimer->isActive());
    waitForTicks(400);
    // 800 ticks have passed since the first edit but only 400 since the last, so there is no write
    // yet.
    QCOMPARE(writes->count(), 0);

    QVERIFY(writes->wait(writeWaitMilliseconds));
    QCOMPARE(writes->count(), 1);
    // The write request comes on the 501st tick after the last edit, and the delay goes idle.
    QCOMPARE(ticksAtWrite, 501);
    QVERIFY(!tab->saveTimer->isActive());
    // Both edits are in the single write: position 120 stored as 1.2, and the box as 1.
    QCOMPARE(storedGlobal().value("globalSensitivity").toDouble(), 1.2);
    QCOMPARE(storedGlobal().value("midiVolume").toInt(), 1);
}

void TestSettingsTab::dragStoresEveryPositionAndWritesOnce()
{
    startUp(QByteArray());
    // A drag is modelled as 255 single steps, one setValue each.
    for (int position = 1; position <= 255; ++position) {
        slider("selectSensitivity")->setValue(position);
    }
    QCOMPARE(stores->count(), 255);
    for (int position = 1; position <= 255; ++position) {
        // Each step is stored as position * 0.01.
        QCOMPARE(stores->at(position - 1).at(1).toDouble(), position * 0.01);
    }
    // All 255 stores end in one write.
    QVERIFY(writes->wait(writeWaitMilliseconds));
    QCOMPARE(writes->count(), 1);
    QCOMPARE(storedGlobal().value("selectSensitivity").toDouble(), 2.55);
}

void TestSettingsTab::toggleBackWithinDelayReportsTwiceWritesOnce()
{
    startUp(QByteArray());
    box("velocityOverride")->setChecked(true);
    box("velocityOverride")->setChecked(false);
    // Both toggles are reported as dirty.
    QCOMPARE(dirty->count(), 2);
    QVERIFY(writes->wait(writeWaitMilliseconds));
    QCOMPARE(writes->count(), 1);
    // The one write holds the final state, 0.
    QCOMPARE(storedGlobal().value("velocityOverride").toInt(), 0);
}

void TestSettingsTab::writeReachesFileWithExactText()
{
    // All four keys are present at the start, so the file gains no new member.
    startUp(settingsFile("\"globalSensitivity\": 1, \"midiVolume\": 0, \"selectSensitivity\": 1, "
                         "\"velocityOverride\": 0"));
    slider("selectSensitivity")->setValue(35);
    box("velocityOverride")->setChecked(true);
    QVERIFY(writes->wait(writeWaitMilliseconds));

    // Keys are sorted, with four spaces of indent per level. The untouched 1 stays integer text,
    // the select value is 35 * 0.01 in full, and the box is 1.
    QCOMPARE(TestBundle::readFile(settingsPath()),
        QByteArray("{\n"
                   "    \"Global\": {\n"
                   "        \"globalSensitivity\": 1,\n"
                   "        \"midiVolume\": 0,\n"
                   "        \"selectSensitivity\": 0.35000000000000003,\n"
                   "        \"velocityOverride\": 1\n"
                   "    }\n"
                   "}\n"));
}

void TestSettingsTab::unnamedOrInternalSenderIsReportedButNotStored()
{
    startUp(QByteArray());
    // Neither slider is a child of the tab: one has no name, and the other has the name qt_slider.
    QSlider unnamed;
    QSlider internal;
    internal.setObjectName("qt_slider");
    for (QSlider *slider : { &unnamed, &internal }) {
        // Wired by hand, so each becomes the sender seen by slotValueChanged.
        connect(slider, SIGNAL(valueChanged(int)), tab, SLOT(slotValueChanged()));
        slider->setValue(5);
    }
    // Neither name is stored, yet each edit is marked dirty and starts the delay.
    QCOMPARE(stores->count(), 0);
    QCOMPARE(dirty->count(), 2);
    QVERIFY(tab->saveTimer->isActive());
}

void TestSettingsTab::pendingWriteIsWrittenWhenWindowCloses()
{
    startUp(settingsFile("\"globalSensitivity\": 1"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Position 300 is pending, long before its write would come.
    slider("globalSensitivity")->setValue(300);
    QVERIFY(window->close());
    // Closing writes at once, without waiting for the delay, and stops the timer.
    QCOMPARE(writes->count(), 1);
    QVERIFY(!tab->saveTimer->isActive());
    QCOMPARE(storedGlobal().value("globalSensitivity").toDouble(), 3.0);

    // Nothing pending: a close writes nothing.
    window->show();
    QVERIFY(window->close());
    QCOMPARE(writes->count(), 1);
}

// Builds main, which makes the application object and runs each private slot of TestSettingsTab
// between init and cleanup.
QTEST_MAIN(TestSettingsTab)
#include "tst_settingstab.moc"
