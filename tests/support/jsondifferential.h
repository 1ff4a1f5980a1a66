#ifndef JSONDIFFERENTIAL_H
#define JSONDIFFERENTIAL_H

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Qt's JSON reader and writer against the quick road of FastJson, for the differential test and
// its fuzz target. Each check returns the first difference found, empty when there is none.
namespace JsonDifferential {

// Where two variant trees differ: value types, whole-number types, doubles bit for bit, keys and
// their order, list lengths. Empty when they are the same.
QString firstDifference(const QVariant &expected, const QVariant &actual, const QString &where = QString());

// The text's top-level object as Qt reads the data files; none when Qt finds an error or no
// object at the top.
std::optional<QVariantMap> qtObject(const QByteArray &text);

// The fast reader gives either nothing (Qt then reads) or exactly Qt's object; it never takes
// a text that Qt refuses.
QString readDifference(const QByteArray &text);

// The fast writer gives Qt's indented text byte for byte.
QString writeDifference(const QVariantMap &map);

} // namespace JsonDifferential

#endif // JSONDIFFERENTIAL_H
