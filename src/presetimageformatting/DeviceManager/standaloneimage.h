#ifndef STANDALONEIMAGE_H
#define STANDALONEIMAGE_H

#include "devicerecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class Menu;
class TreeItem;

// Builds the preset image (SCENE records) and the settings image from a value tree whose
// section and value names are those of the version 1.0 preset ("Destinations::",
// "Voice_Settings_A::", "Gain" ...), with conversions of its own.
class StandaloneImage
{
public:
    StandaloneImage(QMap<QString, QVariant> map, QList<QString> list);
    ~StandaloneImage();
    StandaloneImage(const StandaloneImage &) = delete;
    StandaloneImage &operator=(const StandaloneImage &) = delete;

    void setSettingsDefaults();
    void setDefaults();
    void scan_slot(int);
    // One record per slot-list entry ("number name"), from the child of "slots" named so.
    void scan_slots(TreeItem *root, QList<QString> slotList);
    void scan_input_settings(TreeItem *root);
    void scan(TreeItem *item);

    int sceneCount() const;
    unsigned char *imageRaw();
    unsigned char *settingsRaw();
    int settingsLen() const;

    static int32_t toFixedPt(double value);
    int getSlotIndex(TreeItem *item, bool *ok);
    int calcSlotIndex(int limit, QList<TreeItem *> &items);

private:
    // Which section flags one item set, to be cleared once its subtree is scanned.
    enum SectionFlag { DestinationsFlag = 1, VoiceFlag = 2, InputSettingsFlag = 4, KeysFlag = 8 };

    std::unique_ptr<unsigned char[]> rawImage;
    unsigned char rawSettings[STANDALONE_SETTINGS::size] = {};
    unsigned char *voiceTarget = nullptr;
    unsigned char *keyNotesTarget = nullptr;
    unsigned char *settingsTarget = nullptr;
    int currentSlot = 0;
    unsigned char *modlineTarget = nullptr;
    TreeItem *currentItem = nullptr;
    int recordCount = 0;
    bool inDestinations = false;
    bool inVoice = false;
    bool inInputSettings = false;
    bool inKeys = false;
    // The record being scanned; null outside scan_slots, so no field lands elsewhere.
    unsigned char *currentRecord = nullptr;

    int scanItem(TreeItem *item);
    void clearSections(int flags);
    int sectionCheck();
    bool modlineCheck(const char *name, int slot);
    void modlineItemCheck();
    void voiceItemCheck();
    void inputSettingsItemCheck();
    void keysItemCheck();
    void recordItemCheck();
    bool scanCompare(QString name);
    bool scanCompareChild(const char *name);
    int scanCompareKeys();
    int itemInt();
    double itemDouble();
    unsigned char itemChar();
    int itemMenu(Menu &menu);
    QVariant childValue() const;
    void putRecordByte(int offset, int value);
};

#endif // STANDALONEIMAGE_H
