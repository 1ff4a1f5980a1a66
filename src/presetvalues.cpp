#include "presetvalues.h"

#include <QDebug>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// How the field of a key shows what it is given.
struct Field
{
    enum class Kind {
        // A spin box or slider: a number, rounded to its decimals and held within its range.
        Number,
        // A menu or a group of radio buttons: one of its texts, exactly.
        Menu,
        // A check box: on for what reads as true (true, a number but 0, a text but "", "0" and
        // "false"), off for everything else.
        Switch,
        // A modline's CC number: a number of the CC number field, which the device gets only
        // while the row's destination is "CC". Otherwise the field is off and the row may keep
        // -1, the default preset's "no number".
        CcNumber,
    };
    Kind kind;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    // 10 to the power of the decimals.
    double scale = 1;
    // Of a menu its texts; of a CC number those of its row's destination menu.
    QSet<QString> items = {};
    // Of a CC number: the key of its row's destination.
    QString destinationKey = {};
};

Field number(double minimum, double maximum, int decimals = 0)
{
    return {Field::Kind::Number, minimum, maximum, decimals, std::pow(10.0, decimals)};
}

Field menu(const QStringList &items)
{
    return {Field::Kind::Menu, 0, 0, 0, 1, QSet<QString>(items.cbegin(), items.cend())};
}

Field ccNumber(const QString &rowPrefix, const Field &destination)
{
    return {Field::Kind::CcNumber, 0, 127, 0, 1, destination.items, rowPrefix + QStringLiteral("destination")};
}

const QString ccDestination = QStringLiteral("CC");
constexpr int noCcNumber = -1;

// Kept in key order, as a QVariantMap keeps its keys: a map and its fields are walked together.
using Fields = QMap<QString, Field>;

// The fields of the preset keys: the ranges of the forms' spin boxes and the items of their
// menus, with the menus that modline row 1 replaces.
Fields builtPresetFields()
{
    Fields fields;
    const QStringList displayCharacters = {QString(), QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("A"),
        QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
        QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("L"),
        QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R"),
        QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("Y"), QStringLiteral("Z")};
    for (int slot = 1; slot <= 4; ++slot) {
        fields.insert(QStringLiteral("preset_displayname_%1").arg(slot), menu(displayCharacters));
    }
    fields.insert(QStringLiteral("settings_note_mode"), menu(PresetValues::noteModeTexts));
    fields.insert(QStringLiteral("settings_key_safety_mode"), menu(PresetValues::keySafetyTexts));

    for (const QString &voice : {QStringLiteral("voice_a_"), QStringLiteral("voice_b_")}) {
        fields.insert(voice + QStringLiteral("bank"), number(-1, 127));
        fields.insert(voice + QStringLiteral("bend_range"), number(1, 12));
        fields.insert(voice + QStringLiteral("programchange"), number(-1, 127));
        fields.insert(voice + QStringLiteral("transpose"), number(-12, 12));
    }
    // Voice B is switched off by channel 0; voice A cannot be.
    fields.insert(QStringLiteral("voice_a_channel"), number(1, 16));
    fields.insert(QStringLiteral("voice_b_channel"), number(0, 16));

    const QStringList &sources = PresetValues::sourceTexts;
    const QStringList velocities = {QStringLiteral("Velocity"), QStringLiteral("Velocity (Inverted)")};
    for (int row = 1; row <= 6; ++row) {
        const QString prefix = QStringLiteral("modline%1_").arg(row);
        const bool noteVelocityRow = row == 1;
        const Field destination = noteVelocityRow
            ? menu({QStringLiteral("Note")})
            : menu({QStringLiteral("Off"), QStringLiteral("Bend"), ccDestination, QStringLiteral("Channel Pressure"),
                QStringLiteral("Poly Aftertouch")});
        fields.insert(prefix + QStringLiteral("destination"), destination);
        fields.insert(prefix + QStringLiteral("cc_number"), ccNumber(prefix, destination));
        fields.insert(prefix + QStringLiteral("source_a"), menu(noteVelocityRow ? velocities : sources));
        fields.insert(prefix + QStringLiteral("source_b"),
            menu(noteVelocityRow ? QStringList {QStringLiteral("Off")} + velocities : sources));
        fields.insert(prefix + QStringLiteral("gain"), number(-999.0, 999.99, 2));
        fields.insert(prefix + QStringLiteral("offset"), number(-128, 127));
        fields.insert(prefix + QStringLiteral("table"),
            menu(PresetValues::tableTexts));
        fields.insert(prefix + QStringLiteral("min"), number(0, 127));
        fields.insert(prefix + QStringLiteral("max"), number(0, 127));
    }

    for (int key = 1; key <= 13; ++key) {
        for (int note = 1; note <= 5; ++note) {
            fields.insert(QStringLiteral("key%1_note%2").arg(key, 2, 10, QLatin1Char('0')).arg(note), number(-1, 127));
        }
    }
    return fields;
}

const Fields &presetFields()
{
    static const Fields fields = builtPresetFields();
    return fields;
}

// The sliders' positions are hundredths of a sensitivity.
const Fields &settingsFields()
{
    static const Fields fields = {
        {QStringLiteral("globalSensitivity"), number(0.0, 5.0, 2)},
        {QStringLiteral("selectSensitivity"), number(0.0, 2.55, 2)},
        {QStringLiteral("midiVolume"), {Field::Kind::Switch}},
        {QStringLiteral("velocityOverride"), {Field::Kind::Switch}},
    };
    return fields;
}

bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The number a field reads from the value, as its recall reads it: a whole-number field takes a
// text only when it names a whole number, and whatever reads as no number, not a number included,
// reads as 0. A number stays as it is, however large, for the range to hold.
double numberRead(const Field &field, const QVariant &value)
{
    double number = 0;
    if (isNumber(value)) {
        number = value.toDouble();
    } else if (field.decimals == 0) {
        number = double(value.toLongLong());
    } else {
        number = value.toDouble();
    }
    return std::isnan(number) ? 0 : number;
}

// The number held within the field's range and rounded to its decimals.
double heldAndRounded(const Field &field, double number)
{
    return std::round(qBound(field.minimum, number, field.maximum) * field.scale) / field.scale;
}

// The number as its field shows it: rounded to the field's decimals and held within its range.
// A number the field shows as it is stays as it is.
QVariant shownNumber(const Field &field, const QVariant &value)
{
    const double number = numberRead(field, value);
    const double shown = heldAndRounded(field, number);
    if (isNumber(value) && shown == number) {
        return value;
    }
    return field.decimals == 0 ? QVariant(int(shown)) : QVariant(shown);
}

// The text the menu shows; one it does not hold shows as the default preset's value.
QVariant shownText(const Field &field, const QVariant &value, const QVariant &fallback)
{
    const QString text = value.toString();
    if (!field.items.contains(text)) {
        return fallback;
    }
    return value.userType() == QMetaType::QString ? value : QVariant(text);
}

QVariant shownSwitch(const QVariant &value)
{
    if (value.userType() == QMetaType::Bool) {
        return value;
    }
    const int shown = value.toBool() ? 1 : 0;
    return isNumber(value) && value.toDouble() == shown ? value : QVariant(shown);
}

QVariant shownValue(const Field &field, const QVariant &value, const QVariant &fallback)
{
    switch (field.kind) {
    case Field::Kind::Menu:
        return shownText(field, value, fallback);
    case Field::Kind::Switch:
        return shownSwitch(value);
    case Field::Kind::Number:
    case Field::Kind::CcNumber:
        break;
    }
    return shownNumber(field, value);
}

// Whether the field shows the value as it is, told without converting it: a text of its menu, a
// number of the field's type within its range and decimals (for a CC number, within the range it
// has whatever the row's destination). False where only the conversion can tell.
bool shownAsItIs(const Field &field, const QVariant &value)
{
    const void *data = value.constData();
    const int type = value.userType();
    switch (type) {
    case QMetaType::QString:
        return field.kind == Field::Kind::Menu && field.items.contains(*static_cast<const QString *>(data));
    case QMetaType::LongLong:
    case QMetaType::Int: {
        if (field.kind != Field::Kind::Number && field.kind != Field::Kind::CcNumber) {
            return false;
        }
        const qlonglong number
            = type == QMetaType::Int ? *static_cast<const int *>(data) : *static_cast<const qlonglong *>(data);
        return number >= field.minimum && number <= field.maximum;
    }
    case QMetaType::Double: {
        const double number = *static_cast<const double *>(data);
        return field.kind == Field::Kind::Number && heldAndRounded(field, number) == number;
    }
    default:
        return false;
    }
}

// The field of a modline's CC number: its own range while the row's destination, as the row
// shows it, is "CC"; otherwise it may also keep the "no number". A destination the map lacks is
// the default preset's, as the map is kept.
Field ccNumberField(const Field &field, const QVariantMap &map, const QVariantMap &defaults)
{
    const QString &key = field.destinationKey;
    const auto kept = map.constFind(key);
    const QVariant destination = kept != map.constEnd() ? kept.value() : defaults.value(key);
    Field shownBy = field;
    // The field holds the texts of the destination's menu.
    if (shownText(field, destination, defaults.value(key)).toString() != ccDestination) {
        shownBy.minimum = noCcNumber;
    }
    return shownBy;
}

// Puts into the result the value of the key as its field shows it, with a log line, where that
// differs from the value.
void replaceByShown(QVariantMap &result, const QString &key, const QVariant &value, const Field &field,
    const QVariantMap &map, const QVariantMap &defaults)
{
    const Field shownBy = field.kind == Field::Kind::CcNumber ? ccNumberField(field, map, defaults) : field;
    // Only a menu falls back to the default preset's value.
    const QVariant fallback = field.kind == Field::Kind::Menu ? defaults.value(key) : QVariant();
    const QVariant shown = shownValue(shownBy, value, fallback);
    if (shown.userType() != value.userType() || shown != value) {
        qDebug() << "A value its field cannot show:" << key << value << "is kept as the window shows it:" << shown;
        result.insert(key, shown);
    }
}

// The same, told cheaply first for the usual value that its field shows as it is.
void keepAsShown(QVariantMap &result, const QString &key, const QVariant &value, const Field &field,
    const QVariantMap &map, const QVariantMap &defaults)
{
    if (!shownAsItIs(field, value)) {
        replaceByShown(result, key, value, field, map, defaults);
    }
}

// Whether the two keys are one text, told by their bytes: QString's own comparison costs several
// times as much, and a read of the store makes one for each key of each preset.
bool sameKey(const QString &one, const QString &other)
{
    return one.size() == other.size()
        && std::memcmp(one.constData(), other.constData(), size_t(one.size()) * sizeof(QChar)) == 0;
}

// Walks `kept` on to the first key that is not before `key`; whether it is that key.
bool walkedTo(QVariantMap::const_iterator &kept, QVariantMap::const_iterator end, const QString &key)
{
    for (; kept != end; ++kept) {
        if (sameKey(kept.key(), key)) {
            return true;
        }
        if (key < kept.key()) {
            return false;
        }
    }
    return false;
}

// The map with each value of a key that has a field replaced by what that field shows of it, and
// each such key it lacks given the default's value as the field shows it, each with a log line;
// a key the defaults lack too stays missing. The map is copied only when a value changes.
QVariantMap shownBy(const Fields &fields, const QVariantMap &map, const QVariantMap &defaults)
{
    QVariantMap result = map;
    auto kept = map.constBegin();
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
        if (walkedTo(kept, map.constEnd(), field.key())) {
            keepAsShown(result, field.key(), kept.value(), field.value(), map, defaults);
            ++kept;
            continue;
        }
        const auto fallback = defaults.constFind(field.key());
        if (fallback != defaults.constEnd()) {
            // The field shows that value, so the device and the store get it too.
            qDebug() << "A missing value is kept as the window shows it:" << field.key() << fallback.value();
            result.insert(field.key(), fallback.value());
            keepAsShown(result, field.key(), fallback.value(), field.value(), map, defaults);
        }
    }
    return result;
}

} // namespace

namespace PresetValues {

const QStringList sourceTexts = {
    QStringLiteral("Off"),
    QStringLiteral("Velocity"),
    QStringLiteral("Velocity (Inverted)"),
    QStringLiteral("Pressure"),
    QStringLiteral("Pressure (Inverted)"),
    QStringLiteral("Tilt"),
    QStringLiteral("Tilt (Inverted)"),
    QStringLiteral("KeyNum"),
    QStringLiteral("KeyNum (Inverted)"),
    QStringLiteral("Pedal"),
    QStringLiteral("Pedal (Inverted)"),
};
const QStringList tableTexts = {
    QStringLiteral("Linear"),      QStringLiteral("Sine"),        QStringLiteral("Cosine"),
    QStringLiteral("Exponential"), QStringLiteral("Logarithmic"), QStringLiteral("DeadZone"),
};
const QStringList noteModeTexts = {
    QStringLiteral("Normal"),
    QStringLiteral("Legato"),
    QStringLiteral("Toggle"),
    QStringLiteral("Hold"),
};
const QStringList keySafetyTexts = {QStringLiteral("MultiKey"), QStringLiteral("SingleKey")};

QVariantMap asShown(const QVariantMap &preset, const QVariantMap &defaults)
{
    return shownBy(presetFields(), preset, defaults);
}

QVariantMap settingsAsShown(const QVariantMap &settings)
{
    // No setting is a menu: none needs a default, and none the file lacks is added.
    return shownBy(settingsFields(), settings, QVariantMap());
}

} // namespace PresetValues
