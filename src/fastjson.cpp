#include "fastjson.h"

#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QVariantList>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// --- Reading ---------------------------------------------------------------------------------

// Qt's reader refuses nesting deeper than 1024; texts nearly that deep are left to it.
constexpr std::size_t maxDepth = 512;

// Whole numbers of up to 18 digits always fit a qlonglong and are read here without Qt's help.
constexpr rapidjson::SizeType maxQuickDigits = 18;

// Numbers come in as their text and are read as Qt's reader reads them: a whole number that fits
// a qlonglong as one, anything else through QByteArray::toDouble, whose result becomes a
// qlonglong when it is whole and fits (so 1.0, 1e2 and -0.0 read as qlonglong).
std::optional<QVariant> quickWholeNumber(const char *text, rapidjson::SizeType length)
{
    const bool negative = text[0] == '-';
    const rapidjson::SizeType digits = length - (negative ? 1 : 0);
    if (digits > maxQuickDigits) {
        return std::nullopt;
    }
    qlonglong value = 0;
    for (const char *digit = text + (negative ? 1 : 0); digit != text + length; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*digit - '0');
    }
    return QVariant(negative ? -value : value);
}

bool fitsLongLong(double value)
{
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0 && std::trunc(value) == value;
}

std::optional<QVariant> numberFromText(const char *text, rapidjson::SizeType length)
{
    if (std::optional<QVariant> whole = quickWholeNumber(text, length)) {
        return whole;
    }
    const QByteArray number = QByteArray::fromRawData(text, int(length));
    bool ok = false;
    if (!number.contains('.') && !number.contains('e') && !number.contains('E')) {
        const qlonglong whole = number.toLongLong(&ok);
        if (ok) {
            return QVariant(whole);
        }
    }
    const double value = number.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return fitsLongLong(value) ? QVariant(qlonglong(value)) : QVariant(value);
}

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF. Checked on the strings as the parser hands them over, escapes decoded: a surrogate
// given as a \u escape without its partner comes out as ED A0..BF and fails the check too.
bool isWellFormedUtf8(const unsigned char *at, const unsigned char *end)
{
    while (at != end) {
        const unsigned char lead = *at++;
        if (lead < 0x80) {
            continue;
        }
        int continuations = 2;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuations = 1;
        } else if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else if (lead < 0xE1 || lead > 0xEF) {
            return false;
        }
        for (; continuations > 0; --continuations, low = 0x80, high = 0xBF) {
            if (at == end || *at < low || *at > high) {
                return false;
            }
            ++at;
        }
    }
    return true;
}

// Strings the fast reader leaves to Qt's: those that are not well-formed UTF-8 (Qt refuses
// them, or keeps an escaped lone surrogate), and those that open with a byte order mark, which
// Qt keeps or drops depending on how the string is written.
bool leftToQt(const char *text, rapidjson::SizeType length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    return (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) || !isWellFormedUtf8(bytes, bytes + length);
}

// Builds the variant tree from the parser's events. Any event it refuses stops the parse.
class VariantBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VariantBuilder>
{
public:
    QVariantMap root;

    bool Default()
    {
        // Numbers arrive only as text (RawNumber).
        return false;
    }
    bool Null()
    {
        return add(QVariant::fromValue(nullptr));
    }
    bool Bool(bool value)
    {
        return add(value);
    }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool)
    {
        const std::optional<QVariant> number = numberFromText(text, length);
        return number && add(*number);
    }
    bool String(const char *text, rapidjson::SizeType length, bool)
    {
        return !leftToQt(text, length) && add(shared(text, length));
    }
    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        if (leftToQt(text, length)) {
            return false;
        }
        open.back().key = shared(text, length);
        return true;
    }
    bool StartObject()
    {
        return push(true);
    }
    bool EndObject(rapidjson::SizeType)
    {
        return pop();
    }
    bool StartArray()
    {
        // A top level that is not an object is left to Qt's reader.
        return !open.empty() && push(false);
    }
    bool EndArray(rapidjson::SizeType)
    {
        return pop();
    }

private:
    struct Container
    {
        bool isObject;
        QVariantMap object;
        QVariantList array;
        QString key;
    };
    std::vector<Container> open;
    // Every preset holds the same value keys, and most of its texts ("Off", "Linear") are those
    // of the other presets: the maps share one copy of each.
    QHash<QByteArray, QString> strings;

    QString shared(const char *text, rapidjson::SizeType length)
    {
        const QByteArray bytes = QByteArray::fromRawData(text, int(length));
        auto found = strings.constFind(bytes);
        if (found == strings.constEnd()) {
            found = strings.insert(QByteArray(text, int(length)), QString::fromUtf8(text, int(length)));
        }
        return *found;
    }

    bool push(bool isObject)
    {
        if (open.size() >= maxDepth) {
            return false;
        }
        open.push_back({isObject, {}, {}, {}});
        return true;
    }

    bool pop()
    {
        Container done = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
            root = std::move(done.object);
            return true;
        }
        return add(done.isObject ? QVariant(done.object) : QVariant(done.array));
    }

    bool add(const QVariant &value)
    {
        if (open.empty()) {
            return false;
        }
        Container &into = open.back();
        if (into.isObject) {
            // Members usually come in key order: each goes at the map's end without a search.
            const int members = into.object.size();
            into.object.insert(into.object.constEnd(), into.key, value);
            // Which of two members of one name Qt keeps depends on where they stand: it decides.
            return into.object.size() > members;
        }
        into.array.append(value);
        return true;
    }
};

// --- Writing ---------------------------------------------------------------------------------

// Whole doubles below this size are written as their digits; larger ones take Qt's formatting.
constexpr double exactWholeLimit = 9007199254740992.0; // 2^53
constexpr qlonglong exactWholeLimitAsInteger = 9007199254740992LL;

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

class IndentedWriter
{
public:
    QByteArray text;

    bool object(const QVariantMap &map, int depth)
    {
        text.append("{\n");
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it != map.constBegin()) {
                text.append(",\n");
            }
            indent(depth + 1);
            text.append('"');
            escaped(it.key());
            text.append("\": ");
            if (!value(it.value(), depth + 1)) {
                return false;
            }
        }
        closeContainer(!map.isEmpty(), depth, '}');
        return true;
    }

private:
    void indent(int depth)
    {
        text.append(4 * depth, ' ');
    }

    void closeContainer(bool hadMembers, int depth, char bracket)
    {
        if (hadMembers) {
            text.append('\n');
        }
        indent(depth);
        text.append(bracket);
    }

    bool array(const QVariantList &list, int depth)
    {
        text.append("[\n");
        for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
            if (it != list.constBegin()) {
                text.append(",\n");
            }
            indent(depth + 1);
            if (!value(*it, depth + 1)) {
                return false;
            }
        }
        closeContainer(!list.isEmpty(), depth, ']');
        return true;
    }

    bool value(const QVariant &value, int depth)
    {
        switch (value.userType()) {
        case QMetaType::QVariantMap:
            return object(value.toMap(), depth);
        case QMetaType::QVariantList:
            return array(value.toList(), depth);
        case QMetaType::QString:
            text.append('"');
            escaped(value.toString());
            text.append('"');
            return true;
        case QMetaType::Bool:
            text.append(value.toBool() ? "true" : "false");
            return true;
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            text.append("null");
            return true;
        case QMetaType::Int:
            whole(value.toInt());
            return true;
        case QMetaType::LongLong:
            return longLong(value);
        case QMetaType::Double:
            return number(value);
        default:
            return qtValue(value);
        }
    }

    void whole(qlonglong number)
    {
        char digits[24];
        const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
        text.append(digits, int(end.ptr - digits));
    }

    // Qt writes every number as a double: a whole number beyond 2^53 comes out rounded.
    bool longLong(const QVariant &value)
    {
        const qlonglong number = value.toLongLong();
        if (number > -exactWholeLimitAsInteger && number < exactWholeLimitAsInteger) {
            whole(number);
            return true;
        }
        return qtValue(value);
    }

    bool number(const QVariant &value)
    {
        const double number = value.toDouble();
        if (!std::isfinite(number)) {
            text.append("null");
        } else if (std::trunc(number) != number) {
            text.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
        } else if (std::abs(number) < exactWholeLimit) {
            whole(qlonglong(number));
        } else {
            return qtValue(value);
        }
        return true;
    }

    // Any other value as Qt's writer puts it in an object: {"":value}, less the five bytes
    // around it. Containers of other kinds (string lists, hashes) are left to Qt's writer whole.
    bool qtValue(const QVariant &value)
    {
        const QByteArray member = QJsonDocument::fromVariant(QVariantMap {{QString(), value}}).toJson(QJsonDocument::Compact);
        const QByteArray written = member.mid(4, member.size() - 5);
        if (written.startsWith('{') || written.startsWith('[')) {
            return false;
        }
        text.append(written);
        return true;
    }

    // As Qt escapes: quotes, backslashes and control characters; UTF-8 for the rest, and a
    // lone surrogate as a \u escape.
    void escaped(const QString &string)
    {
        const ushort *at = string.utf16();
        const ushort *end = at + string.size();
        while (at != end) {
            const ushort unit = *at++;
            if (unit < 0x80) {
                asciiEscaped(unit);
            } else if (unit < 0x800) {
                text.append(char(0xC0 | (unit >> 6)));
                text.append(char(0x80 | (unit & 0x3F)));
            } else if (!QChar::isSurrogate(unit)) {
                text.append(char(0xE0 | (unit >> 12)));
                text.append(char(0x80 | ((unit >> 6) & 0x3F)));
                text.append(char(0x80 | (unit & 0x3F)));
            } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
                const uint codePoint = QChar::surrogateToUcs4(unit, *at++);
                text.append(char(0xF0 | (codePoint >> 18)));
                text.append(char(0x80 | ((codePoint >> 12) & 0x3F)));
                text.append(char(0x80 | ((codePoint >> 6) & 0x3F)));
                text.append(char(0x80 | (codePoint & 0x3F)));
            } else {
                text.append("\\u");
                for (int shift = 12; shift >= 0; shift -= 4) {
                    text.append(hexDigit((unit >> shift) & 0xF));
                }
            }
        }
    }

    void asciiEscaped(ushort unit)
    {
        if (unit >= 0x20 && unit != '"' && unit != '\\') {
            text.append(char(unit));
            return;
        }
        text.append('\\');
        switch (unit) {
        case '"':
        case '\\':
            text.append(char(unit));
            break;
        case '\b':
            text.append('b');
            break;
        case '\f':
            text.append('f');
            break;
        case '\n':
            text.append('n');
            break;
        case '\r':
            text.append('r');
            break;
        case '\t':
            text.append('t');
            break;
        default:
            text.append("u00");
            text.append(hexDigit(unit >> 4));
            text.append(hexDigit(unit & 0xF));
        }
    }
};

} // namespace

namespace FastJson {

std::optional<QVariantMap> readObject(const QByteArray &text)
{
    // The parser takes a NUL byte for the end of the text (the buffer's own ends it).
    if (std::memchr(text.constData(), '\0', std::size_t(text.size()))) {
        return std::nullopt;
    }
    // Parsed in place, in a copy: strings are decoded where they stand instead of copied out.
    QByteArray buffer(text.constData(), text.size());
    rapidjson::InsituStringStream stream(buffer.data());
    VariantBuilder builder;
    rapidjson::Reader reader;
    constexpr unsigned flags
        = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (reader.Parse<flags>(stream, builder).IsError()) {
        return std::nullopt;
    }
    return std::move(builder.root);
}

std::optional<QByteArray> writeIndented(const QVariantMap &map)
{
    IndentedWriter writer;
    if (!writer.object(map, 0)) {
        return std::nullopt;
    }
    writer.text.append('\n');
    return std::move(writer.text);
}

QByteArray indented(const QVariantMap &map)
{
    if (std::optional<QByteArray> text = writeIndented(map)) {
        return *text;
    }
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
}

} // namespace FastJson
