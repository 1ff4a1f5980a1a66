// Paints every image of the resource collection "resources" and writes the collection file
// that rcc compiles: vantelo_images OUTPUT_FOLDER [PLAIN_FONT_FILE [BOLD_FONT_FILE]]
#include "artwork.h"
#include "collection.h"
#include "iconfiles.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// The prefix of every image path in the collection; Collection creates the folders below the
// output folder.
const QString images = QStringLiteral("ui/ui_images/");

namespace Looks {
    // Each Look is fill, border and text colour. Active inverts inactive, pressed uses a mid-grey
    // fill, and the focus looks change only the border to blue.
    const Look inactive { Palette::dark, Palette::light, Palette::light };
    const Look active { Palette::light, Palette::light, Palette::dark };
    const Look pressed { Palette::mid, Palette::light, Palette::light };
    const Look inactiveFocus { Palette::dark, Palette::blue, Palette::light };
    const Look activeFocus { Palette::light, Palette::blue, Palette::dark };
} // namespace Looks

QString familyOf(const QString& fontFile)
{
    if (fontFile.isEmpty()) {
        return QString();
    }
    // A file that cannot be loaded gives an invalid font id and no families, so value(0) yields an
    // empty family, as for no file.
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(fontFile));
    if (families.isEmpty()) {
        qWarning("vantelo_images: %s is no font; lettering falls back to the default face", qPrintable(fontFile));
    }
    return families.value(0);
}

// The radio buttons of the note mode and the key safety, five states each.
void addModeButtons(Collection& collection)
{
    struct Family {
        QString prefix;
        QString caption;
    };
    const QList<Family> families = {
        { QStringLiteral("notemode_normal"), QStringLiteral("NORMAL") },
        { QStringLiteral("notemode_legato"), QStringLiteral("LEGATO") },
        { QStringLiteral("notemode_toggle"), QStringLiteral("TOGGLE") },
        { QStringLiteral("notemode_hold"), QStringLiteral("HOLD") },
        { QStringLiteral("keysafety_singlekey"), QStringLiteral("SINGLE KEY") },
        { QStringLiteral("keysafety_multikey"), QStringLiteral("MULTI KEY") },
    };
    const QList<QPair<QString, Look>> states = {
        { QStringLiteral("_inactive"), Looks::inactive },
        { QStringLiteral("_active"), Looks::active },
        { QStringLiteral("_pressed"), Looks::pressed },
        { QStringLiteral("_inactive_focus"), Looks::inactiveFocus },
        { QStringLiteral("_active_focus"), Looks::activeFocus },
    };
    // Six families times five states give 30 images, named like
    // notemode_legato_inactive_focus.png.
    for (const Family& family : families) {
        for (const auto& state : states) {
            // The legato button sits in a 26-pixel row of the note-mode column; its focus images keep 27.
            const bool shortRow
                = family.prefix.endsWith(QLatin1String("legato")) && !state.first.endsWith(QLatin1String("focus"));
            // For example notemode_legato_active is 103 by 26 and notemode_legato_active_focus 103
            // by 27.
            const QSize size(103, shortRow ? 26 : 27);
            collection.addImage(images + family.prefix + state.first + QStringLiteral(".png"),
                labelledButton(size, family.caption, state.second));
        }
    }
}

// The wide switches: the settings tab's check boxes and the backlighting buttons.
void addSwitches(Collection& collection)
{
    struct Switch {
        const char* name;
        QSize size;
        const char* caption;
        Look look;
    };
    // Lettering is half the height capped at 12, so the cc7 switches get 10-pixel text and the
    // backlighting buttons 12.
    const QSize cc7(211, 21);
    const QSize backlighting(212, 24);
    // A darker grey fill than Looks::pressed, used for the pressed cc7 switches.
    const Look pressedBar { Palette::pressedBar, Palette::light, Palette::light };
    const QList<Switch> switches = {
        { "cc7_disabled", cc7, "DISABLED", Looks::inactive },
        { "cc7_disabled_pressed", cc7, "DISABLED", pressedBar },
        { "cc7_disabled_active", cc7, "DISABLED", Looks::inactiveFocus },
        { "cc7_enabled", cc7, "ENABLED", Looks::active },
        { "cc7_enabled_pressed", cc7, "ENABLED", pressedBar },
        { "cc7_enabled_active", cc7, "ENABLED", Looks::activeFocus },
        { "backlighting_on", backlighting, "BACKLIGHTING ON", Looks::active },
        { "backlighting_on_focus", backlighting, "BACKLIGHTING ON", Looks::activeFocus },
        { "backlighting_on_pressed", backlighting, "BACKLIGHTING ON", Looks::pressed },
        { "backlighting_off", backlighting, "BACKLIGHTING OFF", Looks::inactive },
        { "backlighting_off_focus", backlighting, "BACKLIGHTING OFF", Looks::inactiveFocus },
        { "backlighting_off_pressed", backlighting, "BACKLIGHTING OFF", Looks::pressed },
    };
    // Twelve images; the names and captions are plain Latin-1 literals.
    for (const Switch& item : switches) {
        collection.addImage(images + QLatin1String(item.name) + QStringLiteral(".png"),
            labelledButton(item.size, QLatin1String(item.caption), item.look));
    }
}

// Brackets, modline buttons, divider, key shapes, menu arrows and the main window's artwork.
void addFormImages(Collection& collection)
{
    // Arms at the middle rows of the first and last button of each column, the stem at its caption.
    collection.addImage(images + QStringLiteral("notemode_grouping.png"), groupingBracket(126, { 13, 111 }, 62));
    collection.addImage(images + QStringLiteral("keysafety_grouping.png"), groupingBracket(62, { 14, 48 }, 31));

    // The add buttons show a plus and the delete buttons only the bar. Not pressed uses the
    // inactive look and pressed the active one.
    collection.addImage(images + QStringLiteral("add_modline_notpressed.png"), modlineButton(true, Looks::inactive));
    collection.addImage(images + QStringLiteral("add_modline_pressed.png"), modlineButton(true, Looks::active));
    collection.addImage(
        images + QStringLiteral("delete_modline_notpressed.png"), modlineButton(false, Looks::inactive));
    collection.addImage(images + QStringLiteral("delete_modline_pressed.png"), modlineButton(false, Looks::active));

    collection.addImage(images + QStringLiteral("divider.png"), divider());

    const Look blackKey { Palette::black, Palette::light, Palette::light };
    const Look whiteKey { Palette::whiteKey, Palette::light, Palette::dark };
    // The border is the blue made 30% lighter, so the outline stays visible against a fill of the
    // same hue.
    const Look blueKey { Palette::blue, Palette::blue.lighter(130), Palette::light };
    collection.addImage(images + QStringLiteral("key_edit_background_black.png"), keyBackground(blackKey));
    collection.addImage(images + QStringLiteral("key_edit_background_white.png"), keyBackground(whiteKey));
    collection.addImage(images + QStringLiteral("key_edit_background_blue.png"), keyBackground(blueKey));

    collection.addImage(images + QStringLiteral("combobox_menu_arrows.png"), menuArrows());
    collection.addImage(images + QStringLiteral("presets_label.png"), presetsLabel());
    collection.addImage(images + QStringLiteral("vantelo_title.png"), title());
}

// Badges 0 to 64; the setlist shows slot key k with badge k + 1.
void addSetlistBadges(Collection& collection)
{
    const QList<QPair<QString, Look>> states = {
        { QStringLiteral("off"), Looks::inactive },
        { QStringLiteral("on"), Looks::active },
        { QStringLiteral("pressed"), Looks::pressed },
    };
    // 65 numbers times three states give 195 images, such as setlistlabels/12_setlist_on.png;
    // prepare creates the subfolder.
    for (int number = 0; number <= 64; ++number) {
        for (const auto& state : states) {
            collection.addImage(images + QStringLiteral("setlistlabels/%1_setlist_%2.png").arg(number).arg(state.first),
                setlistBadge(number, state.second));
        }
    }
}

void addIcons(Collection& collection)
{
    const QString folder = QStringLiteral("ui/resources/");
    collection.addFile(
        folder + QStringLiteral("appicon.icns"), icnsFile({ appIcon(16), appIcon(32), appIcon(128), appIcon(256) }));
    collection.addFile(
        folder + QStringLiteral("appicon.ico"), icoFile({ appIcon(16), appIcon(32), appIcon(48), appIcon(256) }));
    // The script names appicon.ico without a folder, so it is written next to the ico file.
    collection.addFile(folder + QStringLiteral("appicon.rc.txt"), iconResourceScript());
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts are added and text is laid out as paths below, which needs a QGuiApplication first.
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Only the output folder is required. value(2) and value(3) give empty strings when the font
    // files are absent, and familyOf returns an empty family for them.
    if (arguments.size() < 2) {
        qCritical("usage: vantelo_images OUTPUT_FOLDER [PLAIN_FONT_FILE [BOLD_FONT_FILE]]");
        return EXIT_FAILURE;
    }
    // Typefaces are set before any image is painted, since every lettered painter reads them.
    setTypefaces(familyOf(arguments.value(2)), familyOf(arguments.value(3)));

    Collection collection(arguments.at(1));
    addModeButtons(collection);
    addSwitches(collection);
    addFormImages(collection);
    addSetlistBadges(collection);
    addIcons(collection);
    // Written last so it lists every path added; it lands in the output folder above ui/.
    collection.writeQrc(QStringLiteral("resources.qrc"));
    return EXIT_SUCCESS;
}
