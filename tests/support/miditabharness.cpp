/*
 * Builds a MIDI tab on a page and connects the tab and each of its modline rows to a real preset
 * store, in both directions. A recall from the store reaches the tab and the rows. Each value an
 * editor stores goes to the store and is then recorded in stores, and the store's dirty signal
 * sets dirty. Tests shape presets with preset(), load them with setPresets(), recall one and read
 * its working copy with working(). The row, menu and field lookups find widgets by object name.
 */
#include "miditabharness.h"

#include "modlines.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSpinBox>

namespace {
// Zero-pads the index to three digits: 7 gives "Preset_007".
QString presetKey(int index)
{
    return QStringLiteral("Preset_%1").arg(index, 3, 10, QLatin1Char('0'));
}
} // namespace

MidiTabHarness::MidiTabHarness()
    : tab(new MidiTab(&page))
{
    tab->slotConnectElements();

    const char *recall = SIGNAL(signalRecallPreset(QVariantMap, QVariantMap));
    const char *recallSlot = SLOT(slotRecallPreset(QVariantMap, QVariantMap));
    connect(&store, recall, tab, recallSlot);
    // Qt calls a signal's slots in connection order, so a recall reaches the tab first and then
    // the rows, from the last to the first.
    for (int row = MidiTab::numModlines - 1; row >= 0; --row) {
        connect(&store, recall, tab->modlineRows[row], recallSlot);
    }

    QList<QObject *> editors {tab};
    for (Modlines *row : tab->modlineRows) {
        editors.append(row);
    }
    for (QObject *editor : editors) {
        // This is connected before the record slot, so the store takes each value before the
        // harness records it.
        connect(editor, SIGNAL(signalStoreValue(QString, QVariant, int)), &store,
                SLOT(slotStoreValue(QString, QVariant, int)));
        connect(editor, SIGNAL(signalCheckSavedState()), &store, SLOT(slotCheckSaveState()));
        connect(editor, SIGNAL(signalStoreValue(QString, QVariant, int)), this,
                SLOT(slotRecordStore(QString, QVariant, int)));
    }
    // This is connected after every recall slot above, so it runs once the tab and all rows have
    // recalled.
    connect(&store, recall, tab, SLOT(slotRecallShowingModlines(QVariantMap, QVariantMap)));
    for (Modlines *row : tab->modlineRows) {
        connect(tab, SIGNAL(signalDeleteModline(int, int)), row, SLOT(slotHideModline(int, int)));
    }
    connect(&store, SIGNAL(signalPresetDirty(bool)), this, SLOT(slotRecordDirty(bool)));
}

QVariantMap MidiTabHarness::preset(const QVariantMap &changes) const
{
    QVariantMap result = store.defaultPresetMap;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        // An invalid QVariant marks a key to drop: {"x", QVariant()} removes x from the default
        // preset.
        if (it.value().isValid()) {
            result.insert(it.key(), it.value());
        } else {
            result.remove(it.key());
        }
    }
    return result;
}

void MidiTabHarness::setPresets(const QList<QVariantMap> &presets)
{
    QVariantMap master;
    for (int i = 0; i < presets.size(); ++i) {
        master.insert(presetKey(i), presets.at(i));
    }
    // Through JSON text, so the values have the types a read store file gives them.
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(master)).toJson();
    const QVariantMap read = QJsonDocument::fromJson(json).object().toVariantMap();
    store.jsonMasterMap = read;
    store.jsonMasterMapCopy = read;
}

void MidiTabHarness::recall(int index)
{
    store.slotRecallPreset(index);
}

QVariantMap MidiTabHarness::working(int index) const
{
    // Reads from the working copy, not the saved map; a missing preset gives an empty map.
    return store.jsonMasterMapCopy.value(presetKey(index)).toMap();
}

Modlines *MidiTabHarness::row(int number) const
{
    // Row numbers start at 1: row(1) is modlineRows[0].
    return tab->modlineRows[number - 1];
}

QComboBox *MidiTabHarness::menu(int rowNumber, const QString &name) const
{
    // Null when the row has no combo box with that object name.
    return row(rowNumber)->findChild<QComboBox *>(name);
}

QSpinBox *MidiTabHarness::rowField(int rowNumber, const QString &name) const
{
    return row(rowNumber)->findChild<QSpinBox *>(name);
}

QSpinBox *MidiTabHarness::tabField(const QString &name) const
{
    return tab->findChild<QSpinBox *>(name);
}

QVariantMap voiceBOff()
{
    return {{QStringLiteral("voice_b_channel"), 0}};
}

QVariantMap voiceBOn(int channel, const QString &source)
{
    return {{QStringLiteral("voice_b_channel"), channel}, {QStringLiteral("modline1_source_b"), source}};
}

void MidiTabHarness::slotRecordStore(QString name, QVariant value, int presetNum)
{
    // Every editor stores into the current preset; anything else shows in the record.
    const QString target = presetNum == -1 ? QString() : QStringLiteral("@%1").arg(presetNum);
    stores.append(name + QLatin1Char('=') + value.toString() + target);
}

void MidiTabHarness::slotRecordDirty(bool isDirty)
{
    dirty = isDirty;
}
