// The eight dialog forms, each applied to a plain container as the main window does: what the
// window's flows find on each panel by object name, and how the panels draw.
#include "ui_aboutdialogform.h"
#include "ui_deletedialogform.h"
#include "ui_fwooddialog.h"
#include "ui_fwprogressform.h"
#include "ui_fwupdatecompleteform.h"
#include "ui_importoldfounddialog.h"
#include "ui_importoldnotfounddialog.h"
#include "ui_saveasdialogform.h"

#include <QHash>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

using Panel = std::unique_ptr<QWidget>;

// Instantiated once per generated form class. setupUi creates the form's widgets as children of
// the container and gives the container its object name, size and title. The Form object can
// therefore go out of scope on return while the container keeps every widget. The caller owns the
// container.
template <class Form>
QWidget *applyForm()
{
    auto *container = new QWidget;
    Form form;
    form.setupUi(container);
    return container;
}

// The container the window would carry, with the named form applied.
Panel buildPanel(const QString &formName)
{
    // Built on the first call and kept. Each key is the object name the form gives its container,
    // the same names as allForms and the test rows, and each value is applyForm for that form's
    // class.
    static const QHash<QString, QWidget *(*)()> builders = {
        {"saveAsDialogForm", &applyForm<Ui_saveAsDialogForm>},
        {"deleteDialogForm", &applyForm<Ui_deleteDialogForm>},
        {"aboutDialogForm", &applyForm<Ui_aboutDialogForm>},
        {"importOldFoundDialog", &applyForm<Ui_importOldFoundDialog>},
        {"importOldNotFoundDialog", &applyForm<Ui_importOldNotFoundDialog>},
        {"FwoodDialog", &applyForm<Ui_FwoodDialog>},
        {"FwUpdateCompleteForm", &applyForm<Ui_FwUpdateCompleteForm>},
        {"FwProgressForm", &applyForm<Ui_FwProgressForm>},
    };
    // The raw container from the builder goes straight into the Panel. Through Qt's parent
    // ownership, the Panel deletes it and all its widgets at the end of each test.
    return Panel(builders.value(formName)());
}

template <class T>
T *child(QWidget *panel, const QString &objectName)
{
    // findChild searches all descendants, not only direct children, so a widget inside
    // warningSubFrame is found from the panel.
    T *widget = panel->findChild<T *>(objectName);
    if (!widget) {
        qWarning("no %s named %s on %s", T::staticMetaObject.className(), qPrintable(objectName),
                 qPrintable(panel->objectName()));
    }
    // On a miss the warning names the class, the object name and the panel. Null is returned, so
    // the caller's QVERIFY fails with that warning beside it in the log.
    return widget;
}

QImage snapshot(QWidget *panel)
{
    // grab renders the panel and its children without showing them on screen. Converting to RGB32
    // drops alpha, so pixels compare equal to the opaque greys the tests build.
    return panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of a pixel of `widget`, given in the widget's own coordinates.
QColor colourAt(QWidget *panel, QWidget *widget, QPoint point)
{
    // Each call grabs anew, so a colour read after setDown or setEnabled reflects the new state.
    // mapTo walks up through the parents. For example, the progress bar's (0, 11) in
    // FwProgressForm lands at (28, 49) on the panel, because the bar sits at (20, 30) in a
    // sub-frame at (8, 8) in a frame at the origin.
    return snapshot(panel).pixelColor(widget->mapTo(panel, point));
}

QColor dominantColour(const QImage &image)
{
    // Counts how many pixels carry each exact RGB value across the whole image.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // Pixels of an RGB32 image carry full alpha, so the starting value 0 is never a key and its
    // count reads as 0. The first real colour therefore replaces it, and later ones replace the
    // current colour only with a strictly larger count.
    QRgb dominant = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(dominant)) {
            dominant = it.key();
        }
    }
    return QColor(dominant);
}

QColor grey(int level)
{
    // An opaque grey with all three channels at level, the form every expected colour in these
    // tests takes.
    return QColor(level, level, level);
}

// The same eight names as the builder table, for tests that walk every form rather than take data
// rows.
const QStringList allForms = {"saveAsDialogForm",     "deleteDialogForm", "aboutDialogForm",
                              "importOldFoundDialog", "importOldNotFoundDialog", "FwoodDialog",
                              "FwUpdateCompleteForm", "FwProgressForm"};

} // namespace

// Qt Test runs each private slot in turn. A slot ending in _data supplies rows to the slot of the
// same name without the suffix, which reads them with QFETCH and builds a fresh panel for each
// row.
class TestDialogForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected container object name and size for each form; the row name is only a label.
    void panelTakesTheFormsNameAndSize_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("size");
        QTest::newRow("save as") << "saveAsDialogForm" << QSize(150, 123);
        QTest::newRow("delete") << "deleteDialogForm" << QSize(316, 74);
        QTest::newRow("about") << "aboutDialogForm" << QSize(232, 140);
        QTest::newRow("import progress") << "importOldFoundDialog" << QSize(238, 78);
        QTest::newRow("wrong path") << "importOldNotFoundDialog" << QSize(238, 128);
        QTest::newRow("firmware") << "FwoodDialog" << QSize(241, 137);
        QTest::newRow("update complete") << "FwUpdateCompleteForm" << QSize(188, 97);
        QTest::newRow("update progress") << "FwProgressForm" << QSize(238, 78);
    }

    void panelTakesTheFormsNameAndSize()
    {
        QFETCH(QString, form);
        QFETCH(QSize, size);
        Panel panel = buildPanel(form);
        // The object name must equal the key buildPanel used, so the form names its container the
        // way the window's flows look it up.
        QCOMPARE(panel->objectName(), form);
        QCOMPARE(panel->size(), size);
        QCOMPARE(panel->windowTitle(), QString("Form"));
        // Fixed positions only: a layout would move the widgets the flows rely on.
        QVERIFY(!panel->layout());
        // findChildren is recursive, so the nested frames and every widget inside them are
        // checked. The failing widget's name becomes the message.
        for (QWidget *widget : panel->findChildren<QWidget *>()) {
            QVERIFY2(!widget->layout(), qPrintable(widget->objectName()));
        }
        // The panel's own grey is what the overlay frames; nothing of the form paints over most of it.
        QCOMPARE(dominantColour(snapshot(panel.get())), grey(89));
    }

    void formsNameOnlyImagesOfTheCollection()
    {
        // Captures what follows url( with optional spaces and one optional quote, up to the next
        // quote or closing parenthesis. For example, url( ':/ui/a.png' ) yields :/ui/a.png.
        const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^\"')]*)"));
        for (const QString &form : allForms) {
            Panel panel = buildPanel(form);
            QList<QWidget *> widgets = panel->findChildren<QWidget *>();
            // findChildren leaves out the panel itself, whose own stylesheet may also name images,
            // so the panel is put first in the list.
            widgets.prepend(panel.get());
            for (QWidget *widget : qAsConst(widgets)) {
                auto images = url.globalMatch(widget->styleSheet());
                while (images.hasNext()) {
                    const QString path = images.next().captured(1);
                    // Every url in every stylesheet must point under the :/ui/ resource prefix.
                    // The message gives the form and the offending path.
                    QVERIFY2(path.startsWith(QLatin1String(":/ui/")), qPrintable(form + ": " + path));
                }
            }
        }
    }

    void widgetsByObjectName_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<Qt::FocusPolicy>("focus");

        // Adds one row named by form and object name, such as "deleteDialogForm cancel". The
        // parent column is the direct parent's object name, and the geometry is relative to that
        // parent.
        auto row = [](const char *form, const char *name, const char *className, const char *parent, QRect geometry,
                      const QString &text, const QString &toolTip, Qt::FocusPolicy focus) {
            QTest::addRow("%s %s", form, name) << form << name << className << parent << geometry << text << toolTip
                                              << focus;
        };

        row("saveAsDialogForm", "label", "QLabel", "saveAsDialogForm", {20, 10, 113, 28}, "What's my name?", "",
            Qt::NoFocus);
        row("saveAsDialogForm", "save", "QPushButton", "saveAsDialogForm", {82, 82, 46, 22}, "SAVE AS",
            "Saves a shiny, new preset.", Qt::StrongFocus);
        row("saveAsDialogForm", "name", "QLineEdit", "saveAsDialogForm", {20, 46, 113, 22}, "",
            "You shall be called...", Qt::StrongFocus);
        row("saveAsDialogForm", "cancel", "QPushButton", "saveAsDialogForm", {25, 82, 46, 22}, "CANCEL",
            "I've changed my mind. <br>I don't want a new preset. Not yet...", Qt::StrongFocus);

        row("deleteDialogForm", "label_2", "QLabel", "deleteDialogForm", {10, 20, 291, 16},
            "You CANNOT undo this action!", "", Qt::NoFocus);
        row("deleteDialogForm", "delete_2", "QPushButton", "deleteDialogForm", {160, 40, 100, 26}, "Yes. Delete.",
            "\"Exterminate!\"", Qt::StrongFocus);
        row("deleteDialogForm", "cancel", "QPushButton", "deleteDialogForm", {50, 40, 100, 26}, "No. Cancel.",
            "\"I've made a huge mistake.\"", Qt::StrongFocus);
        row("deleteDialogForm", "label", "QLabel", "deleteDialogForm", {10, 3, 291, 16},
            "Are you sure you want to delete this preset?", "", Qt::NoFocus);

        row("aboutDialogForm", "label", "QLabel", "aboutDialogForm", {30, 40, 81, 16}, "Expected FW:", "",
            Qt::NoFocus);
        row("aboutDialogForm", "label_2", "QLabel", "aboutDialogForm", {50, 60, 61, 16}, "Found FW:", "",
            Qt::NoFocus);
        row("aboutDialogForm", "ok", "QPushButton", "aboutDialogForm", {92, 110, 40, 20}, "OK",
            "Confirms and closes dialog. ", Qt::TabFocus);
        row("aboutDialogForm", "found", "QLabel", "aboutDialogForm", {120, 60, 111, 16}, "Not Connected", "",
            Qt::NoFocus);
        row("aboutDialogForm", "label_4", "QLabel", "aboutDialogForm", {30, 80, 81, 16}, "Editor Version:", "",
            Qt::NoFocus);
        row("aboutDialogForm", "label_3", "QLabel", "aboutDialogForm", {0, 0, 224, 31}, "About Vantelo Editor", "",
            Qt::NoFocus);
        row("aboutDialogForm", "editor_version", "QLabel", "aboutDialogForm", {120, 80, 111, 16}, "2.0", "",
            Qt::NoFocus);
        row("aboutDialogForm", "expected", "QLabel", "aboutDialogForm", {120, 40, 111, 16}, "", "", Qt::NoFocus);

        // The frame-style forms nest warningFrame, covering the whole container, and
        // warningSubFrame inside it, which holds the form's own widgets. Here the sub-frame sits 8
        // px in and is 16 px smaller each way: 238x78 becomes 222x62.
        row("importOldFoundDialog", "warningFrame", "QFrame", "importOldFoundDialog", {0, 0, 238, 78}, "", "",
            Qt::NoFocus);
        row("importOldFoundDialog", "warningSubFrame", "QFrame", "warningFrame", {8, 8, 222, 62}, "", "",
            Qt::NoFocus);
        row("importOldFoundDialog", "importMessage", "QLabel", "warningSubFrame", {8, 8, 206, 48}, "", "",
            Qt::NoFocus);

        row("importOldNotFoundDialog", "warningFrame", "QFrame", "importOldNotFoundDialog", {0, 0, 238, 128}, "", "",
            Qt::NoFocus);
        row("importOldNotFoundDialog", "warningSubFrame", "QFrame", "warningFrame", {8, 8, 222, 112}, "", "",
            Qt::NoFocus);
        row("importOldNotFoundDialog", "label", "QLabel", "warningSubFrame", {8, 2, 206, 68},
            "Incorrect Path! You must select the Vantelo.json file from the Vantelo Version 1.0 Presets folder.", "",
            Qt::NoFocus);
        row("importOldNotFoundDialog", "ok", "QPushButton", "warningSubFrame", {90, 80, 40, 20}, "OK",
            "You've selected the wrong path.", Qt::TabFocus);

        row("FwoodDialog", "warningFrame", "QFrame", "FwoodDialog", {0, 0, 241, 137}, "", "", Qt::NoFocus);
        row("FwoodDialog", "warningSubFrame", "QFrame", "warningFrame", {8, 8, 224, 121}, "", "", Qt::NoFocus);
        row("FwoodDialog", "update", "QPushButton", "warningSubFrame", {120, 96, 51, 20}, "UPDATE",
            "Yes! Let's update!", Qt::TabFocus);
        row("FwoodDialog", "label", "QLabel", "warningSubFrame", {60, 21, 51, 16}, "Expected:", "", Qt::NoFocus);
        row("FwoodDialog", "label_2", "QLabel", "warningSubFrame", {60, 41, 51, 16}, "Found:", "", Qt::NoFocus);
        // The geometry starts at y -5, above the sub-frame's top edge. The comparison is exact, so
        // the negative offset is part of what is kept.
        row("FwoodDialog", "oodLabel", "QLabel", "warningSubFrame", {0, -5, 224, 31}, "Your firmware is out of date.",
            "", Qt::NoFocus);
        row("FwoodDialog", "expected", "QLabel", "warningSubFrame", {120, 21, 91, 16}, "", "", Qt::NoFocus);
        row("FwoodDialog", "found", "QLabel", "warningSubFrame", {120, 41, 91, 16}, "", "", Qt::NoFocus);
        row("FwoodDialog", "cancel", "QPushButton", "warningSubFrame", {59, 96, 51, 20}, "CANCEL",
            "I don't care! I don't want to update!", Qt::TabFocus);
        row("FwoodDialog", "label_4", "QLabel", "warningSubFrame", {0, 57, 224, 21},
            "<html><head/><body><p>NOTE: Updating firmware will overwrite any</p></body></html>", "", Qt::NoFocus);
        row("FwoodDialog", "label_5", "QLabel", "warningSubFrame", {0, 73, 224, 21},
            "<html><head/><body><p>presets currently on the connected Vantelo.</p></body></html>", "", Qt::NoFocus);

        row("FwUpdateCompleteForm", "warningFrame", "QFrame", "FwUpdateCompleteForm", {0, 0, 188, 97}, "", "",
            Qt::NoFocus);
        row("FwUpdateCompleteForm", "warningSubFrame", "QFrame", "warningFrame", {8, 8, 171, 81}, "", "",
            Qt::NoFocus);
        row("FwUpdateCompleteForm", "updateComplete", "QLabel", "warningSubFrame", {0, -1, 171, 31},
            "Firmware Update Complete.", "", Qt::NoFocus);
        row("FwUpdateCompleteForm", "ok", "QPushButton", "warningSubFrame", {66, 50, 40, 20}, "OK",
            "Confirm and close dialog.", Qt::TabFocus);
        row("FwUpdateCompleteForm", "updateComplete_2", "QLabel", "warningSubFrame", {0, 20, 171, 31},
            "Please resend presets.", "", Qt::NoFocus);

        row("FwProgressForm", "warningFrame", "QFrame", "FwProgressForm", {0, 0, 238, 78}, "", "", Qt::NoFocus);
        row("FwProgressForm", "warningSubFrame", "QFrame", "warningFrame", {8, 8, 221, 61}, "", "", Qt::NoFocus);
        row("FwProgressForm", "found", "QLabel", "warningSubFrame", {0, -1, 221, 31}, "Updating Firmware...", "",
            Qt::NoFocus);
        // The bar and the label on the next row share one rectangle, so the label lies exactly
        // over the bar. progressBarIsPlainAndUncovered checks that the bar still shows through.
        row("FwProgressForm", "progressBar", "QProgressBar", "warningSubFrame", {20, 30, 181, 23}, "", "",
            Qt::NoFocus);
        row("FwProgressForm", "label", "QLabel", "warningSubFrame", {20, 30, 181, 23}, "", "", Qt::NoFocus);
    }

    void widgetsByObjectName()
    {
        QFETCH(QString, form);
        QFETCH(QString, objectName);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(Qt::FocusPolicy, focus);

        Panel panel = buildPanel(form);
        // The flows find each widget by name alone, so the name must be unique on its panel.
        const QList<QWidget *> named = panel->findChildren<QWidget *>(objectName);
        // The search covers the whole panel, so a second widget of that name anywhere, even in
        // another frame, makes the count 2.
        QCOMPARE(named.size(), 1);
        QWidget *widget = named.first();
        // The object's exact class, so a subclass of the expected class fails here.
        QCOMPARE(QString(widget->metaObject()->className()), className);
        // parentWidget is the direct parent only, which tells a widget in warningSubFrame apart
        // from one in warningFrame.
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip(), toolTip);
        QCOMPARE(widget->focusPolicy(), focus);
        // Text is checked only for the three kinds that carry one. For frames and the progress bar
        // the text column is empty and never read.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), text);
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->text(), text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            QCOMPARE(edit->text(), text);
        }
    }

    // One row per text-bearing widget. The point size is always checked; the family is checked
    // only when the row gives one.
    void textsUseTheirFonts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");

        QTest::newRow("save as question") << "saveAsDialogForm" << "label" << "Futura PT" << 12;
        QTest::newRow("save as name") << "saveAsDialogForm" << "name" << "Futura PT" << 12;
        QTest::newRow("save as button") << "saveAsDialogForm" << "save" << "Futura PT" << 10;
        QTest::newRow("delete question") << "deleteDialogForm" << "label" << "Futura PT" << 12;
        QTest::newRow("delete warning") << "deleteDialogForm" << "label_2" << "Futura PT" << 12;
        QTest::newRow("delete button") << "deleteDialogForm" << "delete_2" << "Futura PT" << 10;
        QTest::newRow("about title") << "aboutDialogForm" << "label_3" << "Futura PT" << 14;
        QTest::newRow("about found") << "aboutDialogForm" << "found" << "Futura PT" << 12;
        QTest::newRow("about ok") << "aboutDialogForm" << "ok" << "Futura" << 9;
        QTest::newRow("import message") << "importOldFoundDialog" << "importMessage" << "Futura PT" << 12;
        QTest::newRow("wrong path text") << "importOldNotFoundDialog" << "label" << "Futura PT" << 12;
        QTest::newRow("wrong path ok") << "importOldNotFoundDialog" << "ok" << "Futura PT" << 10;
        QTest::newRow("firmware headline") << "FwoodDialog" << "oodLabel" << "Futura PT" << 14;
        QTest::newRow("firmware expected") << "FwoodDialog" << "expected" << QString() << 10;
        QTest::newRow("firmware note") << "FwoodDialog" << "label_4" << "Futura PT" << 12;
        QTest::newRow("firmware note end") << "FwoodDialog" << "label_5" << "Futura" << 10;
        QTest::newRow("firmware update") << "FwoodDialog" << "update" << "Futura PT" << 10;
        QTest::newRow("complete headline") << "FwUpdateCompleteForm" << "updateComplete" << "Futura PT" << 12;
        QTest::newRow("complete ok") << "FwUpdateCompleteForm" << "ok" << "Futura PT" << 10;
        QTest::newRow("progress headline") << "FwProgressForm" << "found" << "Futura PT" << 12;
    }

    void textsUseTheirFonts()
    {
        QFETCH(QString, form);
        QFETCH(QString, objectName);
        QFETCH(QString, family);
        QFETCH(int, pointSize);

        Panel panel = buildPanel(form);
        QWidget *widget = child<QWidget>(panel.get(), objectName);
        QVERIFY(widget);
        // Fonts set in a stylesheet reach font() only once the widget is polished. Without this
        // step the size read could be the one from before styling.
        widget->ensurePolished();
        QCOMPARE(widget->font().pointSize(), pointSize);
        // The row with an empty family, the firmware expected label, checks its size alone.
        if (!family.isEmpty()) {
            QCOMPARE(widget->font().family(), family);
        }
    }

    void saveAsTabsFromNameToSaveToCancel()
    {
        Panel panel = buildPanel("saveAsDialogForm");
        auto *name = child<QLineEdit>(panel.get(), "name");
        auto *save = child<QPushButton>(panel.get(), "save");
        auto *cancel = child<QPushButton>(panel.get(), "cancel");
        QVERIFY(name && save && cancel);
        // nextInFocusChain gives the widget that Tab moves to, so name, save, cancel is the order
        // a user tabbing through the dialog meets.
        QCOMPARE(name->nextInFocusChain(), save);
        QCOMPARE(save->nextInFocusChain(), cancel);
    }

    // light is the grey of the button's border and of its pressed fill: 242 for the delete form's
    // two buttons, 245 for all the others.
    void buttonsDrawNormalAndPressed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("light");

        QTest::newRow("save as save") << "saveAsDialogForm" << "save" << 245;
        QTest::newRow("save as cancel") << "saveAsDialogForm" << "cancel" << 245;
        QTest::newRow("delete delete") << "deleteDialogForm" << "delete_2" << 242;
        QTest::newRow("delete cancel") << "deleteDialogForm" << "cancel" << 242;
        QTest::newRow("about ok") << "aboutDialogForm" << "ok" << 245;
        QTest::newRow("wrong path ok") << "importOldNotFoundDialog" << "ok" << 245;
        QTest::newRow("firmware update") << "FwoodDialog" << "update" << 245;
        QTest::newRow("firmware cancel") << "FwoodDialog" << "cancel" << 245;
        QTest::newRow("complete ok") << "FwUpdateCompleteForm" << "ok" << 245;
    }

    void buttonsDrawNormalAndPressed()
    {
        QFETCH(QString, form);
        QFETCH(QString, button);
        QFETCH(int, light);

        Panel panel = buildPanel(form);
        auto *pushButton = child<QPushButton>(panel.get(), button);
        QVERIFY(pushButton);
        // (0, 0) is the button's top-left pixel on its border. (2, 2) is two pixels in, past the
        // border on the fill.
        const QPoint border(0, 0);
        const QPoint inside(2, 2);
        QCOMPARE(colourAt(panel.get(), pushButton, border), grey(light));
        // Unpressed, the inside is the dark grey 40 on every button, whatever its border.
        QCOMPARE(colourAt(panel.get(), pushButton, inside), grey(40));
        // setDown changes only the drawn state, without a click. The next colourAt grabs again and
        // sees the pressed look, where the fill takes the border's light grey.
        pushButton->setDown(true);
        QCOMPARE(colourAt(panel.get(), pushButton, border), grey(light));
        QCOMPARE(colourAt(panel.get(), pushButton, inside), grey(light));
    }

    void saveAsButtonShowsWhenItIsDisabled()
    {
        Panel panel = buildPanel("saveAsDialogForm");
        auto *save = child<QPushButton>(panel.get(), "save");
        QVERIFY(save);
        save->setEnabled(false);
        // Disabled, the border dims from the enabled 245 to 100.
        QCOMPARE(colourAt(panel.get(), save, {0, 0}), grey(100));
        // A translucent near-black over the panel's grey.
        const int fill = colourAt(panel.get(), save, {2, 2}).value();
        // value() is the largest channel. The fill must lie strictly between the enabled fill's 40
        // and the panel's 89, so a fill of 60 passes, while 40 would mean the fill is still drawn
        // opaque.
        QVERIFY2(fill > 40 && fill < 89, qPrintable(QString::number(fill)));
        save->setEnabled(true);
        // Re-enabling must bring back the enabled border, so the disabled look does not stick.
        QCOMPARE(colourAt(panel.get(), save, {0, 0}), grey(245));
    }

    void nameFieldMarksItsFocus()
    {
        Panel panel = buildPanel("saveAsDialogForm");
        auto *name = child<QLineEdit>(panel.get(), "name");
        auto *save = child<QPushButton>(panel.get(), "save");
        QVERIFY(name && save);
        // Focus goes only to widgets in an active window, so the panel is shown, made active, and
        // awaited before focus is moved.
        panel->show();
        QApplication::setActiveWindow(panel.get());
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));

        // Giving the button focus first makes sure the field starts unfocused, whatever widget
        // took focus when the panel was shown.
        save->setFocus();
        QCOMPARE(colourAt(panel.get(), name, {0, 0}), grey(242));
        QCOMPARE(colourAt(panel.get(), name, {2, 2}), grey(40));
        name->setFocus();
        // Focus changes arrive through events, so QTRY_VERIFY polls until the field holds focus
        // before its fill is read.
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(colourAt(panel.get(), name, {2, 2}), grey(255));
    }

    void progressBarIsPlainAndUncovered()
    {
        Panel panel = buildPanel("FwProgressForm");
        auto *bar = child<QProgressBar>(panel.get(), "progressBar");
        auto *label = child<QLabel>(panel.get(), "label");
        QVERIFY(bar && label);
        QCOMPARE(bar->value(), 20);
        QVERIFY(!bar->isTextVisible());
        QCOMPARE(bar->alignment(), Qt::AlignCenter);
        QVERIFY(label->text().isEmpty());

        // The label lies over the bar and must let it through: a fifth of the bar is filled.
        const int middle = bar->height() / 2;
        // middle is 23 / 2 = 11 rows down. x 0 is the border, grey 60. 181 / 10 = 18 lies inside
        // the filled fifth, which is white. 181 * 6 / 10 = 108 lies past it, on the trough's grey
        // 110.
        QCOMPARE(colourAt(panel.get(), bar, {0, middle}), grey(60));
        QCOMPARE(colourAt(panel.get(), bar, {bar->width() / 10, middle}), grey(255));
        QCOMPARE(colourAt(panel.get(), bar, {bar->width() * 6 / 10, middle}), grey(110));

        // As the window sets it up: a busy indicator, still drawn in the bar's own colours.
        bar->setMaximum(0);
        // With minimum and maximum both 0, the bar draws a busy indicator instead of a filled
        // part. The snapshot is taken after that change.
        const QImage image = snapshot(panel.get());
        // The bar's rectangle in panel coordinates, shrunk by 2 px on each side to leave out the
        // border. (28, 38) 181x23 becomes columns 30 to 206, read along row 49.
        const QRect inner = QRect(bar->mapTo(panel.get(), QPoint(0, 0)), bar->size()).adjusted(2, 2, -2, -2);
        // Every pixel across that row must be either the chunk's white or the trough's grey, so
        // the busy indicator never brings in other colours.
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor colour = image.pixelColor(x, inner.center().y());
            QVERIFY2(colour == grey(110) || colour == grey(255), qPrintable(colour.name()));
        }
    }
};

// Builds the application object the widgets need and runs every private slot of the class.
QTEST_MAIN(TestDialogForms)
#include "tst_dialogforms.moc"
