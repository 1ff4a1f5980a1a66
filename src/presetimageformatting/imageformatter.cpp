/*
 * Fills one SCENE record per preset, read from string-keyed preset maps, and one settings buffer
 * from a settings map, then hands each buffer to deviceManager to be sent. formatImage allocates a
 * zeroed image sized to the map's count and calls formatRecord for each index. formatRecord writes
 * both voices, clears the modline area through prepareModlines, places the modlines by
 * destination, then writes the modes, display characters and key notes. Menu texts become codes by
 * their position in the PresetValues text lists. The Menus constructor fills the static Menu
 * tables from "number text" entries.
 */
#include "imageformatter.h"

#include "presetvalues.h"

#include <QDebug>
#include <QHash>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// The slots chosen by destination text, CC apart. "Volume", "XFade", "Pan" and every other
// text choose none, so those three slots are never written.
const QHash<QString, int> slotByDestination = {
    {QStringLiteral("Note"), SCENE::Velocity},
    {QStringLiteral("Bend"), SCENE::Bend},
    {QStringLiteral("Channel Pressure"), SCENE::AftTch},
    {QStringLiteral("Poly Aftertouch"), SCENE::PlyAftTch},
};

// A text's code is its position in its menu; any other text gives 0.
int codeOf(const QStringList &texts, const QString &text)
{
    // indexOf gives -1 for a missing text and qMax turns it into 0, so an unknown text gets the
    // same code as the list's first text.
    return qMax(0, texts.indexOf(text));
}

unsigned char byteOf(const QVariant &value)
{
    return lowEightBits(value.toInt());
}

unsigned char characterOf(const QVariant &value)
{
    const QString text = value.toString();
    // An empty text sends a blank; otherwise only the first character is kept, so "DF" sends the
    // byte of 'D'.
    return text.isEmpty() ? ' ' : static_cast<unsigned char>(text.toLatin1().at(0));
}

// The select sensitivity in hundredths, rounded and clamped to one byte: truncating the
// product sent 0.29 as 28, and taking its low eight bits sent 3.0 as 44.
unsigned char selectSensitivityByte(const QVariant &value)
{
    // For example, 0.29 * 100 is 28.999…, which rounds to 29, and 3.0 gives 300, which is clamped
    // to 255.
    const double hundredths = std::round(value.toDouble() * 100.0);
    // A NaN value is sent as 0 rather than reaching the cast to a byte.
    if (std::isnan(hundredths)) {
        return 0;
    }
    return static_cast<unsigned char>(qBound(0.0, hundredths, 255.0));
}

void writeVoice(unsigned char *voice, const QVariantMap &preset, const QString &prefix)
{
    // The key is the prefix plus the suffix, e.g. "voice_a_" + "bank" gives "voice_a_bank". A
    // missing key gives an invalid QVariant, which converts to 0.
    auto value = [&](const char *suffix) { return preset.value(prefix + QLatin1String(suffix)); };
    voice[VOICE_SETTINGS::Bank] = byteOf(value("bank"));
    putFixed(voice + VOICE_SETTINGS::Bend_Range, value("bend_range").toDouble());
    voice[VOICE_SETTINGS::Channel] = byteOf(value("channel"));
    voice[VOICE_SETTINGS::Program_Change] = byteOf(value("programchange"));
    // This reads the byte just written, so a program change of 255 turns the enable off and any
    // other value turns it on.
    voice[VOICE_SETTINGS::Enable_Program_Change] = voice[VOICE_SETTINGS::Program_Change] != 0xFF ? 1 : 0;
    voice[VOICE_SETTINGS::Transpose] = byteOf(value("transpose"));
}

void writeModline(unsigned char *slot, const QVariantMap &preset, const QString &prefix)
{
    auto value = [&](const char *suffix) { return preset.value(prefix + QLatin1String(suffix)); };
    slot[MODLINE::Source_A]
        = static_cast<unsigned char>(ImageFormatter::sourceMenuNumber(value("source_a").toString()));
    slot[MODLINE::Source_B]
        = static_cast<unsigned char>(ImageFormatter::sourceMenuNumber(value("source_b").toString()));
    putFixed(slot + MODLINE::Gain, value("gain").toDouble());
    slot[MODLINE::Offset] = byteOf(value("offset"));
    slot[MODLINE::Table] = static_cast<unsigned char>(ImageFormatter::tableMenuNumber(value("table").toString()));
    slot[MODLINE::Min] = byteOf(value("min"));
    slot[MODLINE::Max] = byteOf(value("max"));
    slot[MODLINE::Smooth] = byteOf(value("smooth"));
}

// Places modlines 1 to 6 by destination: the first "CC" takes CC1, every later one CC2.
void writeModlines(unsigned char *record, const QVariantMap &preset)
{
    bool cc1Taken = false;
    for (int n = 1; n <= 6; ++n) {
        const QString prefix = QStringLiteral("modline%1_").arg(n);
        const QString destination = preset.value(prefix + QStringLiteral("destination")).toString();
        // -1 marks a destination with no slot. "CC" is settled below, because its slot depends on
        // the earlier rows.
        int slot = slotByDestination.value(destination, -1);
        int ctlNum = -1;
        if (destination == QLatin1String("CC")) {
            // If rows 2 and 4 are both "CC", row 2 fills CC1 and CtlNum1, and row 4 fills CC2 and
            // CtlNum2. A third "CC" row also takes CC2 and overwrites row 4.
            slot = cc1Taken ? SCENE::CC2 : SCENE::CC1;
            ctlNum = cc1Taken ? SCENE::CtlNum2 : SCENE::CtlNum1;
            cc1Taken = true;
        }
        if (slot < 0) {
            continue;
        }
        // Two rows with the same non-CC destination write the same slot, so the later row wins.
        writeModline(record + slot, preset, prefix);
        if (ctlNum >= 0) {
            record[ctlNum] = byteOf(preset.value(prefix + QStringLiteral("cc_number")));
        }
    }
}

void writeKeys(unsigned char *record, const QVariantMap &preset)
{
    for (int k = 1; k <= SCENE::keyCount; ++k) {
        // Key numbers are padded to two digits: key 3, note 2 reads "key03_note2".
        const QString keyName = QStringLiteral("key%1_note").arg(k, 2, 10, QLatin1Char('0'));
        for (int n = 1; n <= SCENE::notesPerKey; ++n) {
            // Notes are laid out key after key: key 2, note 1 lands at Key_1 + notesPerKey.
            record[SCENE::Key_1 + SCENE::notesPerKey * (k - 1) + (n - 1)]
                = byteOf(preset.value(keyName + QString::number(n)));
        }
    }
}

} // namespace

ImageFormatter::ImageFormatter()
    : deviceManager(nullptr)
{
}

void ImageFormatter::formatImage(QVariantMap setlistPresets)
{
    const int count = setlistPresets.size();
    // The trailing () zeroes every byte, so fields never written stay 0. The count is stored
    // before the loop because prepareModlines checks indices against it.
    rawImage.reset(new unsigned char[size_t(count) * SCENE::size]());
    rawImageRecords = count;
    for (int i = 0; i < count; ++i) {
        // Presets are looked up under "0", "1" and so on up to the count. Under any other key
        // scheme the map is empty, and that record gets zeros and code 0.
        formatRecord(rawImage.get() + SCENE::size * i, i, setlistPresets.value(QString::number(i)).toMap());
    }
    // rawImage keeps owning the buffer until the next formatImage replaces it.
    deviceManager.slot_sendPresets(rawImage.get(), count);
}

void ImageFormatter::formatRecord(unsigned char *record, int recordIndex, const QVariantMap &preset)
{
    // The record holds its own index in one byte, so index 256 is stored as 0.
    record[SCENE::index] = lowEightBits(recordIndex);
    writeVoice(record + SCENE::Voice_Settings_A, preset, QStringLiteral("voice_a_"));
    writeVoice(record + SCENE::Voice_Settings_B, preset, QStringLiteral("voice_b_"));
    // This must run before writeModlines: destinations that no row chooses, and both CC numbers,
    // are left at zero.
    prepareModlines(recordIndex);
    writeModlines(record, preset);
    record[SCENE::Note_Mode] = static_cast<unsigned char>(
        codeOf(PresetValues::noteModeTexts, preset.value(QStringLiteral("settings_note_mode")).toString()));
    record[SCENE::Foot_Mode] = static_cast<unsigned char>(
        codeOf(PresetValues::keySafetyTexts, preset.value(QStringLiteral("settings_key_safety_mode")).toString()));
    // Four display characters, from preset_displayname_1 to preset_displayname_4.
    for (int slot = 0; slot < 4; ++slot) {
        record[SCENE::Display_Slot_1 + slot]
            = characterOf(preset.value(QStringLiteral("preset_displayname_%1").arg(slot + 1)));
    }
    writeKeys(record, preset);
}

void ImageFormatter::formatSettings(QVariantMap settings)
{
    // The buffer is reset first, so nothing from the previous settings remains.
    clearSettingsImage(rawSettings);
    putFixed(rawSettings + STANDALONE_SETTINGS::Global_Sensitivity,
             settings.value(QStringLiteral("globalSensitivity")).toDouble());
    rawSettings[STANDALONE_SETTINGS::Select_Sensitivity]
        = selectSensitivityByte(settings.value(QStringLiteral("selectSensitivity")));
    // Both thresholds are constants and are not read from the map.
    rawSettings[STANDALONE_SETTINGS::Off_Threshold] = 5;
    rawSettings[STANDALONE_SETTINGS::On_Threshold] = 10;
    const int midiVolume = settings.value(QStringLiteral("midiVolume")).toInt();
    const int velocityOverride = settings.value(QStringLiteral("velocityOverride")).toInt();
    // Only bit 0 of each value counts: midiVolume 1 and velocityOverride 1 give 0x06, while a
    // value of 2 adds nothing.
    rawSettings[STANDALONE_SETTINGS::flags]
        = static_cast<unsigned char>(((midiVolume & 1) << 1) | ((velocityOverride & 1) << 2));
    qDebug() << "settings velocity override" << unsigned(lowEightBits(velocityOverride));
    deviceManager.slot_sendSettings(rawSettings);
}

int32_t ImageFormatter::toFixedPt(double value)
{
    return fixedPointWireOrder(value);
}

void ImageFormatter::prepareModlines(int recordIndex)
{
    // An index outside the current image does nothing, and that includes every index before the
    // first formatImage.
    if (recordIndex < 0 || recordIndex >= rawImageRecords) {
        return;
    }
    unsigned char *record = rawImage.get() + SCENE::size * recordIndex;
    // Clears the bytes from AftTch up to, but not including, Display_Slot_1.
    std::memset(record + SCENE::AftTch, 0, SCENE::Display_Slot_1 - SCENE::AftTch);
    record[SCENE::CtlNum1] = 0;
    record[SCENE::CtlNum2] = 0;
}

int ImageFormatter::sourceMenuNumber(const QString &text)
{
    return codeOf(PresetValues::sourceTexts, text);
}

int ImageFormatter::tableMenuNumber(const QString &text)
{
    return codeOf(PresetValues::tableTexts, text);
}

unsigned char *ImageFormatter::imageRaw()
{
    return rawImage.get();
}

unsigned char *ImageFormatter::settingsRaw()
{
    return rawSettings;
}

Menu Menus::sourceMenu;
Menu Menus::noteModeMenu;
Menu Menus::tableMenu;
Menu Menus::destinationMenu;
Menu Menus::initModeMenu;
Menu Menus::displayMenu;
Menu Menus::keySafety;

Menu &Menu::operator<<(const QString &entry)
{
    // The first word, if it is a number, is taken off and the rest maps to it: "1 1 Lin" maps the
    // text "1 Lin" to 1. "---" is kept whole and is not mapped.
    QStringList parts = entry.split(QLatin1Char(' '));
    bool isNumber = false;
    const int number = parts.first().toInt(&isNumber);
    QString text = entry;
    if (isNumber) {
        parts.removeFirst();
        text = parts.join(QLatin1Char(' '));
        numbers.insert(text, number);
    }
    // entries keeps separators too, so after a "---" an entry's position no longer equals its
    // number.
    entries.append(text);
    return *this;
}

int Menu::mapIndexOf(QString text) const
{
    // 0 means unmapped, because the numbering starts at 1.
    return numbers.value(text, 0);
}

Menus::Menus()
{
    sourceMenu << "1 Off"
               << "---"
               << "2 +Velocity"
               << "3 -Velocity"
               << "4 +Pressure"
               << "5 -Pressure"
               << "6 +Tilt"
               << "7 -Tilt"
               << "8 +KeyNum"
               << "9 -KeyNum"
               << "10 +Pedal"
               << "11 -Pedal";
    noteModeMenu << "1 Normal"
                 << "2 Legato"
                 << "3 Toggle"
                 << "4 Hold";
    tableMenu << "1 1 Lin"
              << "2 2 Sin"
              << "3 3 Cos"
              << "4 4 Exponential"
              << "5 5 Logarithmic"
              << "6 6 DeadZone";
    destinationMenu << "1 None"
                    << "---"
                    << "2 Note Set"
                    << "3 Note Live"
                    << "4 CC"
                    << "5 Bank"
                    << "6 Program"
                    << "7 OSC"
                    << "8 Pitch Bend"
                    << "9 MMC"
                    << "10 AfterTouch"
                    << "11 Poly AfterTouch"
                    << "12 GarageBand"
                    << "13 HUI"
                    << "---"
                    << "14 X Set"
                    << "15 Y Set";
    initModeMenu << "1 None"
                 << "2 Once"
                 << "3 Always";
    // Number 1 is the blank character; the display shows no K, M, V, W or X.
    const QString displayCharacters = QStringLiteral(" -_0123456789");
    // The blank's entry "1  " splits into "1", "" and "", so the text mapped to 1 is " ".
    for (int i = 0; i < displayCharacters.size(); ++i) {
        displayMenu << QStringLiteral("%1 %2").arg(i + 1).arg(displayCharacters.at(i));
    }
    displayMenu << "---";
    const QString letters = QStringLiteral("ABCDEFGHIJLNOPQRSTUYZ");
    for (int i = 0; i < letters.size(); ++i) {
        // Letters are numbered on from 14: 'A' is 14 and 'Z' is 34.
        displayMenu << QStringLiteral("%1 %2").arg(displayCharacters.size() + 1 + i).arg(letters.at(i));
    }
    keySafety << "1 Multi Key"
              << "2 Single Key";
}
