// The resource collection "resources": present in a program that links vantelo_core without
// registering it itself, every image under its name at its size, and the states told apart.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

// Checks the image and icon resources under :/ui that the test finds without registering them
// itself. It checks that each file exists, that each folder holds an exact number of files, that
// each image has its pixel size and some visible content, that chosen pixels have their exact
// colours, and that the icon files have the contents their names say. Each image path here starts
// from this prefix, except for the icon files, which are named under :/ui/resources. The folder
// counts equal the rows the other tests cover, so adding or removing an image means changing a
// count and a list together. Each data-driven test has a _data function that fills rows, and
// QtTest runs the paired test once for each row.
const QString images = QStringLiteral(":/ui/ui_images/");

// Returns true at the first pixel whose alpha is above 128, that is, more opaque than half. A null
// image has height 0 and gives false, as does an image that is wholly transparent or only faintly
// drawn, so a picture that decodes but is empty still fails.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class tst_Resources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachFolderResolvesWithoutRegistration();
    void collectionHoldsItsFilesAndNoOthers();
    void formImagesHaveTheirSizes_data();
    void formImagesHaveTheirSizes();
    void setlistBadgesHaveTheirSize();
    void statesAreToldApart_data();
    void statesAreToldApart();
    void iconFilesAreWhatTheySayTheyAre();
};

void tst_Resources::eachFolderResolvesWithoutRegistration()
{
    // No Q_INIT_RESOURCE here: linking vantelo_core must be enough.
    QVERIFY(QFile::exists(images + QStringLiteral("vantelo_title.png")));
    // One file from each of the three folders that collectionHoldsItsFilesAndNoOthers counts.
    QVERIFY(QFile::exists(images + QStringLiteral("setlistlabels/1_setlist_off.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/ui/resources/appicon.ico")));
}

void tst_Resources::collectionHoldsItsFilesAndNoOthers()
{
    QMap<QString, int> perFolder;
    // QDir::Files leaves out the directories themselves, and Subdirectories makes the walk reach
    // setlistlabels.
    QDirIterator files(QStringLiteral(":/ui"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // The key is the file's folder, so ":/ui/ui_images/setlistlabels/1_setlist_off.png" is
        // counted under ":/ui/ui_images/setlistlabels".
        ++perFolder[QFileInfo(files.next()).path()];
    }
    QMap<QString, int> expected;
    // 55 is the number of rows in formImagesHaveTheirSizes_data: 4 modes × 5 states = 20 note-mode
    // images, plus 2 × 5 = 10 key-safety images, plus 25 single images.
    expected.insert(QStringLiteral(":/ui/ui_images"), 55);
    // 65 badge numbers (0 to 64) × 3 states = 195, the same files that setlistBadgesHaveTheirSize
    // loads.
    expected.insert(QStringLiteral(":/ui/ui_images/setlistlabels"), 195);
    // The three icon files that iconFilesAreWhatTheySayTheyAre opens.
    expected.insert(QStringLiteral(":/ui/resources"), 3);
    // The maps must match exactly in both keys and counts, so any extra folder fails, including a
    // file placed directly in :/ui.
    QCOMPARE(perFolder, expected);
}

void tst_Resources::formImagesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QSize modeButton(103, 27);
    for (const char* mode : { "normal", "legato", "toggle", "hold" }) {
        for (const char* state : { "inactive", "active", "pressed", "inactive_focus", "active_focus" }) {
            const QString name = QStringLiteral("notemode_%1_%2.png").arg(QLatin1String(mode), QLatin1String(state));
            // Only the legato images without focus are a pixel shorter. For example, "inactive"
            // does not end in "focus", so notemode_legato_inactive.png expects 103×26, while
            // notemode_legato_inactive_focus.png keeps 103×27.
            const bool shortLegato = qstrcmp(mode, "legato") == 0 && !QByteArray(state).endsWith("focus");
            // The file name doubles as the row name, so a failure names the image.
            QTest::newRow(qPrintable(name)) << name << (shortLegato ? QSize(103, 26) : modeButton);
        }
    }
    for (const char* safety : { "singlekey", "multikey" }) {
        for (const char* state : { "inactive", "active", "pressed", "inactive_focus", "active_focus" }) {
            const QString name = QStringLiteral("keysafety_%1_%2.png").arg(QLatin1String(safety), QLatin1String(state));
            QTest::newRow(qPrintable(name)) << name << modeButton;
        }
    }
    const QList<QPair<const char*, QSize>> singles = {
        { "notemode_grouping.png", QSize(23, 126) },
        { "keysafety_grouping.png", QSize(23, 62) },
        { "add_modline_notpressed.png", QSize(23, 23) },
        { "add_modline_pressed.png", QSize(23, 23) },
        { "delete_modline_notpressed.png", QSize(23, 23) },
        { "delete_modline_pressed.png", QSize(23, 23) },
        { "divider.png", QSize(671, 3) },
        { "key_edit_background_black.png", QSize(58, 133) },
        { "key_edit_background_white.png", QSize(58, 133) },
        { "key_edit_background_blue.png", QSize(58, 133) },
        { "cc7_disabled.png", QSize(211, 21) },
        { "cc7_disabled_pressed.png", QSize(211, 21) },
        { "cc7_enabled.png", QSize(211, 21) },
        { "cc7_enabled_pressed.png", QSize(211, 21) },
        { "cc7_disabled_active.png", QSize(211, 21) },
        { "cc7_enabled_active.png", QSize(211, 21) },
        { "backlighting_on.png", QSize(212, 24) },
        { "backlighting_on_focus.png", QSize(212, 24) },
        { "backlighting_on_pressed.png", QSize(212, 24) },
        { "backlighting_off.png", QSize(212, 24) },
        { "backlighting_off_focus.png", QSize(212, 24) },
        { "backlighting_off_pressed.png", QSize(212, 24) },
        { "combobox_menu_arrows.png", QSize(6, 13) },
        { "presets_label.png", QSize(12, 86) },
        { "vantelo_title.png", QSize(237, 72) },
    };
    for (const auto& single : singles) {
        QTest::newRow(single.first) << QString::fromLatin1(single.first) << single.second;
    }
}

void tst_Resources::formImagesHaveTheirSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image(images + name);
    // A null image means the file is missing or could not be decoded, and the message carries its
    // name.
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), size);
    QVERIFY(hasInk(image));
}

void tst_Resources::setlistBadgesHaveTheirSize()
{
    // The number runs from 0 through 64 inclusive.
    for (int number = 0; number <= 64; ++number) {
        for (const char* state : { "off", "on", "pressed" }) {
            const QString name
                = QStringLiteral("setlistlabels/%1_setlist_%2.png").arg(number).arg(QLatin1String(state));
            const QImage badge(images + name);
            QVERIFY2(!badge.isNull(), qPrintable(name));
            QCOMPARE(badge.size(), QSize(25, 25));
            QVERIFY(hasInk(badge));
        }
    }
}

void tst_Resources::statesAreToldApart_data()
{
    // A point of each image clear of its lettering, and the colour the state gives it there.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    // These colours are compared exactly, with no tolerance, against the pixel at the given point.
    const QColor dark(58, 58, 60);
    const QColor light(243, 243, 244);
    const QColor blue(0, 174, 239);
    const QPoint button(4, 4);
    QTest::newRow("mode inactive") << QStringLiteral("notemode_normal_inactive.png") << button << dark;
    QTest::newRow("mode active") << QStringLiteral("notemode_hold_active.png") << button << light;
    QTest::newRow("mode pressed") << QStringLiteral("keysafety_multikey_pressed.png") << button
                                  << QColor(129, 130, 133);
    // The corner pixel (0,0) lies on the border, which is where the focus and non-focus states
    // differ.
    QTest::newRow("mode focus border") << QStringLiteral("notemode_legato_inactive_focus.png") << QPoint(0, 0) << blue;
    QTest::newRow("mode border") << QStringLiteral("notemode_legato_active.png") << QPoint(0, 0) << light;
    QTest::newRow("switch disabled") << QStringLiteral("cc7_disabled.png") << button << dark;
    QTest::newRow("switch enabled") << QStringLiteral("cc7_enabled.png") << button << light;
    QTest::newRow("switch pressed") << QStringLiteral("cc7_enabled_pressed.png") << button << QColor(109, 110, 113);
    QTest::newRow("badge off") << QStringLiteral("setlistlabels/1_setlist_off.png") << QPoint(12, 5) << dark;
    QTest::newRow("badge on") << QStringLiteral("setlistlabels/64_setlist_on.png") << QPoint(12, 5) << light;
    QTest::newRow("badge pressed") << QStringLiteral("setlistlabels/64_setlist_pressed.png") << QPoint(12, 5)
                                   << QColor(129, 130, 133);
    // The corner of a badge must be fully transparent. The comparison is on the whole rgba value,
    // so a pixel that only differs in alpha fails too.
    QTest::newRow("badge ground") << QStringLiteral("setlistlabels/1_setlist_on.png") << QPoint(0, 0)
                                  << QColor(Qt::transparent);
    QTest::newRow("blue key") << QStringLiteral("key_edit_background_blue.png") << QPoint(29, 66) << blue;
    QTest::newRow("black key") << QStringLiteral("key_edit_background_black.png") << QPoint(29, 66)
                               << QColor(18, 18, 19);
}

void tst_Resources::statesAreToldApart()
{
    QFETCH(QString, name);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    // Converting to ARGB32 gives a non-premultiplied colour read, whatever format the file decodes
    // to.
    const QImage image = QImage(images + name).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(point).rgba(), colour.rgba());
}

void tst_Resources::iconFilesAreWhatTheySayTheyAre()
{
    QFile icns(QStringLiteral(":/ui/resources/appicon.icns"));
    QVERIFY(icns.open(QIODevice::ReadOnly));
    const QByteArray mac = icns.readAll();
    // An icns file starts with the four bytes "icns" and then a big-endian 32-bit length.
    QCOMPARE(mac.left(4), QByteArray("icns"));
    // The length in the header is the file's own.
    QCOMPARE(qFromBigEndian<quint32>(mac.constData() + 4), quint32(mac.size()));

    // The format is named for the reader, and a null result means the data could not be loaded as
    // an ICO image.
    const QImage windows(QStringLiteral(":/ui/resources/appicon.ico"), "ICO");
    QVERIFY(!windows.isNull());

    QFile script(QStringLiteral(":/ui/resources/appicon.rc.txt"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    // Only the ICON keyword is checked in the resource script, not the rest of its text.
    QVERIFY(script.readAll().contains("ICON"));
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
