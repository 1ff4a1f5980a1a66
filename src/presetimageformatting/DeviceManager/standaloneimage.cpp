/*
 * Turns a preset tree of TreeItems into the byte images the device reads: scan_slots builds one
 * 191-byte SCENE record per slot entry, and scan_input_settings fills the 15-byte settings image.
 * Both walk a subtree with scan, which calls scanItem on every item in depth-first order. A string
 * item naming a section (Destinations::, Voice_Settings_A:: or B::, Input_Settings, Key_n::) sets
 * a flag and a target pointer for its subtree; an item naming a field, with one child holding the
 * value, writes that value at the current target.
 */
#include "standaloneimage.h"

#include "imageformatter.h"
#include "treeitem.h"

#include <QDebug>
#include <QVector>

namespace {

struct ModlineSection {
    const char *name;
    int slot;
};

// Each modulation section name paired with the SCENE offset of its 11-byte MODLINE slot.
const ModlineSection modlineSections[] = {
    {"AftTch_Modline::", SCENE::AftTch},     {"Bend_Modline::", SCENE::Bend},
    {"CC1_Modline::", SCENE::CC1},           {"CC2_Modline::", SCENE::CC2},
    {"Pan_Modline::", SCENE::Pan},           {"PlyAftTch_Modline::", SCENE::PlyAftTch},
    {"Velocity_Modline::", SCENE::Velocity}, {"Volume_Modline::", SCENE::Volume},
    {"XFade_Modline::", SCENE::XFade},
};

} // namespace

// Both arguments are ignored; the image stays empty and the settings cleared until the scans run.
StandaloneImage::StandaloneImage(QMap<QString, QVariant>, QList<QString>)
{
    setSettingsDefaults();
}

StandaloneImage::~StandaloneImage()
{
    recordCount = 0;
}

void StandaloneImage::setSettingsDefaults()
{
    clearSettingsImage(rawSettings);
}

void StandaloneImage::setDefaults()
{
}

void StandaloneImage::scan_slot(int)
{
}

void StandaloneImage::scan_slots(TreeItem *root, QList<QString> slotList)
{
    // With no root or no slots section, the previous image and count stay as they were.
    TreeItem *slotSection = root ? root->treeItemByString(QStringLiteral("slots")) : nullptr;
    if (!slotSection) {
        return;
    }
    recordCount = slotList.size();
    // The trailing () zero-fills, so a skipped entry leaves an all-zero record; three entries give
    // 573 bytes.
    rawImage.reset(new unsigned char[size_t(recordCount) * SCENE::size]());
    qDebug("scan found %d slots", recordCount);
    for (int h = 0; h < recordCount; ++h) {
        currentSlot = h;
        // An entry reads as the record's index and the scene's name, split at spaces; only the
        // second word is matched, and an entry with fewer than two words is skipped.
        const QStringList parts = slotList.at(h).split(QLatin1Char(' '));
        if (parts.size() < 2) {
            continue;
        }
        TreeItem *scene = nullptr;
        for (TreeItem *child : qAsConst(slotSection->childItems)) {
            // The first string child with that name is the scene used.
            if (child->itemData->type() == QVariant::String && child->itemData->toString() == parts.at(1)) {
                scene = child;
                break;
            }
        }
        if (!scene) {
            continue;
        }
        currentRecord = rawImage.get() + SCENE::size * h;
        // A first word that is no number gives index 0.
        currentRecord[SCENE::index] = lowEightBits(parts.first().toInt());
        // The targets of one record never reach into another.
        modlineTarget = voiceTarget = keyNotesTarget = nullptr;
        scan(scene);
        // currentRecord is cleared too, so a later settings scan cannot write into the last
        // record.
        modlineTarget = voiceTarget = keyNotesTarget = nullptr;
        currentRecord = nullptr;
    }
}

void StandaloneImage::scan_input_settings(TreeItem *root)
{
    TreeItem *settings = root ? root->treeItemByString(QStringLiteral("Input_Settings")) : nullptr;
    if (settings) {
        scan(settings);
    }
}

void StandaloneImage::scan(TreeItem *item)
{
    // Depth-first without recursion; a section flag ends with the subtree of the item that set it.
    struct Frame {
        TreeItem *item;
        int next;
        int sections;
    };
    // The root is scanned like every other item, and its flags last until the loop ends.
    QVector<Frame> stack = {{item, 0, scanItem(item)}};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.next < frame.item->childCount()) {
            TreeItem *child = frame.item->child(frame.next++);
            const int sections = scanItem(child);
            // frame is not used after append, which may reallocate the stack and leave that
            // reference dangling.
            stack.append({child, 0, sections});
            continue;
        }
        // Flags are cleared only once all of an item's children are done, so a section header's
        // flags cover its whole subtree, including the value children of its fields.
        clearSections(frame.sections);
        stack.removeLast();
    }
}

int StandaloneImage::scanItem(TreeItem *item)
{
    currentItem = item;
    const QVariant &value = *item->itemData;
    // Numbers and lists are values, not names, and never set a section.
    if (isIntegerValue(value) || value.type() == QVariant::Double || value.type() == QVariant::List) {
        return 0;
    }
    if (value.type() != QVariant::String) {
        qDebug("StandaloneImage::scan: unknown qvariant type[%d]", value.type());
        return 0;
    }
    if (inDestinations) {
        modlineItemCheck();
    }
    // Note_Mode is read only outside a voice section; Foot_Mode and the display slots are read
    // anywhere.
    if (inVoice) {
        voiceItemCheck();
    } else if (scanCompareChild("Note_Mode")) {
        putRecordByte(SCENE::Note_Mode, itemMenu(Menus::noteModeMenu));
    }
    if (scanCompareChild("Foot_Mode")) {
        putRecordByte(SCENE::Foot_Mode, itemMenu(Menus::keySafety));
    }
    if (inInputSettings) {
        inputSettingsItemCheck();
    }
    if (inKeys) {
        keysItemCheck();
    }
    // The returned flags are kept in the item's frame until its subtree ends.
    const int sections = sectionCheck();
    recordItemCheck();
    return sections;
}

void StandaloneImage::clearSections(int flags)
{
    // Only the flags this item set are cleared; a flag set by an enclosing header of another kind
    // stays.
    if (flags & DestinationsFlag) {
        inDestinations = false;
    }
    if (flags & VoiceFlag) {
        inVoice = false;
    }
    if (flags & InputSettingsFlag) {
        inInputSettings = false;
    }
    if (flags & KeysFlag) {
        inKeys = false;
    }
}

int StandaloneImage::sectionCheck()
{
    // The first match returns, so one item sets at most one section.
    if (scanCompare(QStringLiteral("Destinations::"))) {
        inDestinations = true;
        return DestinationsFlag;
    }
    for (const auto &[name, offset] : {std::pair<const char *, int> {"Voice_Settings_A::", SCENE::Voice_Settings_A},
                                       std::pair<const char *, int> {"Voice_Settings_B::", SCENE::Voice_Settings_B}}) {
        if (scanCompare(QLatin1String(name))) {
            inVoice = true;
            // Without a current record the target is null and voice fields are not written.
            voiceTarget = currentRecord ? currentRecord + offset : nullptr;
            return VoiceFlag;
        }
    }
    if (scanCompare(QStringLiteral("Input_Settings"))) {
        inInputSettings = true;
        settingsTarget = rawSettings;
        return InputSettingsFlag;
    }
    if (const int key = scanCompareKeys()) {
        inKeys = true;
        // Key_3:: starts at 126 + 5 * 2 = 136; Key_13:: starts at 186, its last note at 190, the
        // record's final byte.
        keyNotesTarget = currentRecord ? currentRecord + SCENE::Key_1 + SCENE::notesPerKey * (key - 1) : nullptr;
        return KeysFlag;
    }
    return 0;
}

bool StandaloneImage::modlineCheck(const char *name, int slot)
{
    if (!scanCompare(QLatin1String(name))) {
        return false;
    }
    modlineTarget = currentRecord ? currentRecord + slot : nullptr;
    return true;
}

void StandaloneImage::modlineItemCheck()
{
    // A matching section name switches modlineTarget; it then serves later fields until another
    // section name matches or the next record starts.
    for (const ModlineSection &section : modlineSections) {
        if (modlineCheck(section.name, section.slot)) {
            break;
        }
    }
    if (modlineTarget) {
        if (scanCompareChild("Gain")) {
            // Gain takes four bytes of 16.16: 0.5 gives 00 00 80 00.
            putFixed(modlineTarget + MODLINE::Gain, itemDouble());
        }
        for (const auto &[name, offset] : {std::pair<const char *, int> {"Max", MODLINE::Max},
                                           {"Min", MODLINE::Min},
                                           {"Offset", MODLINE::Offset},
                                           {"Smooth", MODLINE::Smooth}}) {
            if (scanCompareChild(name)) {
                modlineTarget[offset] = lowEightBits(itemInt());
            }
        }
        if (scanCompareChild("Source_A")) {
            // Sources and table are written as zero-based menu positions from itemMenu.
            modlineTarget[MODLINE::Source_A] = lowEightBits(itemMenu(Menus::sourceMenu));
        }
        if (scanCompareChild("Source_B")) {
            modlineTarget[MODLINE::Source_B] = lowEightBits(itemMenu(Menus::sourceMenu));
        }
        if (scanCompareChild("Table")) {
            modlineTarget[MODLINE::Table] = lowEightBits(itemMenu(Menus::tableMenu));
        }
    }
    // CtlNum1 and CtlNum2 go to the SCENE record, not to a modline slot.
    if (scanCompareChild("CtlNum1")) {
        putRecordByte(SCENE::CtlNum1, itemInt());
    }
    if (scanCompareChild("CtlNum2")) {
        putRecordByte(SCENE::CtlNum2, itemInt());
    }
}

void StandaloneImage::voiceItemCheck()
{
    if (!voiceTarget) {
        return;
    }
    for (const auto &[name, offset] : {std::pair<const char *, int> {"Bank", VOICE_SETTINGS::Bank},
                                       {"Channel", VOICE_SETTINGS::Channel},
                                       {"Program_Change", VOICE_SETTINGS::Program_Change},
                                       {"Transpose", VOICE_SETTINGS::Transpose},
                                       {"Enable_Program_Change", VOICE_SETTINGS::Enable_Program_Change}}) {
        if (scanCompareChild(name)) {
            voiceTarget[offset] = lowEightBits(itemInt());
        }
    }
    // The tree holds the bend range in semitones of a 12-semitone unit.
    if (scanCompareChild("Bend_Range")) {
        // 24 gives 2.0, stored as 00 02 00 00; dividing by 12.0 keeps fractions such as 7 / 12.
        putFixed(voiceTarget + VOICE_SETTINGS::Bend_Range, itemInt() / 12.0);
    }
}

void StandaloneImage::inputSettingsItemCheck()
{
    if (!settingsTarget) {
        return;
    }
    if (scanCompareChild("Global_Sensitivity")) {
        // 50 gives 1.0, stored as 00 01 00 00.
        putFixed(settingsTarget + STANDALONE_SETTINGS::Global_Sensitivity, itemInt() / 50.0);
    }
    if (scanCompareChild("Select_Sensitivity")) {
        // 0 gives 100, 50 gives 65, 100 gives 30; 64-bit arithmetic, so no value overflows.
        const int64_t level = itemInt();
        // Integer division truncates toward zero: 1 gives 69 + 30 = 99, and 150 gives -35 + 30 =
        // -5, stored as 0xFB, which the log prints signed.
        const unsigned char sensitivity = lowEightBits((7000 - 70 * level) / 100 + 30);
        settingsTarget[STANDALONE_SETTINGS::Select_Sensitivity] = sensitivity;
        qDebug("************** setting SelectSensigivity[%d]  *******************",
               int(static_cast<signed char>(sensitivity)));
    }
    if (scanCompareChild("Off_Threshold")) {
        settingsTarget[STANDALONE_SETTINGS::Off_Threshold] = lowEightBits(itemInt());
    }
    if (scanCompareChild("On_Threshold")) {
        settingsTarget[STANDALONE_SETTINGS::On_Threshold] = lowEightBits(itemInt());
    }
}

void StandaloneImage::keysItemCheck()
{
    if (!keyNotesTarget) {
        return;
    }
    for (int n = 1; n <= SCENE::notesPerKey; ++n) {
        if (scanCompareChild(QStringLiteral("Note_%1").arg(n).toLatin1().constData())) {
            // Note_1 to Note_5 fill the key's five bytes in order.
            keyNotesTarget[n - 1] = lowEightBits(itemInt());
        }
    }
}

void StandaloneImage::recordItemCheck()
{
    for (int slot = 0; slot < 4; ++slot) {
        if (scanCompareChild(QStringLiteral("Display_Slot_%1").arg(slot + 1).toLatin1().constData())) {
            // Display_Slot_1 to Display_Slot_4 go to bytes 100 to 103, each the first character of
            // its value.
            putRecordByte(SCENE::Display_Slot_1 + slot, itemChar());
        }
    }
}

bool StandaloneImage::scanCompare(QString name)
{
    bool isString = false;
    // The text must match and toString must also report the item as a string.
    return currentItem->toString(isString) == name && isString;
}

bool StandaloneImage::scanCompareChild(const char *name)
{
    // A field name has exactly one child, its value; childValue relies on this.
    return currentItem->childCount() == 1 && scanCompare(QLatin1String(name));
}

int StandaloneImage::scanCompareKeys()
{
    for (int k = 1; k <= SCENE::keyCount; ++k) {
        if (scanCompare(QStringLiteral("Key_%1::").arg(k))) {
            return k;
        }
    }
    return 0;
}

QVariant StandaloneImage::childValue() const
{
    // Callers reach this only after scanCompareChild has seen exactly one child.
    return *currentItem->childItems.first()->itemData;
}

int StandaloneImage::itemInt()
{
    const QVariant value = childValue();
    if (isIntegerValue(value)) {
        return lowInt(value);
    }
    // A double (a JSON number with a fraction) truncates toward zero.
    if (value.type() == QVariant::Double) {
        // 3.9 gives 3 and -3.9 gives -3.
        return truncatedInt(value.toDouble());
    }
    qDebug("StandaloneImage::itemInt: unknnown type %d", value.type());
    return 0;
}

double StandaloneImage::itemDouble()
{
    const QVariant value = childValue();
    // Whole numbers come from JSON as integers: they are read, not sent as 0.
    if (value.type() == QVariant::Double || isIntegerValue(value)) {
        return value.toDouble();
    }
    qDebug("StandaloneImage::itemDouble: unknnown type %d", value.type());
    return 0.0;
}

unsigned char StandaloneImage::itemChar()
{
    const QVariant value = childValue();
    if (value.type() != QVariant::String) {
        return 0;
    }
    const QString text = value.toString();
    // Only the first character is kept, and only when its code is at most 255: "é" gives 0xE9,
    // while an empty string or a wider character gives 0.
    return !text.isEmpty() && text.at(0).unicode() <= 255 ? static_cast<unsigned char>(text.at(0).unicode()) : 0;
}

int StandaloneImage::itemMenu(Menu &menu)
{
    const QVariant value = childValue();
    if (value.type() != QVariant::String) {
        return 0;
    }
    // mapIndexOf's 0 counts as not found; other results shift to zero-based, 1 giving 0, so a name
    // that is not found also yields 0.
    const int number = menu.mapIndexOf(value.toString());
    if (number == 0) {
        qDebug("StandaloneImage::itemMenu: can't find %s in menu", qPrintable(value.toString()));
        return 0;
    }
    return number - 1;
}

void StandaloneImage::putRecordByte(int offset, int value)
{
    if (currentRecord) {
        currentRecord[offset] = lowEightBits(value);
    }
}

int StandaloneImage::sceneCount() const
{
    return recordCount;
}

unsigned char *StandaloneImage::imageRaw()
{
    return rawImage.get();
}

unsigned char *StandaloneImage::settingsRaw()
{
    return rawSettings;
}

int StandaloneImage::settingsLen() const
{
    return STANDALONE_SETTINGS::size;
}

int32_t StandaloneImage::toFixedPt(double value)
{
    // The integer's bytes in memory are the big-endian field, so on a little-endian host its
    // numeric value differs from fixedPoint's.
    return fixedPointWireOrder(value);
}

int StandaloneImage::getSlotIndex(TreeItem *item, bool *ok)
{
    if (!ok) {
        return 0;
    }
    // Text "3" gives 2; text that is no number sets *ok false and gives -1.
    return item->itemData->toString().toInt(ok) - 1;
}

int StandaloneImage::calcSlotIndex(int limit, QList<TreeItem *> &items)
{
    int count = 0;
    for (TreeItem *item : items) {
        bool isNumber = false;
        const int index = getSlotIndex(item, &isNumber);
        // Counts numeric items whose zero-based index is below limit; "0" gives -1 and is counted.
        if (isNumber && index < limit) {
            ++count;
        }
    }
    return count;
}
