#ifndef PRESETVALUES_H
#define PRESETVALUES_H

#include <QStringList>
#include <QVariantMap>

// The values the editor's fields can show. A map read from a file may hold what no field shows
// as it is: a number beyond its field's range or finer than its steps, a text its menu lacks, a
// value of another kind. The window would show one value while the device got another, so when
// the map is read each such value is replaced by the one the window shows.
namespace PresetValues {

// Menu texts in the order of the device's codes: a text's code is its position.
extern const QStringList sourceTexts;
extern const QStringList tableTexts;
extern const QStringList noteModeTexts;
extern const QStringList keySafetyTexts;

// The preset with the value of every key that a field shows replaced, where it differs, by what
// that field shows of it: a number, or what the field reads as one (a text naming a number, true,
// or 0 for anything else), rounded to the field's decimals and held within its range; a menu's
// text, or the default preset's value for a text the menu lacks. A key a field shows that the
// preset lacks gets the default preset's value; every other value stays as it is, and each
// replaced or added value gets a log line.
QVariantMap asShown(const QVariantMap &preset, const QVariantMap &defaults);

// The same for the global settings: the sensitivities as their sliders' positions show them, the
// switches as 1 or 0 by their check boxes.
QVariantMap settingsAsShown(const QVariantMap &settings);

} // namespace PresetValues

#endif // PRESETVALUES_H
