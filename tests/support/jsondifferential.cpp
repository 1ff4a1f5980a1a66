/*
 * Checks FastJson against Qt's JSON code and returns the first difference as text, with an empty
 * string meaning none. `firstDifference` walks two variant trees recursively through
 * `mapDifference` and `listDifference`, building a path to the first mismatch. `readDifference`
 * parses a text with both readers and compares the resulting trees. `writeDifference` compares the
 * bytes each writer produces for one map.
 */
#include "jsondifferential.h"

#include "fastjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariantList>

#include <cstring>

namespace JsonDifferential {

namespace {

// Texts in messages are shown as JSON, so control characters and NULs stay visible.
QString shown(const QStringList &texts)
{
    // A compact JSON array of the texts, so quotes, control characters and NULs appear escaped.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QString describe(const QVariant &value)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(value.typeName()), shown({value.toString()}));
}

bool sameBits(double expected, double actual)
{
    // Compares raw bits: 0.0 and -0.0 differ, and the same NaN bit pattern counts as equal, unlike
    // with `==`.
    return std::memcmp(&expected, &actual, sizeof expected) == 0;
}

QString mapDifference(const QVariantMap &expected, const QVariantMap &actual, const QString &where)
{
    // QVariantMap returns its keys sorted, so this compares the two key sets.
    if (expected.keys() != actual.keys()) {
        return QStringLiteral("%1: keys %2 instead of %3")
            .arg(where, shown(actual.keys()), shown(expected.keys()));
    }
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Each key is appended as a one-element JSON array: key "a", then list index 2, gives the
        // path `/["a"][2]`.
        const QString difference = firstDifference(it.value(), actual.value(it.key()), where + '/' + shown({it.key()}));
        if (!difference.isEmpty()) {
            return difference;
        }
    }
    return QString();
}

QString listDifference(const QVariantList &expected, const QVariantList &actual, const QString &where)
{
    if (expected.size() != actual.size()) {
        return QStringLiteral("%1: %2 elements instead of %3").arg(where).arg(actual.size()).arg(expected.size());
    }
    for (int i = 0; i < expected.size(); ++i) {
        const QString difference = firstDifference(expected.at(i), actual.at(i), QStringLiteral("%1[%2]").arg(where).arg(i));
        if (!difference.isEmpty()) {
            return difference;
        }
    }
    return QString();
}

} // namespace

QString firstDifference(const QVariant &expected, const QVariant &actual, const QString &where)
{
    // Types are compared first, so int 1 against double 1.0 is reported as a difference.
    if (expected.userType() != actual.userType()) {
        return QStringLiteral("%1: %2 instead of %3").arg(where, describe(actual), describe(expected));
    }
    switch (expected.userType()) {
    case QMetaType::QVariantMap:
        return mapDifference(expected.toMap(), actual.toMap(), where);
    case QMetaType::QVariantList:
        return listDifference(expected.toList(), actual.toList(), where);
    case QMetaType::Double:
        return sameBits(expected.toDouble(), actual.toDouble())
            ? QString()
            : QStringLiteral("%1: %2 instead of %3")
                  .arg(where)
                  .arg(actual.toDouble(), 0, 'g', 17)
                  .arg(expected.toDouble(), 0, 'g', 17);
    default:
        // Other types, including strings and whole numbers, are compared with QVariant's `==`.
        return expected == actual ? QString()
                                  : QStringLiteral("%1: %2 instead of %3").arg(where, describe(actual), describe(expected));
    }
}

std::optional<QVariantMap> qtObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A parse error or a top-level array both give no object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object().toVariantMap();
}

QString readDifference(const QByteArray &text)
{
    const std::optional<QVariantMap> fast = FastJson::readObject(text);
    // The fast reader may decline any text; Qt then reads it, so declining is never a difference.
    if (!fast) {
        return QString();
    }
    const std::optional<QVariantMap> qt = qtObject(text);
    if (!qt) {
        return QStringLiteral("the fast reader took a text that Qt refuses");
    }
    // Qt's object is the expected side and the fast reader's object the actual one.
    return firstDifference(*qt, *fast);
}

QString writeDifference(const QVariantMap &map)
{
    const QByteArray qt = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
    const std::optional<QByteArray> fast = FastJson::writeIndented(map);
    if (!fast) {
        return QStringLiteral("the fast writer gave no text");
    }
    if (*fast == qt) {
        return QString();
    }
    int at = 0;
    // Finds the first differing byte; when one text is a prefix of the other, `at` ends at the
    // shorter length.
    while (at < qt.size() && at < fast->size() && qt.at(at) == fast->at(at)) {
        ++at;
    }
    // Up to 40 bytes from the first difference are shown for each text.
    return QStringLiteral("texts differ from byte %1: %2 instead of %3")
        .arg(at)
        .arg(QString::fromUtf8(fast->mid(at, 40)), QString::fromUtf8(qt.mid(at, 40)));
}

} // namespace JsonDifferential
