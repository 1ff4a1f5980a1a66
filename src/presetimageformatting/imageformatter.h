#ifndef IMAGEFORMATTER_H
#define IMAGEFORMATTER_H

#include "devicemanager.h"
#include "devicerecords.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// Turns the setlist's presets into the preset image (one SCENE record per preset) and the
// settings map into the settings image, and hands each to its DeviceManager to be sent.
class ImageFormatter
{
public:
    ImageFormatter();

    DeviceManager deviceManager;

    // Record i is the preset under the key "i", for i from 0 to the map's size - 1.
    void formatImage(QVariantMap setlistPresets);
    void formatSettings(QVariantMap settings);

    static int32_t toFixedPt(double value);
    void prepareModlines(int recordIndex);
    static int sourceMenuNumber(const QString &text);
    static int tableMenuNumber(const QString &text);

    unsigned char *imageRaw();
    unsigned char *settingsRaw();

private:
    std::unique_ptr<unsigned char[]> rawImage;
    int rawImageRecords = 0;
    unsigned char rawSettings[STANDALONE_SETTINGS::size] = {};

    void formatRecord(unsigned char *record, int recordIndex, const QVariantMap &preset);
};

// One menu vocabulary: entries of a number, a blank and a text ("2 +Velocity"); each text
// maps to its number. An entry that does not start with a number ("---") maps to nothing.
class Menu
{
public:
    Menu() = default;

    Menu &operator<<(const QString &entry);
    // The entry number of a text; 0 when the text is not mapped.
    int mapIndexOf(QString text) const;

    QStringList entries;
    QMap<QString, int> numbers;
    QStringList auxList;
};

// The menu tables of the value-tree scanner. They exist empty from start-up; only a Menus
// constructor fills them, and each construction adds every entry again.
class Menus
{
public:
    Menus();

    static Menu sourceMenu;
    static Menu noteModeMenu;
    static Menu tableMenu;
    static Menu destinationMenu;
    static Menu initModeMenu;
    static Menu displayMenu;
    static Menu keySafety;
};

#endif // IMAGEFORMATTER_H
