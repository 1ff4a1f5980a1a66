// The top of the editor window as its form builds it: texts, menus, focus chain, what the
// title covers, the fonts and images it shows, and whether every text fits its widget.
#include "mainwindow.h"
#include "menuitems.h"
#include "testbundle.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The editor's own bundle, built beside the tests: build/VanteloEditor.app and
// build/tests/tst_x.app/Contents/MacOS/tst_x.
QString programResources()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
               + QStringLiteral("/../../../../VanteloEditor.app/Contents/Resources"))
        + QLatin1Char('/');
}

const QStringList fontFiles = { QStringLiteral("DroidSansMono.ttf"), QStringLiteral("FuturaPT-Book.otf") };

QString familyOfFile(const QString& fileName)
{
    return QRawFont(fileName, 12).familyName();
}

// Where a widget lies in the picture of its window.
QRect areaOf(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Pixels of the window picture inside an area that pass a test of their colour.
int countPixels(const QImage& picture, const QRect& area, const std::function<bool(QColor)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += test(picture.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool isLight(QColor colour)
{
    return colour.red() > 200 && colour.green() > 200 && colour.blue() > 200;
}

// The width a text needs, as the widgets lay it out. (The faces' glyph boxes overstate their
// ink by several pixels, so a bounding rectangle would be no better a measure.)
int neededWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text);
}

} // namespace

class tst_MainWindowForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void displayNameMenusOfferTheSameCharacters();
    void focusChainRunsThroughTheBars();
    void titleCoversTheTopStripOfTheConnectionLabel();
    void disabledSendButtonIsGrey();
    void stylesheetFamiliesLeadToTheShippedFonts_data();
    void stylesheetFamiliesLeadToTheShippedFonts();
    void textsFitTheirWidgets_data();
    void textsFitTheirWidgets();
    void displayCharactersFitTheirMenus();
    void windowShowsItsImages();

private:
    template <typename T> T* widget(const char* name) const
    {
        // The form's widgets only: the dialog panels reuse names such as "label" and "save".
        T* found = window->centralWidget()->findChild<T*>(QLatin1String(name));
        if (!found) {
            qFatal("the window has no %s", name);
        }
        return found;
    }

    MainWindow* window = nullptr;
    QImage picture;
};

void tst_MainWindowForm::initTestCase()
{
    TestBundle::reset();
    for (const QString& file : fontFiles) {
        QVERIFY2(QFile::copy(programResources() + file, TestBundle::resourcesPath() + file), qPrintable(file));
    }
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    picture = window->grab().toImage();
    const QString saved
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../../mainwindow.png"));
    QVERIFY(picture.save(saved));
    qInfo("window picture: %s", qPrintable(saved));
}

void tst_MainWindowForm::cleanupTestCase()
{
    delete window;
}

void tst_MainWindowForm::displayNameMenusOfferTheSameCharacters()
{
    QStringList expected = { QString(), QStringLiteral("-"), QStringLiteral("_") };
    for (char c : QByteArray("0123456789ABCDEFGHIJLNOPQRSTUYZ")) {
        expected << QString(QLatin1Char(c));
    }
    for (const char* name :
        { "preset_displayname_1", "preset_displayname_2", "preset_displayname_3", "preset_displayname_4" }) {
        QComboBox* menu = widget<QComboBox>(name);
        QCOMPARE(menuItems(menu), expected);
        // Letters the device's display cannot show are not offered.
        QCOMPARE(menu->findText(QStringLiteral("K")), -1);
    }
}

void tst_MainWindowForm::focusChainRunsThroughTheBars()
{
    const QStringList chain = { QStringLiteral("presetmenu"), QStringLiteral("save"), QStringLiteral("saveas"),
        QStringLiteral("revert"), QStringLiteral("deletepreset"), QStringLiteral("update"),
        QStringLiteral("preset_displayname_1"), QStringLiteral("preset_displayname_2"),
        QStringLiteral("preset_displayname_3"), QStringLiteral("preset_displayname_4") };
    // The chain holds every widget of the window, the tab area's among them (the window adds
    // it after the form): the form's own widgets keep their order in it.
    QWidget* current = widget<QWidget>("presetmenu");
    QStringList walked;
    do {
        if (chain.contains(current->objectName()) && window->centralWidget()->isAncestorOf(current)) {
            walked << current->objectName();
        }
        current = current->nextInFocusChain();
    } while (current != widget<QWidget>("presetmenu"));
    QCOMPARE(walked, chain);
}

void tst_MainWindowForm::titleCoversTheTopStripOfTheConnectionLabel()
{
    QWidget* central = window->centralWidget();
    QLabel* title = widget<QLabel>("label");
    QLabel* connected = widget<QLabel>("connected");
    // The connection label spans y 68 to 83, the title ends at y 76.
    QCOMPARE(central->childAt(600, 72), title);
    QCOMPARE(central->childAt(600, 80), connected);
    QVERIFY(title->toolTip().startsWith(QLatin1String("Shows whether or not a <br>Vantelo")));
    QVERIFY(connected->toolTip().isEmpty());
    QCOMPARE(connected->text(), QStringLiteral("IS NOT CONNECTED"));
}

void tst_MainWindowForm::disabledSendButtonIsGrey()
{
    QToolButton* send = widget<QToolButton>("update");
    QVERIFY(!send->isEnabled());
    // The start-up recall's dirty report gives the button its running text (small "t").
    QCOMPARE(send->text(), QStringLiteral("Send Setlist to Vantelo"));
    const QImage button = send->grab().toImage();
    QCOMPARE(button.pixelColor(0, button.height() / 2), QColor(100, 100, 100));
    // No text drawn lighter than the grey of the disabled rule.
    for (int y = 2; y < button.height() - 2; ++y) {
        for (int x = 2; x < button.width() - 2; ++x) {
            QVERIFY2(button.pixelColor(x, y).lightness() <= 110, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void tst_MainWindowForm::stylesheetFamiliesLeadToTheShippedFonts_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("fontFile");
    QTest::newRow("Futura PT label") << QStringLiteral("presetlabel_3") << QStringLiteral("FuturaPT-Book.otf");
    QTest::newRow("Futura PT button") << QStringLiteral("update") << QStringLiteral("FuturaPT-Book.otf");
    QTest::newRow("Futura connection label") << QStringLiteral("connected") << QStringLiteral("FuturaPT-Book.otf");
    QTest::newRow("Droid Sans Mono menu")
        << QStringLiteral("preset_displayname_1") << QStringLiteral("DroidSansMono.ttf");
}

void tst_MainWindowForm::stylesheetFamiliesLeadToTheShippedFonts()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, fontFile);
    const QString shipped = familyOfFile(TestBundle::resourcesPath() + fontFile);
    QVERIFY(!shipped.isEmpty());
    QWidget* target = window->centralWidget()->findChild<QWidget*>(widgetName);
    QCOMPARE(QFontInfo(target->font()).family(), shipped);
}

void tst_MainWindowForm::textsFitTheirWidgets_data()
{
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("border");
    // The form's tool buttons draw a 2-pixel border on each side; its labels draw none.
    QTest::newRow("display name") << QStringLiteral("presetlabel_3") << QStringLiteral("DISPLAY NAME") << 0;
    QTest::newRow("not connected") << QStringLiteral("connected") << QStringLiteral("IS NOT CONNECTED") << 0;
    QTest::newRow("connected") << QStringLiteral("connected") << QStringLiteral("IS CONNECTED") << 0;
    QTest::newRow("send") << QStringLiteral("update") << QStringLiteral("Send Setlist To Vantelo") << 2;
    QTest::newRow("save and send") << QStringLiteral("update") << QStringLiteral("Save and Send Setlist") << 2;
    QTest::newRow("save") << QStringLiteral("save") << QStringLiteral("SAVE") << 2;
    QTest::newRow("save as") << QStringLiteral("saveas") << QStringLiteral("SAVE AS") << 2;
    QTest::newRow("revert") << QStringLiteral("revert") << QStringLiteral("REVERT") << 2;
    QTest::newRow("delete") << QStringLiteral("deletepreset") << QStringLiteral("DELETE") << 2;
    QTest::newRow("key safety") << QStringLiteral("label_18") << QStringLiteral("Key Safety") << 0;
}

void tst_MainWindowForm::textsFitTheirWidgets()
{
    QFETCH(QString, widgetName);
    QFETCH(QString, text);
    QFETCH(int, border);
    // The bars' widgets, then the tabs'.
    QWidget* target = window->centralWidget()->findChild<QWidget*>(widgetName);
    if (!target) {
        target = window->findChild<QTabWidget*>()->findChild<QWidget*>(widgetName);
    }
    QVERIFY2(target, qPrintable(widgetName));
    const int room = target->width() - 2 * border;
    const int needed = neededWidth(target->fontMetrics(), text);
    QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(text).arg(needed).arg(room)));
}

void tst_MainWindowForm::displayCharactersFitTheirMenus()
{
    QComboBox* menu = widget<QComboBox>("preset_displayname_4");
    QStyleOptionComboBox option;
    option.initFrom(menu);
    option.subControls = QStyle::SC_All;
    const QRect field = menu->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, menu);
    for (int i = 0; i < menu->count(); ++i) {
        const QString character = menu->itemText(i);
        QVERIFY2(neededWidth(menu->fontMetrics(), character) <= field.width(), qPrintable(character));
    }
    QVERIFY(menu->fontMetrics().height() <= field.height());
}

void tst_MainWindowForm::windowShowsItsImages()
{
    // The title, the PRESETS lettering and the preset menu's arrows are the collection's images.
    QVERIFY(countPixels(picture, areaOf(widget<QLabel>("label")), isLight) > 300);
    QVERIFY(countPixels(picture, areaOf(widget<QLabel>("label_2")), isLight) > 40);
    const QRect menu = areaOf(widget<QComboBox>("presetmenu"));
    const QRect arrows(menu.right() - 24, menu.top() + 4, 22, menu.height() - 8);
    QVERIFY(countPixels(picture, arrows, [](QColor c) { return c == Qt::white; }) >= 10);
    // The connection text in its translucent red.
    const QRect connection = areaOf(widget<QLabel>("connected"));
    QVERIFY(countPixels(picture, connection, [](QColor c) { return c.red() > c.green() + 60; }) > 50);
}

QTEST_MAIN(tst_MainWindowForm)
#include "tst_mainwindowform.moc"
