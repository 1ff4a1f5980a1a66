#include "presetvalues.h"

#include <QDebug>
#include <QHash>
#include <QStringList>

#include <cmath>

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
    QStringList items = {};
};

Field number(double minimum, double maximum, int decimals = 0)
{
    return {Field::Kind::Number, minimum, maximum, decimals};
}

Field menu(const QStringList &items)
{
    return {Field::Kind::Menu, 0, 0, 0, items};
}

const QString ccDestination = QStringLiteral("CC");
constexpr int ccNumberMinimum = 0;

// The fields of the preset keys: the ranges of the forms' spin boxes and the items of their
// menus, with the menus that modline row 1 replaces.
QHash<QString, Field> builtPresetFields()
{
    QHash<QString, Field> fields;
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
        fields.insert(prefix + QStringLiteral("destination"),
            noteVelocityRow ? menu({QStringLiteral("Note")})
                            : menu({QStringLiteral("Off"), QStringLiteral("Bend"), ccDestination,
                                QStringLiteral("Channel Pressure"), QStringLiteral("Poly Aftertouch")}));
        fields.insert(prefix + QStringLiteral("cc_number"), {Field::Kind::CcNumber, -1, 127});
        fields.insert(prefix + QStringLiteral("source_a"), menu(noteVelocityRow ? velocities : sources));
        fields.insert(prefix + QStringLiteral("source_b"),
            menu(noteVelocityRow ? QStringList {QStringLiteral("Off")} + velocities : sources));
        fields.insert(prefix + QStringLiteral("gain"), number(-999.0, 999.99, 2));
        fields.insert(prefix + QStringLiteral("offset"), number(-999, 999));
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

const QHash<QString, Field> &presetFields()
{
    static const QHash<QString, Field> fields = builtPresetFields();
    return fields;
}

// The sliders' positions are hundredths of a sensitivity.
const QHash<QString, Field> &settingsFields()
{
    static const QHash<QString, Field> fields = {
        {QStringLiteral("globalSensitivity"), number(0.0, 5.0, 2)},
        {QStringLiteral("selectSensitivity"), number(0.0, 5.0, 2)},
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

// The number as its field shows it: rounded to the field's decimals and held within its range.
// A number the field shows as it is stays as it is.
QVariant shownNumber(const Field &field, const QVariant &value)
{
    const double number = numberRead(field, value);
    const double scale = std::pow(10.0, field.decimals);
    const double shown = std::round(qBound(field.minimum, number, field.maximum) * scale) / scale;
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

// The field of a modline's CC number: its own range while the row's destination, as the row
// shows it, is "CC".
Field ccNumberField(const Field &field, const QString &key, const QVariantMap &preset, const QVariantMap &defaults)
{
    const QString destinationKey = QString(key).replace(QLatin1String("cc_number"), QLatin1String("destination"));
    const QVariant destination = preset.contains(destinationKey)
        ? shownText(presetFields().value(destinationKey), preset.value(destinationKey), defaults.value(destinationKey))
        : QVariant();
    Field shownBy = field;
    if (destination.toString() == ccDestination) {
        shownBy.minimum = ccNumberMinimum;
    }
    return shownBy;
}

// The map with each value of a key that has a field replaced by what that field shows of it,
// with a log line; a key the map lacks stays missing.
QVariantMap shownBy(const QHash<QString, Field> &fields, const QVariantMap &map, const QVariantMap &defaults)
{
    QVariantMap result = map;
    for (auto kept = map.constBegin(); kept != map.constEnd(); ++kept) {
        const auto found = fields.constFind(kept.key());
        if (found == fields.constEnd()) {
            continue;
        }
        const Field field
            = found->kind == Field::Kind::CcNumber ? ccNumberField(*found, kept.key(), map, defaults) : *found;
        const QVariant shown = shownValue(field, kept.value(), defaults.value(kept.key()));
        if (shown.userType() != kept.value().userType() || shown != kept.value()) {
            qDebug() << "A value its field cannot show:" << kept.key() << kept.value()
                     << "is kept as the window shows it:" << shown;
            result.insert(kept.key(), shown);
        }
    }
    return result;
}

// The preset with each key it lacks that a field shows given the default preset's value, with a
// log line: the field shows that value, so the device and the store get it too.
QVariantMap withMissingValues(const QVariantMap &preset, const QVariantMap &defaults)
{
    QVariantMap result = preset;
    for (auto field = presetFields().constBegin(); field != presetFields().constEnd(); ++field) {
        if (!result.contains(field.key()) && defaults.contains(field.key())) {
            qDebug() << "A missing value is kept as the window shows it:" << field.key() << defaults.value(field.key());
            result.insert(field.key(), defaults.value(field.key()));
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
    return shownBy(presetFields(), withMissingValues(preset, defaults), defaults);
}

QVariantMap settingsAsShown(const QVariantMap &settings)
{
    // No setting is a menu: none needs a default.
    return shownBy(settingsFields(), settings, QVariantMap());
}

} // namespace PresetValues
