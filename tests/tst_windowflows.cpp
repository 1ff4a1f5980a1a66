// The window's flows with the simulated Vantelo: sending, status display, window sizes,
// firmware panels, the menus and the tool-tip switch.
#include "copypastehandler.h"
#include "editorundertest.h"
#include "fileaccess.h"
#include "globalpresetinterface.h"
#include "menuitems.h"
#include "mainwindow.h"
#include "miditab.h"
#include "presetinterface.h"
#include "setlist.h"
#include "settings.h"
#include "sysexencoder.h"
#include "sysexmanager.h"
#include "testbundle.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

// The shipped firmware image, reached from the fixtures folder two levels up; cleanPath folds the
// ".." steps so the path compares and copies as a plain one.
const QString shippedFirmware = QDir::cleanPath(QStringLiteral(VANTELO_TEST_FIXTURES "/../../resources/vantelo.syx"));
// Folder of prepared JSON files that the failed-import rows read their content from.
const QString fixtures = QStringLiteral(VANTELO_TEST_FIXTURES);

// What stands where the firmware file should be.
enum class FirmwareFile {
    Missing,
    Empty,
    FolderInItsPlace,
    NotReadable,
};

// Puts the requested case at the bundle's firmware path. Missing writes nothing, so the path stays
// as the bundle left it. A failing QVERIFY here returns from this helper only and records the
// failure; the calling test carries on.
void placeFirmwareFile(FirmwareFile file)
{
    switch (file) {
    case FirmwareFile::Missing:
        break;
    case FirmwareFile::Empty:
        TestBundle::writeFile(TestBundle::firmwarePath(), QByteArray());
        break;
    case FirmwareFile::FolderInItsPlace:
        // mkpath makes a directory under the very name the firmware file should have, so the path
        // exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(TestBundle::firmwarePath()));
        break;
    case FirmwareFile::NotReadable:
        EditorUnderTest::stageFirmwareFile();
        // The file is staged with its content first, then stripped of every permission, owner
        // included. Whether this stops a read depends on the process's privileges, which is why
        // the test using this case skips when UnprivilegedFileAccess is not active.
        QVERIFY(QFile::setPermissions(TestBundle::firmwarePath(), QFile::Permissions()));
        break;
    }
}

// While it lives, no program on the path nor one that the environment names can open an
// address, whatever this machine has.
class NoBrowserCanStart
{
public:
    // Only variables that are set are kept, so the destructor can tell an unset variable from one
    // set to an empty value. All three are cleared before PATH is pointed at a fresh, empty
    // temporary folder.
    NoBrowserCanStart()
    {
        for (const char *variable : {"PATH", "BROWSER", "DEFAULT_BROWSER"}) {
            if (qEnvironmentVariableIsSet(variable)) {
                kept.insert(variable, qgetenv(variable));
            }
            qunsetenv(variable);
        }
        // PATH names only an empty folder rather than being left unset, so a program lookup has
        // nowhere to search.
        qputenv("PATH", nothingToRun.path().toLocal8Bit());
    }

    // The temporary PATH goes first. Then each kept value is put back, so a variable that was
    // unset before stays unset. The folder itself is removed only after this body, when
    // nothingToRun is destroyed.
    ~NoBrowserCanStart()
    {
        qunsetenv("PATH");
        for (auto variable = kept.cbegin(); variable != kept.cend(); ++variable) {
            qputenv(variable.key().constData(), variable.value());
        }
    }

private:
    // Empty directory that PATH points at while the guard lives; QTemporaryDir deletes it when the
    // guard is destroyed.
    QTemporaryDir nothingToRun;
    // The prior value of each guarded variable that was set when the guard was made, keyed by
    // variable name.
    QHash<QByteArray, QByteArray> kept;
};

} // namespace

// Registers the enum with the meta-type system so QTest::addColumn and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(FirmwareFile)

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Each URL the handler received, in order. The documentation test expects one entry when a
    // handler is installed and none otherwise.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices::setUrlHandler calls this slot by its name "open", so the slot must keep
    // that name and this single QUrl parameter.
    void open(const QUrl &url)
    {
        opened << url;
    }
};

// Each test function, and each row of a data-driven one, runs between init and cleanup. It
// therefore starts from a fresh bundle, a new simulated editor and the three-preset store Lead
// (60), Bass (36) and Pads (48), saved as Preset_000 to Preset_002 in that order.
class TestWindowFlows : public QObject
{
    Q_OBJECT

private:
    // Owns the simulated editor and its device; resetting it in cleanup tears down the window that
    // window points into.
    std::unique_ptr<EditorUnderTest> editor;
    // Not owned here: it comes from start or startConnected and is valid only until cleanup resets
    // the editor.
    MainWindow *window = nullptr;

    // Looks a widget up by object name under the window's central widget; window must already be
    // set. A miss calls qFatal, which aborts the whole test run, not just the current test, so
    // renaming a widget stops every later test too.
    template<typename T>
    T *form(const char *name)
    {
        T *found = window->centralWidget()->findChild<T *>(QLatin1String(name));
        if (!found) {
            qFatal("no %s", name);
        }
        return found;
    }

    // Starts the window with the simulated device already connected. QVERIFY records a failure
    // when no window comes back.
    void startConnected()
    {
        window = editor->startConnected();
        QVERIFY(window);
    }

private Q_SLOTS:
    // The bundle is renewed before the editor is made, and the store is written before any test
    // starts the window. A test that calls writeStore again replaces these three presets before
    // the window reads them.
    void init()
    {
        EditorUnderTest::freshBundle();
        editor = std::make_unique<EditorUnderTest>();
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead", 60), EditorUnderTest::preset("Bass", 36),
                                     EditorUnderTest::preset("Pads", 48)});
    }

    // The editor is reset before window is cleared, so no test can reach a window that has already
    // been destroyed.
    void cleanup()
    {
        editor.reset();
        window = nullptr;
    }

    // The setlist Pads, [EMPTY], Gone, [EMPTY], Lead yields exactly two records, Pads (Preset_002)
    // then Lead (Preset_000). The gaps and the unknown name add nothing and do not move Lead out
    // of second place.
    void sendDeliversSettingsAndTheSetlistInOrder()
    {
        const QVariantMap settings{{"globalSensitivity", 2.5}, {"selectSensitivity", 0.5}, {"midiVolume", 1},
                                   {"velocityOverride", 0}};
        EditorUnderTest::writeSettings(settings);
        // A gap and a name no saved preset carries: both are passed over without shifting the rest.
        EditorUnderTest::writeSetlist({"Pads", "[EMPTY]", "Gone", "[EMPTY]", "Lead"});
        startConnected();
        auto *send = form<QToolButton>("update");
        // The label has no "Save and" prefix because no preset has unsaved edits.
        QCOMPARE(send->text(), QString("Send Setlist to Vantelo"));

        send->click();

        // This is checked straight after the click with no waiting, so the whole send must finish
        // inside the click.
        QVERIFY(!window->isSending);
        // The device's settings image must match the encoding of the same four values written to
        // the settings file.
        QCOMPARE(editor->device->settingsImage, EditorUnderTest::settingsImageOf(settings));
        const QVariantMap store = window->presetInterface->jsonMasterMap;
        QCOMPARE(editor->device->presetRecords.join(),
                 EditorUnderTest::recordsOf({store.value("Preset_002").toMap(), store.value("Preset_000").toMap()}));
        // An empty rejected list means the simulated device accepted every message it received.
        QCOMPARE(editor->device->rejected, QStringList());
    }

    // Lead is saved twice, as Preset_000 (60) and Preset_002 (72). The setlist Lead, Bass must
    // send Preset_002 then Preset_001, so the later entry of a duplicated name wins.
    void sendTakesTheLastSavedPresetOfAName()
    {
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead", 60), EditorUnderTest::preset("Bass", 36),
                                     EditorUnderTest::preset("Lead", 72)});
        EditorUnderTest::writeSetlist({"Lead", "Bass"});
        startConnected();

        form<QToolButton>("update")->click();

        const QVariantMap store = window->presetInterface->jsonMasterMap;
        QCOMPARE(editor->device->presetRecords.join(),
                 EditorUnderTest::recordsOf({store.value("Preset_002").toMap(), store.value("Preset_001").toMap()}));
    }

    // Choosing Bass and editing its display name marks SAVE red. Because Bass is in the setlist,
    // the send label gains "Save and". After the send, the store holds the edit, the device got
    // exactly that record, and both the label and the mark are back to normal.
    void dirtyPresetInTheSetlistIsSavedBeforeTheSend()
    {
        EditorUnderTest::writeSetlist({"Bass"});
        startConnected();
        auto *presetMenu = form<QComboBox>("presetmenu");
        auto *send = form<QToolButton>("update");
        auto *save = form<QToolButton>("save");
        // Index 1 of the preset menu is Bass, the second preset written by init.
        presetMenu->setCurrentIndex(1);
        auto *displayName = form<QComboBox>("preset_displayname_2");
        displayName->setCurrentIndex(displayName->findText("Z"));
        QVERIFY(save->styleSheet().contains("background:red"));
        QCOMPARE(send->text(), QString("Save and Send Setlist"));

        send->click();

        const QVariantMap saved = window->presetInterface->jsonMasterMap.value("Preset_001").toMap();
        QCOMPARE(saved.value("preset_displayname_2"), QVariant("Z"));
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf({saved}));
        QCOMPARE(send->text(), QString("Send Setlist to Vantelo"));
        QVERIFY(save->styleSheet().isEmpty());
    }

    // The window opens on Lead, which the setlist {Bass} does not hold. So the edit marks SAVE but
    // the send label stays plain.
    void editOutsideTheSetlistKeepsTheSendLabel()
    {
        EditorUnderTest::writeSetlist({"Bass"});
        startConnected();
        auto *displayName = form<QComboBox>("preset_displayname_2");
        displayName->setCurrentIndex(displayName->findText("Z"));
        QVERIFY(form<QToolButton>("save")->styleSheet().contains("background:red"));
        QCOMPARE(form<QToolButton>("update")->text(), QString("Send Setlist to Vantelo"));
    }

    // The setlist changes after the edit: the label and the send follow what it holds then.
    void sendFollowsASetlistChangedAfterTheEdit_data()
    {
        // setlist is what the file holds at start, slotText is chosen in the second slot after the
        // edit, label is the expected send text, and savedBeforeTheSend says whether the edited
        // Bass reaches the store.
        QTest::addColumn<QStringList>("setlist");
        QTest::addColumn<QString>("slotText");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("savedBeforeTheSend");
        // Here Bass is edited while the setlist holds only Lead, then put into slot 1, so the send
        // must save it first.
        QTest::newRow("edited preset chosen in a slot")
            << QStringList{"Lead"} << "Bass" << "Save and Send Setlist" << true;
        // Here Bass is edited while in slot 1, then its slot is emptied, so the edit stays unsaved
        // and the label plain.
        QTest::newRow("edited preset's slot emptied")
            << QStringList{"Lead", "Bass"} << "[EMPTY]" << "Send Setlist to Vantelo" << false;
    }

    void sendFollowsASetlistChangedAfterTheEdit()
    {
        QFETCH(QStringList, setlist);
        QFETCH(QString, slotText);
        QFETCH(QString, label);
        QFETCH(bool, savedBeforeTheSend);
        EditorUnderTest::writeSetlist(setlist);
        startConnected();
        form<QComboBox>("presetmenu")->setCurrentIndex(1);
        auto *displayName = form<QComboBox>("preset_displayname_2");
        displayName->setCurrentIndex(displayName->findText("Z"));
        // jsonMasterMapCopy holds the unsaved edits and jsonMasterMap the saved store. The edited
        // Bass is captured before the slot change, for comparison after the send.
        const QVariantMap edited = window->presetInterface->jsonMasterMapCopy.value("Preset_001").toMap();

        // setlistmenu1 is the second slot; the slot menus live on the setlist tab, not under the
        // central widget that form searches.
        auto *slot = window->setlistTab->findChild<QComboBox *>("setlistmenu1");
        slot->setCurrentIndex(slot->findText(slotText));

        auto *send = form<QToolButton>("update");
        QCOMPARE(send->text(), label);
        send->click();

        const QVariantMap saved = window->presetInterface->jsonMasterMap;
        // In the emptied-slot row the stored Bass keeps its old display name, so it differs from
        // the edited copy.
        QCOMPARE(saved.value("Preset_001").toMap() == edited, savedBeforeTheSend);
        // Lead in slot 0 is always sent first. The edited Bass follows only when slot 1 names it,
        // and in that row the send has just saved it, so the edited copy matches what went out.
        QList<QVariantMap> sent{saved.value("Preset_000").toMap()};
        if (slotText != "[EMPTY]") {
            sent << edited;
        }
        QCOMPARE(editor->device->presetRecords.join(), EditorUnderTest::recordsOf(sent));
        // The SAVE mark clears only when the send saved the edit.
        QCOMPARE(form<QToolButton>("save")->styleSheet().isEmpty(), savedBeforeTheSend);
    }

    // A stored number outside a field's range is kept as the field shows it once the store is read;
    // Return alone stores nothing and leaves the preset saved, while a typed number is stored as ever.
    void returnStoresOnlyWhatWasTyped_data()
    {
        // editor names the widget holding the field, field the spin box's object name, and key the
        // store key it reads and writes.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        // recalled is the out-of-range or over-precise value put in the store, typed is what is
        // keyed in before Return (empty for nothing), and stored is the value expected in the
        // working copy afterwards.
        QTest::addColumn<double>("recalled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("bend range 20") << "midiTab" << "voice_a_bend_range" << "voice_a_bend_range" << 20.0 << ""
                                       << 12.0;
        QTest::newRow("modline offset 5000") << "modline2" << "offset" << "modline2_offset" << 5000.0 << "" << 127.0;
        QTest::newRow("note 300") << "key01" << "note1" << "key01_note1" << 300.0 << "" << 127.0;
        QTest::newRow("bend range 20, 5 typed") << "midiTab" << "voice_a_bend_range" << "voice_a_bend_range" << 20.0
                                                << "5" << 5.0;
        QTest::newRow("modline gain 5000") << "modline2" << "gain" << "modline2_gain" << 5000.0 << "" << 999.99;
        // The gain field shows two decimals, so 1.234 from the store is kept as the 1.23 the field
        // displays.
        QTest::newRow("modline gain finer than the field shows")
            << "modline2" << "gain" << "modline2_gain" << 1.234 << "" << 1.23;
        QTest::newRow("modline gain, 1.5 typed") << "modline2" << "gain" << "modline2_gain" << 5000.0 << "1.5" << 1.5;
    }

    void returnStoresOnlyWhatWasTyped()
    {
        QFETCH(QString, editor);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(double, recalled);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QVariantMap preset = EditorUnderTest::preset("Lead");
        preset.insert(key, recalled);
        EditorUnderTest::writeStore({preset});
        // this->editor is needed because the fetched QString editor shadows the member. start
        // brings up the window without connecting the device.
        window = this->editor->start();
        auto *spinBox = window->findChild<QWidget *>(editor)->findChild<QAbstractSpinBox *>(field);
        QVERIFY(spinBox);
        if (!typed.isEmpty()) {
            // Selecting everything first makes the typed digits replace the shown value instead of
            // being added to it.
            spinBox->selectAll();
            QTest::keyClicks(spinBox, typed);
        }

        QTest::keyClick(spinBox, Qt::Key_Return);

        // Only one preset is in the store, so Preset_000 in the working copy is the one the field
        // edits.
        QCOMPARE(window->presetInterface->jsonMasterMapCopy.value("Preset_000").toMap().value(key).toDouble(), stored);
        // SAVE stays unmarked exactly when nothing was typed, so Return alone does not count as an
        // edit.
        QCOMPARE(form<QToolButton>("save")->styleSheet().isEmpty(), typed.isEmpty());
    }

    // Without the device the label, the send button and the Hardware menu's firmware command all
    // show the disconnected state. Plugging in turns them on and unplugging turns them off again.
    void connectionIsShownAndFollowsTheDevice()
    {
        window = editor->start();
        auto *label = form<QLabel>("connected");
        auto *send = form<QToolButton>("update");
        QCOMPARE(label->text(), QString("IS NOT CONNECTED"));
        QVERIFY(!send->isEnabled());
        QVERIFY(!window->firmwareAction->isEnabled());

        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        QCOMPARE(label->text(), QString("IS CONNECTED"));
        QVERIFY(label->styleSheet().contains("rgba(0, 174, 237, 175)"));
        QVERIFY(window->firmwareAction->isEnabled());
        // QTRY_COMPARE keeps processing events until the text matches or the default timeout runs
        // out, giving the firmware query time to be answered. The simulated device reports 28
        // unless a test sets another firmware.
        QTRY_COMPARE(window->aboutDialog->findChild<QLabel *>("found")->text(), QString("28"));

        editor->device->unplug();
        // The unplug is noticed asynchronously, so the label is polled rather than read at once.
        QTRY_COMPARE(label->text(), QString("IS NOT CONNECTED"));
        QVERIFY(label->styleSheet().contains("rgba(207, 0, 18, 175)"));
        QVERIFY(!send->isEnabled());
        QVERIFY(!window->firmwareAction->isEnabled());
        QCOMPARE(window->aboutDialog->findChild<QLabel *>("found")->text(), QString("Not Connected"));
    }

    // While disconnected, the dirty signals leave the tab titles alone. Once connected, each
    // signal stars only its own tab: index 2 is Setlist and index 3 is Settings. A send clears
    // both stars.
    void dirtyMarksAppearOnlyWhileConnectedAndGoWithASend()
    {
        window = editor->start();
        Q_EMIT window->setlistTab->signalSetlistDirty();
        Q_EMIT window->settingsTab->signalSettingsDirty();
        QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
        QCOMPARE(window->tabArea->tabText(3), QString("Settings"));

        editor->device->plugIn();
        QVERIFY(editor->waitUntilConnected());
        Q_EMIT window->setlistTab->signalSetlistDirty();
        QCOMPARE(window->tabArea->tabText(2), QString("*Setlist"));
        QCOMPARE(window->tabArea->tabText(3), QString("Settings"));
        Q_EMIT window->settingsTab->signalSettingsDirty();
        QCOMPARE(window->tabArea->tabText(3), QString("*Settings"));

        form<QToolButton>("update")->click();
        QCOMPARE(window->tabArea->tabText(2), QString("Setlist"));
        QCOMPARE(window->tabArea->tabText(3), QString("Settings"));
    }

    // On every tab the window is 145 pixels taller than the tab area, plus the menu bar: 690 -
    // 545, 365 - 220, 541 - 396, 649 - 504 and 670 - 525 all give 145. The five-row preset adds
    // three modline rows over the two-row one, and 504 - 396 = 108 gives 36 pixels a row.
    void windowSizeFollowsTheTab()
    {
        QVariantMap fiveRows = EditorUnderTest::preset("Five rows");
        // Filling modline 5's destination and source is what makes this preset show five modline
        // rows.
        fiveRows.insert("modline5_destination", "CC");
        fiveRows.insert("modline5_source_a", "Pressure");
        EditorUnderTest::writeStore({EditorUnderTest::preset("Two rows"), fiveRows});
        window = editor->start();
        const int bar = window->menuBarHeight;
        QTabWidget *tabs = window->tabArea;

        tabs->setCurrentIndex(2);
        QCOMPARE(window->size(), QSize(775, 690 + bar));
        QCOMPARE(tabs->height(), 545);
        tabs->setCurrentIndex(3);
        QCOMPARE(window->size(), QSize(775, 365 + bar));
        QCOMPARE(tabs->height(), 220);
        // The panels are placed when the tab height changes, so their positions here follow the
        // 365-pixel Settings height.
        QCOMPARE(window->saveAsDialog->pos(), QPoint(297, 114 + bar));
        QCOMPARE(window->deleteDialog->pos(), QPoint(214, 138 + bar));
        QCOMPARE(window->aboutDialog->pos(), QPoint(256, 105 + bar));

        tabs->setCurrentIndex(1);
        QCOMPARE(window->size(), QSize(775, 541 + bar));
        QCOMPARE(tabs->height(), 396);
        QCOMPARE(window->midiTabPage->height(), 396);
        form<QComboBox>("presetmenu")->setCurrentIndex(1);
        QCOMPARE(window->size(), QSize(775, 649 + bar));
        QCOMPARE(tabs->height(), 504);

        form<QComboBox>("presetmenu")->setCurrentIndex(0);
        QCOMPARE(window->size(), QSize(775, 541 + bar));
        tabs->setCurrentIndex(0);
        QCOMPARE(window->size(), QSize(775, 670 + bar));
        QCOMPARE(tabs->height(), 525);
        // Panels centre on the MIDI tab's height as last set, not on the height just given.
        QCOMPARE(window->saveAsDialog->pos(), QPoint(312, 209 + bar));
    }

    // One added modline row grows the MIDI tab by 36 pixels, 541 to 577, the same step as in the
    // preset-driven resize. The save-as panel keeps the position it had before the click.
    void modlineButtonsResizeWithoutMovingThePanels()
    {
        window = editor->start();
        const int bar = window->menuBarHeight;
        window->tabArea->setCurrentIndex(1);
        const QPoint panel = window->saveAsDialog->pos();
        auto *add = window->midiTab->findChild<QToolButton *>("addmodline");
        QVERIFY(add);
        add->click();
        QCOMPARE(window->size(), QSize(775, 577 + bar));
        QCOMPARE(window->saveAsDialog->pos(), panel);
    }

    void firmwarePanelOpensForAnOutOfDateDeviceAndTheUpdateCompletes()
    {
        // QFile::copy does not overwrite an existing file, so this only works while the fresh
        // bundle has no firmware file yet.
        QVERIFY(QFile::copy(shippedFirmware, TestBundle::firmwarePath()));
        editor->device->firmware = VanteloFirmware::named("26");
        editor->device->firmwareAfterUpdate = VanteloFirmware::current();
        // Longer than the port poll, so the editor sees the device go and come back.
        editor->device->reconnectDelayMs = 1500;
        startConnected();
        // The panel's headline label, read both for the out-of-date text here and for the reload
        // text in the menu test.
        auto *headline = window->fwoodDialog->findChild<QLabel *>("oodLabel");
        // The panel opens once the startup query reports 26 against the expected 28, so it is
        // waited for rather than checked at once.
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QVERIFY(window->overlay->isVisible());
        QCOMPARE(headline->text(), QString("Your firmware is out of date."));
        QCOMPARE(window->fwoodDialog->findChild<QLabel *>("found")->text(), QString("26"));
        QCOMPARE(window->fwoodDialog->findChild<QLabel *>("expected")->text(), QString("28"));

        // The spy is made before the click so that a load emitted during the update is not missed.
        QSignalSpy loaded(editor->device.get(), &SimulatedVantelo::firmwareLoaded);
        window->fwoodDialog->findChild<QPushButton *>("update")->click();
        QVERIFY(!window->fwoodDialog->isVisible());
        QVERIFY(window->fwProgressDialog->isVisible());
        QCOMPARE(editor->device->firmwareLoads, 0); // sent two seconds later
        // A four-second wait leaves room for the two-second delay before the image is sent.
        QVERIFY(loaded.wait(4000));

        // The eight-second limit covers the 1.5-second reconnect, the port poll that notices it,
        // and the query that confirms the new firmware.
        QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 8000);
        QVERIFY(!window->fwProgressDialog->isVisible());
        window->fwUpdateCompleteDialog->findChild<QPushButton *>("ok")->click();
        QVERIFY(!window->fwUpdateCompleteDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
    }

    // The device reports the expected firmware here, so the menu opens the same panel with a
    // reload headline instead of the out-of-date one. Cancel hides the panel and overlay and sets
    // the manager's cancelled flag.
    void hardwareMenuOpensTheFirmwarePanelToReload()
    {
        startConnected();
        window->firmwareAction->trigger();
        QVERIFY(window->fwoodDialog->isVisible());
        QCOMPARE(window->fwoodDialog->findChild<QLabel *>("oodLabel")->text(), QString("Load the latest firmware."));
        window->fwoodDialog->findChild<QPushButton *>("cancel")->click();
        QVERIFY(!window->fwoodDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        QVERIFY(window->sysexManager->updateCancelled);
    }

    // Without a usable firmware file the progress panel gives way to the notice naming the file,
    // nothing but the query reaches the device, and the link stops asking as after a cancel.
    // A picture is saved for a look.
    void updateWithoutItsFirmwareFileShowsTheNotice_data()
    {
        // Each row puts a different unusable thing at the firmware path before the window starts.
        QTest::addColumn<FirmwareFile>("file");
        QTest::newRow("missing") << FirmwareFile::Missing;
        QTest::newRow("empty") << FirmwareFile::Empty;
        QTest::newRow("folder in its place") << FirmwareFile::FolderInItsPlace;
        QTest::newRow("not readable") << FirmwareFile::NotReadable;
    }

    void updateWithoutItsFirmwareFileShowsTheNotice()
    {
        QFETCH(FirmwareFile, file);
        placeFirmwareFile(file);
        editor->device->firmware = VanteloFirmware::named("26");
        startConnected();
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        // Only the update reads as the unprivileged user: the window's own files stay writable.
        std::optional<UnprivilegedFileAccess> access;
        if (file == FirmwareFile::NotReadable) {
            access.emplace();
            if (!access->active()) {
                QSKIP("file permissions cannot be made to count for this test process");
            }
            // This confirms the file is really there, so the notice comes from it being unreadable
            // and not from it being absent.
            QVERIFY(QFileInfo::exists(TestBundle::firmwarePath()));
        }
        // The count of messages already sent lets the loop below check only what follows the
        // update click.
        const int sentBefore = editor->midi->sentMessages(SimulatedVantelo::portName).size();

        EditorUnderTest::button(window->fwoodDialog, "update")->click();
        QVERIFY(window->fwProgressDialog->isVisible());
        QWidget *notice = window->fileNoticeDialog;
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 4000);
        // Ordinary access is restored as soon as the notice shows, before the checks, the
        // screenshot and the OK click.
        access.reset();

        QVERIFY(!window->fwProgressDialog->isVisible());
        QVERIFY(window->overlay->isVisible());
        const QObjectList stack = window->children();
        // For sibling widgets, a later place in children() means a higher place in the stacking
        // order, so the notice is drawn above the overlay that dims the window.
        QVERIFY(stack.indexOf(notice) > stack.indexOf(window->overlay));
        // The path label carries zero-width spaces; they are stripped so only the path's own
        // characters are compared.
        QCOMPARE(notice->findChild<QLabel *>("path")->text().remove(QChar(0x200B)), TestBundle::firmwarePath());
        QCOMPARE(notice->findChild<QLabel *>("problem")->text(),
                 QString("The firmware file is missing or cannot be read. Nothing was sent to the Vantelo."));
        auto *ok = EditorUnderTest::button(notice, "ok");
        // Focus reaches the OK button through the event loop, so it is polled for.
        QTRY_VERIFY(ok->hasFocus());
        window->grab().save(QCoreApplication::applicationDirPath() + "/firmwareFileNotice.png");

        const QByteArray query(reinterpret_cast<const char *>(fw_query_syx), fw_query_syx_length);
        // Every message sent after the click must be the firmware query; no image or other message
        // may follow it.
        for (const QByteArray &message : editor->midi->sentMessages(SimulatedVantelo::portName).mid(sentBefore)) {
            QCOMPARE(message, query);
        }
        QCOMPARE(editor->device->firmwareLoads, 0);
        QCOMPARE(editor->device->rejected, QStringList());
        // No update took place or is pending, the attempt counts as cancelled, and the query timer
        // is stopped, so the manager no longer asks the device.
        QVERIFY(!window->sysexManager->fwUpdated);
        QVERIFY(!window->sysexManager->updateRequested);
        QVERIFY(window->sysexManager->updateCancelled);
        QVERIFY(!window->sysexManager->queryTimer->isActive());

        ok->click();
        QVERIFY(!notice->isVisible());
        QVERIFY(!window->overlay->isVisible());
        // The firmware command is enabled again, so a new attempt can start from the Hardware
        // menu.
        QVERIFY(window->firmwareAction->isEnabled());
    }

    // Each attempt without the file is answered with its notice; once the file is back, the
    // Hardware menu's update loads it.
    void firmwareUpdateGoesThroughOnceItsFileIsBack()
    {
        // No firmware file is staged at first, so the first two attempts must each end in the
        // notice.
        editor->device->firmware = VanteloFirmware::named("26");
        // Longer than the port poll, so the editor sees the device go and come back.
        editor->device->reconnectDelayMs = 1500;
        startConnected();
        QTRY_VERIFY(window->fwoodDialog->isVisible());
        QWidget *notice = window->fileNoticeDialog;
        // A failing QVERIFY inside a lambda returns only from the lambda; the failure is recorded
        // and the test body continues.
        const auto attemptUpdate = [this] {
            EditorUnderTest::button(window->fwoodDialog, "update")->click();
            QVERIFY(window->fwProgressDialog->isVisible());
        };
        const auto reopenFromTheMenu = [this] {
            QVERIFY(window->firmwareAction->isEnabled());
            window->firmwareAction->trigger();
            QVERIFY(window->fwoodDialog->isVisible());
        };

        attemptUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 4000);
        EditorUnderTest::button(notice, "ok")->click();
        reopenFromTheMenu();
        attemptUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 4000);
        EditorUnderTest::button(notice, "ok")->click();
        QCOMPARE(editor->device->firmwareLoads, 0);

        // The file is staged only now, so the third attempt is the first that can load, and
        // exactly one load is expected.
        EditorUnderTest::stageFirmwareFile();
        reopenFromTheMenu();
        QSignalSpy loaded(editor->device.get(), &SimulatedVantelo::firmwareLoaded);
        attemptUpdate();
        QVERIFY(loaded.wait(4000));
        QTRY_VERIFY_WITH_TIMEOUT(window->fwUpdateCompleteDialog->isVisible(), 8000);
        QVERIFY(!window->fwProgressDialog->isVisible());
        QVERIFY(!notice->isVisible());
        QCOMPARE(editor->device->firmwareLoads, 1);
    }

    void menusHoldTheirCommands()
    {
        window = editor->start();
        QStringList names;
        // Each top-level action of the menu bar carries its menu, and the menus' object names must
        // appear in this order.
        for (QAction *action : window->mainMenuBar->actions()) {
            names << action->menu()->objectName();
        }
        QCOMPARE(names, (QStringList{"FileMenu", "EditMenu", "HardwareMenu", "HelpMenu"}));
        // Both paste commands stay disabled until a preset has been copied.
        QVERIFY(window->pasteAction && !window->pasteAction->isEnabled());
        QVERIFY(!window->pasteToNewAction->isEnabled());
        QCOMPARE(window->copyPresetAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        QCOMPARE(window->pasteAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        for (const char *text : {"Export Preset", "Import Preset", "Import All Presets from V1.0", "Clear Preset",
                                    "Copy Preset", "Paste Preset", "Paste Preset to New", "Clear Setlist",
                                    "Auto Populate Setlist", "Update/Reload Firmware...", "About Vantelo Editor",
                                    "Documentation...", "Hide Tool Tips"}) {
            // The action text is passed as the failure message, so a missing command names itself.
            QVERIFY2(editor->findMenuAction(QString::fromLatin1(text)), text);
        }
    }

    void copyEnablesPasteForGood()
    {
        window = editor->start();
        // The shortcut only fires in the active window, so the test waits for activation before
        // sending the key.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Ctrl+Shift+C goes to the window as a key press, so the copy runs through the shortcut
        // and not through the action directly.
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!window->copyPasteHandler->copiedPresetMap.isEmpty());
        QVERIFY(window->pasteAction->isEnabled());
        QVERIFY(window->pasteToNewAction->isEnabled());
    }

    void aboutPanelOpensAndClosesWithTheOverlay()
    {
        window = editor->start();
        // The About panel shows over the overlay, with the expected firmware version, and its OK
        // button hides both.
        editor->menuAction("About Vantelo Editor")->trigger();
        QVERIFY(window->aboutDialog->isVisible());
        QVERIFY(window->overlay->isVisible());
        QCOMPARE(window->aboutDialog->findChild<QLabel *>("expected")->text(), QString("28"));
        window->aboutDialog->findChild<QPushButton *>("ok")->click();
        QVERIFY(!window->aboutDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
    }

    void documentationOpensTheManual_data()
    {
        // When browser is true an https handler takes the URL; when false no handler is installed
        // and the guard leaves no program able to open it.
        QTest::addColumn<bool>("browser");
        QTest::newRow("a browser opens it") << true;
        QTest::newRow("no browser: a notice gives its address") << false;
    }

    void documentationOpensTheManual()
    {
        QFETCH(bool, browser);
        UrlCatcher catcher;
        if (browser) {
            // The handler keeps a pointer to the local catcher, so it is removed further down
            // before catcher goes out of scope.
            QDesktopServices::setUrlHandler("https", &catcher, "open");
        }
        window = editor->start();
        QVERIFY(QTest::qWaitForWindowActive(window));
        {
            // The braces keep the changed environment to the trigger alone; the guard's destructor
            // restores it before the checks.
            const NoBrowserCanStart noBrowser;
            editor->menuAction("Documentation...")->trigger();
        }
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.opened.size(), browser ? 1 : 0);
        if (browser) {
            QVERIFY(catcher.opened.first().path().endsWith(".pdf"));
            // Queued events are processed first, so a notice posted after the handler ran would be
            // visible to the check below.
            QCoreApplication::processEvents();
            QVERIFY(!window->fileNoticeDialog->isVisible());
            return;
        }
        QWidget *notice = window->fileNoticeDialog;
        QTRY_VERIFY(notice->isVisible());
        QVERIFY(window->overlay->isVisible());
        QCOMPARE(notice->findChild<QLabel *>("heading")->text(), QString("The user manual could not be opened."));
        // The address is read back from the label, with its zero-width spaces removed, and parsed
        // as a URL.
        const QUrl shown(notice->findChild<QLabel *>("path")->text().remove(QChar(0x200B)));
        QCOMPARE(shown.scheme(), QString("https"));
        QVERIFY(shown.path().endsWith(".pdf"));
        QCOMPARE(notice->findChild<QLabel *>("problem")->text(),
            QString("No web browser could open it. The manual is at the address above."));
        window->grab().save(QCoreApplication::applicationDirPath() + "/manualAddressNotice.png");
        EditorUnderTest::button(notice, "ok")->click();
        QVERIFY(!notice->isVisible());
        QVERIFY(!window->overlay->isVisible());
    }

    void toolTipSwitchPersistsAndSwallowsToolTips()
    {
        window = editor->start();
        // With no stored choice, the first start writes true for the tool-tip setting.
        QCOMPARE(QSettings().value("toolTipsEnabled"), QVariant(true));
        // A tool-tip event handed straight to the filter; the filter's return value says whether
        // it swallows the event (true) or lets it through (false).
        QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QVERIFY(!window->toolTipFilter.eventFilter(window->tabArea, &tip));

        window->toolTipsAction->trigger();
        QCOMPARE(window->toolTipsAction->text(), QString("Show Tool Tips"));
        QCOMPARE(QSettings().value("toolTipsEnabled").toBool(), false);
        QVERIFY(window->toolTipFilter.eventFilter(window->tabArea, &tip));

        // Quitting and starting again checks that the switch is read back from QSettings and not
        // just kept in memory.
        editor->quit();
        window = editor->start();
        QCOMPARE(window->toolTipsAction->text(), QString("Show Tool Tips"));
        QVERIFY(!window->toolTipFilter.enabled);
        window->toolTipsAction->trigger();
        QCOMPARE(window->toolTipsAction->text(), QString("Hide Tool Tips"));
        QVERIFY(window->toolTipFilter.enabled);
    }

    void saveAsPanelNamesANewPreset_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        // A clash with an existing name gives "Lead copy1".
        QTest::newRow("taken name") << "Lead" << "Lead copy1";
        // A preset named as an empty slot would show as one in the setlist and not be sent.
        QTest::newRow("empty slot word") << "[EMPTY]" << "empty";
        // Blanks around the name are dropped before the clash check, so "  Lead " clashes with
        // Lead just as "Lead" does.
        QTest::newRow("taken name with blanks around it") << "  Lead " << "Lead copy1";
    }

    // SAVE in the panel is enabled only while the name holds more than blanks. A successful save
    // closes the panel and overlay and shows the new preset, the fourth one at index 3.
    void saveAsPanelNamesANewPreset()
    {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        window = editor->start();
        form<QToolButton>("saveas")->click();
        QVERIFY(window->saveAsDialog->isVisible());
        auto *name = window->saveAsDialog->findChild<QLineEdit *>("name");
        auto *save = window->saveAsDialog->findChild<QPushButton *>("save");
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(name, "Lead");
        QVERIFY(save->isEnabled());
        name->clear();
        QVERIFY(!save->isEnabled());
        // Blanks alone name nothing.
        QTest::keyClicks(name, "   ");
        QVERIFY(!save->isEnabled());
        name->clear();
        QTest::keyClicks(name, typed);
        save->click();
        QVERIFY(!window->saveAsDialog->isVisible());
        QVERIFY(!window->overlay->isVisible());
        QCOMPARE(form<QComboBox>("presetmenu")->currentText(), named);
        QCOMPARE(window->presetInterface->currentPresetIndex, 3);
    }

    // Deleting Bass, index 1, leaves two presets with Lead shown. The Bass slot becomes [EMPTY]
    // while Lead stays in slot 1, so the other slots keep their places.
    void deletePanelClearsTheDeletedPresetFromTheSetlist()
    {
        EditorUnderTest::writeSetlist({"Bass", "Lead"});
        window = editor->start();
        form<QComboBox>("presetmenu")->setCurrentIndex(1);
        form<QToolButton>("deletepreset")->click();
        QVERIFY(window->deleteDialog->isVisible());
        // delete_2 is the object name of the confirm button in the delete panel.
        window->deleteDialog->findChild<QPushButton *>("delete_2")->click();
        QVERIFY(!window->deleteDialog->isVisible());
        QCOMPARE(form<QComboBox>("presetmenu")->count(), 2);
        QCOMPARE(form<QComboBox>("presetmenu")->currentIndex(), 0);
        auto *slot0 = window->setlistTab->findChild<QComboBox *>("setlistmenu0");
        auto *slot1 = window->setlistTab->findChild<QComboBox *>("setlistmenu1");
        QCOMPARE(slot0->currentText(), QString("[EMPTY]"));
        QCOMPARE(slot1->currentText(), QString("Lead"));
    }

    // Pasting a preset over one the setlist names is an edit of that preset: it keeps its name, so
    // "Save and Send Setlist" sends every slot, the replaced one with the copied values.
    void pastedPresetKeepsItsNameInTheMenusAndTheSend()
    {
        // The store keys follow this order, so Lead, Major Chords and Gig Chords are Preset_000 to
        // Preset_002.
        EditorUnderTest::writeStore({EditorUnderTest::preset("Lead", 60), EditorUnderTest::preset("Major Chords", 48),
                                     EditorUnderTest::preset("Gig Chords", 50)});
        EditorUnderTest::writeSetlist({"Gig Chords", "Lead", "Major Chords"});
        startConnected();
        auto *presetMenu = form<QComboBox>("presetmenu");
        // Gig Chords, index 2, is copied and then pasted over Major Chords at index 1.
        presetMenu->setCurrentIndex(2);
        window->copyPresetAction->trigger();
        presetMenu->setCurrentIndex(1);
        window->pasteAction->trigger();
        auto *send = form<QToolButton>("update");
        QCOMPARE(send->text(), QString("Save and Send Setlist"));

        send->click();

        const QStringList names{"Lead", "Major Chords", "Gig Chords"};
        QCOMPARE(menuItems(presetMenu), names);
        QCOMPARE(presetMenu->currentText(), QString("Major Chords"));
        for (QComboBox *slot : window->setlistTab->setlistMenus) {
            QCOMPARE(menuItems(slot), QStringList{"[EMPTY]"} + names);
        }
        QCOMPARE(window->setlistTab->setlistMenus.at(2)->currentText(), QString("Major Chords"));
        const QVariantMap store = window->presetInterface->jsonMasterMap;
        // The pasted preset must equal Gig Chords in every value except preset_name, which stays
        // Major Chords.
        QVariantMap pasted = store.value("Preset_002").toMap();
        pasted.insert("preset_name", "Major Chords");
        QCOMPARE(store.value("Preset_001").toMap(), pasted);
        // Records go out in setlist order: Gig Chords (Preset_002), Lead (Preset_000), then the
        // pasted Major Chords.
        QCOMPARE(editor->device->presetRecords.join(),
                 EditorUnderTest::recordsOf({store.value("Preset_002").toMap(), store.value("Preset_000").toMap(),
                                             pasted}));
        QVERIFY(form<QToolButton>("save")->styleSheet().isEmpty());
    }

    // An import that finds nothing to import says so in the file notice, naming the file, at
    // every try; the store file, the menus and the shown preset stay as they were.
    void failedImportSaysSoAndChangesNothing_data()
    {
        // command is the menu text to trigger, content the bytes put in the chosen file, readable
        // whether the file keeps its read permission, and problem the expected text of the
        // notice's problem line.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("problem");
        const QString single = "Import Preset";
        const QString collection = "Import All Presets from V1.0";
        const QString notAPresetFile = "This file is not a preset file: it holds no JSON object.";
        const QString unreadable = "This file cannot be read: Permission denied.";
        const QString notJson = "This file is not a preset file: it is not JSON.";
        const QByteArray presetFile = QJsonDocument::fromVariant(EditorUnderTest::preset("Imported")).toJson();
        QTest::newRow("preset, not JSON") << single << QByteArray("Lead preset, notes 60 64 67") << true << notJson;
        // Half of a preset file's bytes cut it off mid-document.
        QTest::newRow("preset, cut short") << single << presetFile.left(presetFile.size() / 2) << true
                                           << "This file is damaged: it is not complete JSON (unterminated string).";
        QTest::newRow("preset, settings file")
            << single << QByteArray(R"({"Global": {"globalSensitivity": 1, "midiVolume": 1}})") << true
            << "This file holds no preset: it has none of a preset's values.";
        QTest::newRow("preset, JSON array") << single << QByteArray(R"([{"preset_name": "Lead"}])") << true
                                            << notAPresetFile;
        QTest::newRow("preset, empty file") << single << QByteArray() << true
                                            << "This file is empty: it holds no preset.";
        QTest::newRow("preset, unreadable")
            << single << QJsonDocument::fromVariant(EditorUnderTest::preset("Imported")).toJson() << false
            << unreadable;
        QTest::newRow("V1.0, not JSON") << collection << QByteArray("Lead, Pad, Solo") << true << notJson;
        QTest::newRow("V1.0, cut short") << collection
                                         << TestBundle::readFile(fixtures + "/v1_collection_truncated.json") << true
                                         << "This file is damaged: it is not complete JSON (unterminated object).";
        QTest::newRow("V1.0, no V1.0 preset")
            << collection << QByteArray(R"({"Global": {"globalSensitivity": 1, "midiVolume": 1}})") << true
            << "This file holds no preset of Vantelo Editor 1.0.";
        QTest::newRow("V1.0, unreadable") << collection << TestBundle::readFile(fixtures + "/v1_collection.json")
                                          << false << unreadable;
    }

    void failedImportSaysSoAndChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFETCH(QString, problem);
        // QTemporaryDir removes the folder and file when the test ends, whatever the outcome.
        QTemporaryDir folder;
        const QString path = folder.filePath("Chosen.json");
        // Written while only its owner may enter the folder; then every user may enter it (and
        // nobody else may write in it), so that only the file's own permissions keep it from
        // being read.
        TestBundle::writeFile(path, content);
        if (!readable) {
            // WriteOwner alone leaves no read permission for anyone.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        // The folder is opened to read and enter for group and others, with write for the owner
        // only.
        QVERIFY(QFile::setPermissions(folder.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
        window = editor->start();
        auto *presetMenu = form<QComboBox>("presetmenu");
        presetMenu->setCurrentIndex(2);
        const QStringList presetsBefore = menuItems(presetMenu);
        const QString store = TestBundle::presetsPath("Vantelo.json");
        const QByteArray storeBefore = TestBundle::readFile(store);
        QSignalSpy recalled(window->presetInterface, &PresetInterface::signalRecallPreset);
        // One answer is given for each of the two attempts, and both pick the same file.
        editor->answerFileDialogs({path, path});
        QWidget *notice = window->fileNoticeDialog;
        auto shown = [notice](const char *label) {
            return notice->findChild<QLabel *>(label)->text().remove(QChar(0x200B));
        };

        // Two rounds check that a failed import leaves nothing behind that would change a second
        // try.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            {
                std::optional<UnprivilegedFileAccess> access;
                // emplace() returns the new object, so it is made and checked in one step. When
                // its access cannot take effect, QSKIP ends this row as skipped.
                if (!readable && !access.emplace().active()) {
                    QSKIP("file permissions cannot be made to count for this test process");
                }
                // The restricted access lasts only through the trigger and ends with the inner
                // braces.
                editor->menuAction(command)->trigger();
            }
            QTRY_VERIFY(notice->isVisible());
            QVERIFY(window->overlay->isVisible());
            QVERIFY(!window->importOldFoundDialog->isVisible());
            QCOMPARE(shown("heading"), QString("Nothing was imported from this file."));
            QCOMPARE(shown("path"), path);
            QCOMPARE(shown("problem"), problem);
            EditorUnderTest::button(notice, "ok")->click();
            QVERIFY(!notice->isVisible());
            QVERIFY(!window->overlay->isVisible());
        }

        // The store file is compared byte for byte, so even a rewrite with the same content would
        // fail.
        QCOMPARE(TestBundle::readFile(store), storeBefore);
        QCOMPARE(menuItems(presetMenu), presetsBefore);
        for (QComboBox *slot : window->setlistTab->setlistMenus) {
            QCOMPARE(menuItems(slot), QStringList{"[EMPTY]"} + presetsBefore);
        }
        QCOMPARE(presetMenu->currentIndex(), 2);
        QCOMPARE(window->presetInterface->currentPresetIndex, 2);
        // No recall signal means the shown preset was never reloaded.
        QCOMPARE(recalled.size(), 0);
    }

    // With no preset the window shows the default preset unmarked: turning its voice B off to
    // agree with modline 1 is no edit. An edit marks SAVE, SAVE opens the save-as panel and REVERT
    // brings the default preset back; the store file stays as it is.
    void emptyStoreSaveAndRevertActOnTheShownPreset_data()
    {
        // The empty store is reached either by starting with none or by deleting the only preset.
        QTest::addColumn<bool>("deleteTheLastPreset");
        QTest::newRow("started with an empty store") << false;
        QTest::newRow("after deleting the last preset") << true;
    }

    void emptyStoreSaveAndRevertActOnTheShownPreset()
    {
        QFETCH(bool, deleteTheLastPreset);
        EditorUnderTest::writeStore(deleteTheLastPreset ? QList<QVariantMap>{EditorUnderTest::preset("Only", 40)}
                                                        : QList<QVariantMap>{});
        // A slot that names no preset, as one whose preset was renamed keeps it: it holds no preset.
        EditorUnderTest::writeSetlist({""});
        window = editor->start();
        if (deleteTheLastPreset) {
            form<QToolButton>("deletepreset")->click();
            // Deleting Only, the single preset, leaves the menu empty just as an empty store
            // would.
            EditorUnderTest::button(window->deleteDialog, "delete_2")->click();
        }
        QCOMPARE(form<QComboBox>("presetmenu")->count(), 0);
        const QString storeFile = TestBundle::presetsPath("Vantelo.json");
        // The bytes of the store file at this point are the reference the store must still match
        // after SAVE, cancel and REVERT.
        const QByteArray emptyStore = TestBundle::readFile(storeFile);
        auto *save = form<QToolButton>("save");
        auto *voiceBChannel = editor->find<QSpinBox>("voice_b_channel");
        // Voice B's channel reads 0 at start with SAVE unmarked, so this value is part of the
        // default preset and not an edit.
        QCOMPARE(voiceBChannel->value(), 0);
        QVERIFY(save->styleSheet().isEmpty());

        auto *displayName = form<QComboBox>("preset_displayname_2");
        displayName->setCurrentIndex(displayName->findText("Z"));
        QVERIFY(save->styleSheet().contains("background:red"));
        QCOMPARE(form<QToolButton>("update")->text(), QString("Send Setlist to Vantelo"));

        // With no preset to save into, SAVE opens the save-as panel. Cancelling it leaves the edit
        // and the mark in place.
        save->click();
        QVERIFY(window->saveAsDialog->isVisible());
        QVERIFY(window->overlay->isVisible());
        EditorUnderTest::button(window->saveAsDialog, "cancel")->click();
        QVERIFY(!window->saveAsDialog->isVisible());
        QVERIFY(save->styleSheet().contains("background:red"));

        // REVERT brings back the default display name F and clears the mark. The saved store stays
        // empty, and the file keeps its bytes.
        form<QToolButton>("revert")->click();
        QCOMPARE(displayName->currentText(), QString("F"));
        QCOMPARE(voiceBChannel->value(), 0);
        QVERIFY(save->styleSheet().isEmpty());
        QCOMPARE(window->presetInterface->jsonMasterMap, QVariantMap());
        QCOMPARE(TestBundle::readFile(storeFile), emptyStore);
    }

    // With no preset, Copy takes the shown preset with its edits: Paste brings them back over
    // later edits and Paste to New adds it as a saved preset.
    void emptyStoreCopyThenPasteAndPasteToNew()
    {
        EditorUnderTest::writeStore({});
        window = editor->start();
        auto *displayName = form<QComboBox>("preset_displayname_2");
        displayName->setCurrentIndex(displayName->findText("Z"));
        window->copyPresetAction->trigger();
        QVERIFY(window->pasteAction->isEnabled());
        // The later edit to Y is what the paste must undo.
        displayName->setCurrentIndex(displayName->findText("Y"));

        window->pasteAction->trigger();
        QCOMPARE(displayName->currentText(), QString("Z"));
        QVERIFY(form<QToolButton>("save")->styleSheet().contains("background:red"));

        // Paste to New saves the copy under the name DefaultPreset with its Z, and the store file
        // then holds exactly that one preset as Preset_000.
        window->pasteToNewAction->trigger();
        QCOMPARE(menuItems(form<QComboBox>("presetmenu")), QStringList{"DefaultPreset"});
        QVariantMap added = EditorUnderTest::preset("DefaultPreset");
        added.insert("preset_displayname_2", "Z");
        const QByteArray storeFile = TestBundle::readFile(TestBundle::presetsPath("Vantelo.json"));
        QCOMPARE(QJsonDocument::fromJson(storeFile).toVariant().toMap(), (QVariantMap{{"Preset_000", added}}));
        QCOMPARE(displayName->currentText(), QString("Z"));
        QVERIFY(form<QToolButton>("save")->styleSheet().isEmpty());
    }

    void presetMenuRequestsAreClampedToThePresetsThatExist()
    {
        window = editor->start();
        auto *presetMenu = form<QComboBox>("presetmenu");
        // A request for index 7 with three presets lands on index 2, the last one that exists.
        Q_EMIT window->presetInterface->signalPresetMenu(7);
        QCOMPARE(presetMenu->currentIndex(), 2);
        QCOMPARE(window->presetInterface->currentPresetIndex, 2);

        // slotDeletePreset is called three times to empty the store, leaving the menu with no
        // current index (-1).
        for (int i = 0; i < 3; ++i) {
            window->presetInterface->slotDeletePreset();
        }
        QCOMPARE(presetMenu->count(), 0);
        QCOMPARE(presetMenu->currentIndex(), -1);
        // A key built from index -1 would read Preset_00-1; the store must never gain such an
        // entry.
        QVERIFY(!window->presetInterface->jsonMasterMap.contains("Preset_00-1"));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestWindowFlows)
#include "tst_windowflows.moc"
