// The data files' quick JSON road against Qt's reader and writer: the same maps and value types
// from the same text, the same bytes from the same map, on the editor's own files and on
// generated maps full of awkward values.
#include "editorundertest.h"
#include "fastjson.h"
#include "importexporthandler.h"
#include "jsondifferential.h"
#include "presetinterface.h"
#include "testbundle.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The fixtures directory comes from a compile definition.
const QString fixtures = QStringLiteral(VANTELO_TEST_FIXTURES);
// The shipped presets sit two levels above the fixtures under resources/presets. cleanPath removes
// the .. parts.
const QString shippedPresets = QDir::cleanPath(fixtures + QStringLiteral("/../../resources/presets"));

// The text as the data files hold it, and the map as the editor holds it before a write.
QByteArray qtText(const QVariantMap &map)
{
    // Indented is the layout the tests treat as the data files' form. Compact text is built
    // separately where a row needs it.
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
}

// An object holding lists nested that deep.
QByteArray nested(int depth)
{
    // depth 3 gives {"a": [[[]]]}: that many opening brackets followed at once by as many closing
    // ones, so only the nesting grows with depth.
    return "{\"a\": " + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// The ends of each range of UTF-8 sequences that Qt's reader refuses, beside the nearest ones it
// takes, in a string and in a key: a quick reader that took one of the refused would read a file
// Qt calls unreadable, and it would be saved over without the copy set aside.
void addUtf8LimitRows()
{
    // Each entry holds a label for the row name, the raw bytes, and whether the fast reader must
    // take the text.
    struct Sequence
    {
        const char *what;
        QByteArray bytes;
        bool fastRoad;
    };
    QList<Sequence> sequences = {{"over-long 3-byte", "\xe0\x80\x80", false},
        {"over-long 3-byte", "\xe0\x9f\xbf", false}, {"U+0800", "\xe0\xa0\x80", true},
        {"U+D7FF", "\xed\x9f\xbf", true}, {"surrogate", "\xed\xa0\x80", false},
        {"surrogate", "\xed\xbf\xbf", false}, {"U+E000", "\xee\x80\x80", true},
        {"over-long 4-byte", "\xf0\x80\x80\x80", false}, {"over-long 4-byte", "\xf0\x8f\xbf\xbf", false},
        {"U+10000", "\xf0\x90\x80\x80", true}, {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false}, {"beyond U+10FFFF", "\xf4\xbf\xbf\xbf", false}};
    // Every byte from 0xf5 to 0xff is added as a lead byte followed by three continuation bytes,
    // all marked refused: 11 more sequences.
    for (int lead = 0xf5; lead <= 0xff; ++lead) {
        sequences.append({"lead byte", QByteArray(1, char(lead)) + "\x80\x80\x80", false});
    }
    for (const Sequence &sequence : qAsConst(sequences)) {
        // arg with two strings fills %1 and %2 and leaves %3, which each row then fills with
        // string or key. Lead 0xf5, for example, gives "UTF-8 lead byte F5 80 80 80 in a key".
        const QString name = QStringLiteral("UTF-8 %1 %2 in a %3")
                                 .arg(QLatin1String(sequence.what), QLatin1String(sequence.bytes.toHex(' ').toUpper()));
        // Rows go to whichever _data slot calls this, into its text and fastRoad columns. Inside a
        // string the bytes sit between x and y, so they are neither first nor last.
        QTest::newRow(qPrintable(name.arg(QLatin1String("string"))))
            << "{\"a\": \"x" + sequence.bytes + "y\"}" << sequence.fastRoad;
        QTest::newRow(qPrintable(name.arg(QLatin1String("key"))))
            << "{\"" + sequence.bytes + "\": 1}" << sequence.fastRoad;
    }
}

QVariantMap qtRead(const QByteArray &text)
{
    // A text Qt refuses comes back as an empty map.
    return JsonDifferential::qtObject(text).value_or(QVariantMap());
}

// The benchmark's full store: 1000 presets, numbers as the editors store them (ints).
QVariantMap largeStore()
{
    PresetInterface keys;
    QVariantMap store;
    // Each preset takes the key for the count already in the store, so indices run 0, 1, 2 as
    // presets are inserted.
    for (const QVariantMap &preset : EditorUnderTest::numberedPresets(PresetInterface::maxPresets)) {
        store.insert(keys.slotGetPresetStringFromInt(store.size()), preset);
    }
    return store;
}

// Every preset of the fixture collection as the version 1.0 import converts it, in a store.
QVariantMap convertedCollection()
{
    PresetInterface store;
    ImportExportHandler handler(&store);
    QVariantMap converted;
    const QVariantMap presets = qtRead(TestBundle::readFile(fixtures + QStringLiteral("/v1_collection.json")))
                                    .value(QStringLiteral("Vantelo"))
                                    .toMap()
                                    .value(QStringLiteral("Presets"))
                                    .toMap();
    for (const QVariant &entry : presets) {
        // The converter is fed one preset at a time through oldPresetMap, set from the entry's
        // data map just before each slotConvertPreset call.
        handler.oldPresetMap = entry.toMap().value(QStringLiteral("data")).toMap();
        // Converted presets are keyed by running index, as in largeStore, not by their keys in the
        // fixture.
        converted.insert(store.slotGetPresetStringFromInt(converted.size()), handler.slotConvertPreset());
    }
    return converted;
}

// --- Generated maps ------------------------------------------------------------------------

constexpr double twoTo53 = 9007199254740992.0;

class AwkwardValues
{
public:
    // Seeded, so every run produces the same sequence of maps and a failing round number can be
    // reproduced.
    explicit AwkwardValues(quint32 seed)
        : random(seed)
    {
    }

    QVariantMap map(int depth)
    {
        QVariantMap map;
        // Zero to five members with random keys. A repeated key replaces the earlier value, so a
        // map can end up with fewer members.
        const int members = int(random.bounded(6));
        for (int i = 0; i < members; ++i) {
            map.insert(string(), value(depth + 1));
        }
        return map;
    }

    // A chain of maps and lists, deeper than any data file.
    QVariantMap deep(int depth)
    {
        QVariant inner = number();
        for (int level = 0; level < depth; ++level) {
            // Even levels wrap the value in a one-element list and odd levels in a one-member map.
            // deep(3) is therefore a list inside a map inside a list around one number, all under
            // the key deep.
            inner = level % 2 ? QVariant(QVariantMap {{string(), inner}}) : QVariant(QVariantList {inner});
        }
        return {{QStringLiteral("deep"), inner}};
    }

private:
    QRandomGenerator random;

    QVariant value(int depth)
    {
        // Below depth 4 the draw is 0 to 8, which reaches maps (7) and lists (8). From depth 4 it
        // is 0 to 6, scalars only, so nesting stops. Starting from map(0), containers appear at
        // value depths 1 to 3 at most. Numbers (1, 2) and strings (0, 6) each take two cases.
        switch (random.bounded(depth < 4 ? 9 : 7)) {
        case 0:
            return string();
        case 1:
        case 2:
            return number();
        case 3:
            return int(random.generate());
        case 4:
            return qlonglong(random.generate64());
        case 5:
            // One draw in three gives an invalid QVariant; the rest split evenly between a random
            // bool and a null pointer.
            return random.bounded(3) == 0 ? QVariant() : random.bounded(2) ? QVariant(bool(random.bounded(2)))
                                                                           : QVariant::fromValue(nullptr);
        case 6:
            return string();
        case 7:
            return map(depth);
        default:
            return list(depth);
        }
    }

    QVariantList list(int depth)
    {
        QVariantList list;
        const int elements = int(random.bounded(6));
        for (int i = 0; i < elements; ++i) {
            list.append(value(depth + 1));
        }
        return list;
    }

    QVariant number()
    {
        static const QList<QVariant> awkward = {0.0, -0.0, twoTo53, twoTo53 + 2, -twoTo53, qlonglong(twoTo53) + 1,
            9223372036854775807LL, qlonglong(std::numeric_limits<qint64>::min()), 9223372036854775808.0,
            18446744073709551616.0, 1e15, 1e16, 1e20, 1e21, 1e300, -1e300, 5e-324, 2.2250738585072014e-308, 1e-7,
            0.1, 1.0 / 3, 123.456, -0.5, std::numeric_limits<double>::max(), qQNaN(), qInf(), -qInf(),
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        // Four kinds of number, equally likely: a listed edge value, a raw bit pattern, a shifted
        // 64-bit integer, or a decimal fraction.
        switch (random.bounded(4)) {
        case 0:
            return awkward.at(int(random.bounded(awkward.size())));
        case 1: {
            // Any bit pattern: subnormals, huge and tiny values, NaNs.
            const quint64 bits = random.generate64();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 2:
            // The unsigned value is shifted right by 0 to 63 bits before the signed cast. Negative
            // values come only with no shift; otherwise the integers are non-negative, of every
            // size down to 0 or 1.
            return double(qint64(random.generate64() >> random.bounded(64)));
        default:
            // A random int divided by 10 to a power from 0 to 11. For example, 12345 over 10^3
            // gives 12.345, so fractions with many digits appear.
            return double(int(random.generate())) / std::pow(10.0, random.bounded(12));
        }
    }

    QString string()
    {
        static const QList<QChar> alphabet = {QChar('a'), QChar('Z'), QChar('0'), QChar(' '), QChar('"'), QChar('\\'),
            QChar('/'), QChar('\n'), QChar('\t'), QChar('\b'), QChar('\f'), QChar('\r'), QChar(0x01), QChar(0x1f),
            QChar(0), QChar(0x7f), QChar(0xe9), QChar(0x20ac), QChar(0x2028), QChar(0xfeff), QChar(0xfffe),
            QChar(0xffff), QChar(0xd83d), QChar(0xde00), QChar(0xdbff), QChar(0xdc00)};
        QString text;
        // Zero to eleven characters.
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i) {
            if (random.bounded(8) == 0) {
                // A whole non-BMP character; lone surrogates come from the alphabet.
                const uint codePoint = 0x10000 + random.bounded(0xfffff);
                // bounded(0xfffff) stays below 0xfffff, so code points run from 0x10000 to
                // 0x10fffe and each becomes a surrogate pair in the QString.
                text.append(QString::fromUcs4(&codePoint, 1));
            } else {
                // The alphabet holds characters that need escaping, control characters, NUL, and
                // both halves of surrogates. Two picks in a row can form a valid pair or leave a
                // half unpaired.
                text.append(alphabet.at(int(random.bounded(alphabet.size()))));
            }
        }
        return text;
    }
};

} // namespace

class TestFastJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorFilesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Built once and used for both the indented and the compact row.
        const QVariantMap store = largeStore();
        QTest::newRow("shipped store") << TestBundle::readFile(shippedPresets + QStringLiteral("/Vantelo.json"));
        QTest::newRow("shipped settings") << TestBundle::readFile(shippedPresets + QStringLiteral("/settings.json"));
        QTest::newRow("shipped blank preset") << TestBundle::readFile(shippedPresets + QStringLiteral("/Blank.vantelopreset"));
        QTest::newRow("1000-preset store") << qtText(store);
        QTest::newRow("1000-preset store, compact")
            << QJsonDocument::fromVariant(store).toJson(QJsonDocument::Compact);
        QTest::newRow("version 1.0 collection") << TestBundle::readFile(fixtures + QStringLiteral("/v1_collection.json"));
        QTest::newRow("version 1.0 conversions") << qtText(convertedCollection());
    }

    // The files the editor keeps and imports all take the fast road, and give Qt's maps.
    void editorFilesReadAsQtReadsThem()
    {
        QFETCH(QByteArray, text);
        const std::optional<QVariantMap> fast = FastJson::readObject(text);
        // Every editor file must be taken by the fast reader, not merely read alike. A nullopt
        // fails here before any comparison.
        QVERIFY(fast.has_value());
        // An empty string means the maps match; otherwise its text becomes the failure message.
        const QString difference = JsonDifferential::firstDifference(qtRead(text), *fast);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void editorMapsWrittenAsQtWritesThem_data()
    {
        QTest::addColumn<QVariantMap>("map");
        const QVariantMap store = largeStore();
        QTest::newRow("shipped store") << qtRead(TestBundle::readFile(shippedPresets + QStringLiteral("/Vantelo.json")));
        QTest::newRow("1000-preset store as edited") << store;
        QTest::newRow("1000-preset store as read") << qtRead(qtText(store));
        QTest::newRow("version 1.0 conversions") << convertedCollection();
        QTest::newRow("settings") << QVariantMap {{QStringLiteral("Global"),
            QVariantMap {{QStringLiteral("globalSensitivity"), 0.25}, {QStringLiteral("selectSensitivity"), 1.0},
                {QStringLiteral("midiVolume"), 1}, {QStringLiteral("velocityOverride"), 0}}}};
        QTest::newRow("empty store") << QVariantMap();
    }

    void editorMapsWrittenAsQtWritesThem()
    {
        QFETCH(QVariantMap, map);
        // Empty when the fast writer's bytes equal Qt's for this map; otherwise the text describes
        // the first difference.
        const QString difference = JsonDifferential::writeDifference(map);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Thousands of generated maps: the fast writer gives Qt's bytes, and both readers agree on
    // that text and on its compact form.
    void generatedMapsAgree()
    {
        AwkwardValues values(20261216);
        // Each round whose number ends in 99 builds a deep chain instead, 30 in all, at depth
        // (round / 100) * 17. Round 299 nests 34 levels and round 2999 nests 493.
        for (int round = 0; round < 3000; ++round) {
            const QVariantMap map = round % 100 == 99 ? values.deep(int(round / 100) * 17) : values.map(0);
            const QString written = JsonDifferential::writeDifference(map);
            QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("map %1: %2").arg(round).arg(written)));
            // Qt's own text for the map, in both layouts, is fed to both readers.
            for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
                const QString read = JsonDifferential::readDifference(QJsonDocument::fromVariant(map).toJson(format));
                QVERIFY2(read.isEmpty(), qPrintable(QStringLiteral("map %1: %2").arg(round).arg(read)));
            }
        }
    }

    void numberTextsReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("number");
        for (const char *number : {"0", "-0", "0.0", "-0.0", "1", "1.0", "1e2", "1E+2", "-1.5e-7", "0.1",
                 "123456789012345678", "1234567890123456789", "9007199254740993", "9007199254740993.0",
                 "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
                 "18446744073709551615", "123456789012345678901234567890", "1e18", "1e19", "1e300", "1e400",
                 "-1e400", "1e-400", "4.9e-324", "2.4703282292062327e-324", "2.2250738585072014e-308",
                 "1.7976931348623157e308", "1.7976931348623159e308", "0.30000000000000004", "01", "1.", ".5", "+1",
                 "1e", "-", "NaN", "Infinity"}) {
            QTest::newRow(number) << QByteArray(number);
        }
    }

    // Qt makes whole numbers that fit qlonglong, others double; a number it refuses is refused.
    void numberTextsReadAsQtReadsThem()
    {
        QFETCH(QByteArray, number);
        // A number alone at the top stays off the fast road (see textsQtDecidesOn), so each number
        // is put inside an object to reach the number reader.
        const QByteArray text = "{\"n\": " + number + "}";
        const QString difference = JsonDifferential::readDifference(text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void textsQtDecidesOn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fastRoad");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank") << QByteArray(" \n\t") << false;
        QTest::newRow("array at the top") << QByteArray("[{\"a\": 1}]") << false;
        QTest::newRow("number at the top") << QByteArray("1") << false;
        QTest::newRow("cut short") << QByteArray("{\"a\": {\"b\": 1}") << false;
        QTest::newRow("text after the object") << QByteArray("{\"a\": 1} x") << false;
        QTest::newRow("second object") << QByteArray("{\"a\": 1}{}") << false;
        // The length is given so the NUL and the byte after it stay in the array; the literal is
        // 10 bytes.
        QTest::newRow("NUL after the object") << QByteArray("{\"a\": 1}\0x", 10) << false;
        // Likewise 12 bytes, with the NUL inside the string.
        QTest::newRow("NUL in a string") << QByteArray("{\"a\": \"x\0y\"}", 12) << false;
        QTest::newRow("trailing comma") << QByteArray("{\"a\": 1,}") << false;
        QTest::newRow("comment") << QByteArray("{\"a\": 1 /* x */}") << false;
        QTest::newRow("single quotes") << QByteArray("{'a': 1}") << false;
        QTest::newRow("raw control character") << QByteArray("{\"a\": \"x\ty\"}") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\": \"\xff\xfe\"}") << false;
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\": \"\xc0\xaf\"}") << false;
        QTest::newRow("UTF-8 surrogate") << QByteArray("{\"a\": \"\xed\xa0\x80\"}") << false;
        addUtf8LimitRows();
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"a\": 1}") << false;
        QTest::newRow("lone high surrogate escape") << QByteArray("{\"a\": \"\\ud800\"}") << false;
        QTest::newRow("lone low surrogate escape") << QByteArray("{\"a\": \"\\udc00x\"}") << false;
        QTest::newRow("lone surrogate escape in a key") << QByteArray("{\"\\udfff\": 1}") << false;
        QTest::newRow("byte order mark opening a string") << QByteArray("{\"a\": \"\xef\xbb\xbf\xf0\x9f\x98\x80\"}") << false;
        QTest::newRow("escaped byte order mark opening a key") << QByteArray("{\"\\ufeffa\": 1}") << false;
        QTest::newRow("byte order mark inside a string") << QByteArray("{\"a\": \"x\xef\xbb\xbf\"}") << true;
        QTest::newRow("bad escape") << QByteArray("{\"a\": \"\\x\"}") << false;
        QTest::newRow("deeper than Qt takes") << nested(1100) << false;
        // Together with the rows beside it this brackets the depth limit. Nesting of 1100 and 600
        // stays off the fast road, while 400 takes it.
        QTest::newRow("deeper than the fast road takes") << nested(600) << false;
        QTest::newRow("deep but not too deep") << nested(400) << true;
        QTest::newRow("surrogate pair escape") << QByteArray("{\"a\": \"\\ud83d\\ude00\"}") << true;
        QTest::newRow("escapes") << QByteArray("{\"\\u00e9\\n\": \"\\\"\\\\\\/\\b\\f\\r\\t\\u0000\"}") << true;
        QTest::newRow("duplicate keys") << QByteArray("{\"b\": 1, \"a\": 2, \"b\": [3]}") << false;
        // Indented text indents nested closing braces, so "\n}" matches only the preset's
        // outermost close. The replace adds one member at the very end of the object, far from its
        // start.
        QTest::newRow("duplicate keys far apart")
            << qtText(largeStore().first().toMap()).replace("\n}", ",\n    \"voice_b_channel\": 2\n}") << false;
        // Unsorted keys, a non-ASCII key and a nested map with unsorted keys still take the fast
        // road, and must come out as the same map.
        QTest::newRow("keys out of order") << QByteArray("{\"z\": 1, \"\xc3\xa9\": 2, \"a\": {\"y\": 0, \"x\": 1}}")
                                           << true;
        QTest::newRow("empty key and containers") << QByteArray("{\"\": {}, \"l\": [], \"m\": [{}, [[]]]}") << true;
        QTest::newRow("literals") << QByteArray("{\"t\": true, \"f\": false, \"n\": null, \"l\": [null]}") << true;
    }

    // Texts that Qt refuses (or might read otherwise) stay with Qt; plain ones take the fast road.
    void textsQtDecidesOn()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fastRoad);
        // First checks whether the fast reader takes the text, then checks that the outcome
        // matches Qt's either way.
        QCOMPARE(FastJson::readObject(text).has_value(), fastRoad);
        const QString difference = JsonDifferential::readDifference(text);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void valuesLeftToQtsWriter_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fastRoad");
        QTest::newRow("float") << QVariant(0.1f) << true;
        QTest::newRow("unsigned") << QVariant(4000000000u) << true;
        QTest::newRow("largest unsigned 64-bit") << QVariant(std::numeric_limits<quint64>::max()) << true;
        QTest::newRow("byte array") << QVariant(QByteArray("bytes")) << true;
        QTest::newRow("string list") << QVariant(QStringList {"a", "b"}) << false;
        QTest::newRow("hash") << QVariant(QVariantHash {{"a", 1}}) << false;
        QTest::newRow("list holding a string list") << QVariant(QVariantList {QStringList {"a"}}) << false;
    }

    // Kinds the editor never stores still come out as Qt writes them.
    void valuesLeftToQtsWriter()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, fastRoad);
        // The value is nested two maps down, as a preset's value would be.
        const QVariantMap map {{QStringLiteral("preset"), QVariantMap {{QStringLiteral("value"), value}}}};
        // writeIndented gives nullopt for the kinds it leaves to Qt: string lists and hashes,
        // including a string list inside a list.
        QCOMPARE(FastJson::writeIndented(map).has_value(), fastRoad);
        // Whichever road is taken, indented must give Qt's bytes exactly.
        QCOMPARE(FastJson::indented(map), qtText(map));
    }
};

// Runs every private slot, feeding each test its rows from the matching _data slot.
QTEST_MAIN(TestFastJson)
#include "tst_fastjson.moc"
