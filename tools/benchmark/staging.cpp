/*
 * Lays out the stores the benchmark scenarios start from, and the old-format collection the import
 * scenario reads. Both stores write the preset store first and then the setlist through the
 * editor-under-test helpers. The old collection is plain JSON: one fixture preset copied under
 * many numbered names.
 */
#include "staging.h"

#include "editorundertest.h"
#include "setlist.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace Staging {

void writeEmptyStore()
{
    EditorUnderTest::writeStore({});
    EditorUnderTest::writeSetlist({});
}

void writeLargeStore()
{
    EditorUnderTest::writeStore(EditorUnderTest::numberedPresets(largeStoreSize));

    QStringList setlist;
    for (int slot = 0; slot < Setlist::numSlots; ++slot) {
        // Multiplying before dividing spreads the 64 slots over the whole store. With 1000
        // presets, slot 1 names preset 15 (1000 / 64 = 15.6, truncated) and slot 63 names preset
        // 984. Dividing first would give slot 63 only 945.
        setlist.append(EditorUnderTest::numberedPresetName(slot * largeStoreSize / Setlist::numSlots));
    }
    EditorUnderTest::writeSetlist(setlist);
}

bool writeOldCollection(const QString &path, int count)
{
    QFile fixture(QStringLiteral(VANTELO_TEST_FIXTURES "/v1_collection.json"));
    if (!fixture.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Each missing key yields an empty object rather than an error, so a malformed fixture ends
    // here as an empty lead and is caught by the next check.
    const QJsonObject lead = QJsonDocument::fromJson(fixture.readAll())
                                 .object()
                                 .value(QStringLiteral("Vantelo"))
                                 .toObject()
                                 .value(QStringLiteral("Presets"))
                                 .toObject()
                                 .value(QStringLiteral("Lead"))
                                 .toObject();
    if (!lead.value(QStringLiteral("data")).isObject()) {
        return false;
    }
    QJsonObject presets;
    for (int index = 0; index < count; ++index) {
        QJsonObject entry = lead;
        // The index is padded to four digits, so index 7 gives the name "Old 0007" and the key
        // "Entry_0007". Keys and names therefore stay in index order up to 9999.
        entry.insert(QStringLiteral("name"), QJsonArray {QStringLiteral("Old %1").arg(index, 4, 10, QLatin1Char('0'))});
        presets.insert(QStringLiteral("Entry_%1").arg(index, 4, 10, QLatin1Char('0')), entry);
    }
    const QJsonObject collection {{QStringLiteral("Vantelo"), QJsonObject {{QStringLiteral("Presets"), presets}}}};
    QFile file(path);
    // False when the file cannot be opened or nothing is written. A count of 0 still writes a
    // non-empty JSON object.
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(collection).toJson()) > 0;
}

} // namespace Staging
