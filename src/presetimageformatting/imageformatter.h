#ifndef IMAGEFORMATTER_H
#define IMAGEFORMATTER_H

#include "devicemanager.h"
#include "devicerecords.h"

#include <QString>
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

#endif // IMAGEFORMATTER_H
