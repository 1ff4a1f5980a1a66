#ifndef FASTJSON_H
#define FASTJSON_H

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// A quicker road for the JSON files the editor reads and writes whole, giving exactly what Qt's
// JSON classes give. Whatever it does not take, Qt's own reader or writer handles, so Qt keeps
// deciding what is unreadable.
namespace FastJson {

// The text's top-level object as QJsonDocument::fromJson(text).object().toVariantMap() gives it:
// the same keys, values and value types (whole numbers that fit as qlonglong, other numbers as
// double, null as nullptr). None when the text is not one the fast reader takes: not JSON, a top
// level that is not an object, very deep nesting, a NUL byte, an escaped lone surrogate, a string
// that opens with a byte order mark, two members of one name in an object.
std::optional<QVariantMap> readObject(const QByteArray &text);

// The bytes QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented) gives. None when the
// map holds a container kind other than QVariantMap and QVariantList.
std::optional<QByteArray> writeIndented(const QVariantMap &map);

// writeIndented, or Qt's writer where it gives none.
QByteArray indented(const QVariantMap &map);

} // namespace FastJson

#endif // FASTJSON_H
