#ifndef PRESETINTERFACE_H
#define PRESETINTERFACE_H

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class QComboBox;
class QCloseEvent;

// The preset store: every preset in a saved master map (always equal to the store file) and a
// working master map (where the editors' changes go), keyed "Preset_000" upward.
class PresetInterface : public QWidget
{
    Q_OBJECT

public:
    explicit PresetInterface(QWidget *parent = nullptr);

    // The most presets the key scheme can name (indices 0 to 999).
    static constexpr int maxPresets = 1000;

    QVariantMap jsonMasterMap;
    QVariantMap jsonMasterMapCopy;
    QList<QVariantMap> savedPresetList;
    QList<QVariantMap> workingPresetList;
    QVariantMap defaultPresetMap;
    QString jsonPath;
    int currentPresetIndex = -1;

    void writeDefaultJSON();
    QVariantMap getPresetMap(int index);

    // The shared core of adding a preset (save as, paste to new, imports): rebuilds both
    // preset lists, appends the preset to both and renumbers. The caller writes the file.
    // Refused, with a log line, when the store already holds maxPresets presets.
    bool appendPreset(const QVariantMap &preset);

Q_SIGNALS:
    void signalRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void signalPresetMenu(int goToPresetNum);
    void signalPopulateSetlistMenus(QComboBox *presetMenu);
    void signalAddOrRemovePreset();
    void signalPresetDirty(bool);

public Q_SLOTS:
    void slotUpdateJSONPath();
    void slotReadJSON();
    void slotWriteJSON(QVariantMap jsonMap);
    void slotStoreValue(QString name, QVariant value, int presetNum);
    void slotRecallPreset(int i);
    void slotCheckSaveState();
    void slotSavePreset();
    void slotSavePresetAs(QString presetName);
    void slotDeletePreset();
    void slotPopulatePresetLists();
    void slotRevertPreset();
    void slotPopulatePresetMenu(QComboBox *presetMenu);
    void slotOrderPresetsInJson();
    int slotGetNumPresetsInJson();
    QString slotGetPresetStringFromInt(int i);
    QString slotAppendSuffixToNewPresetName(QString proposedName);
    void slotConstructDefaultMap();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static QString presetKey(int index);
    static QVariantMap presetAt(const QVariantMap &masterMap, int index);
    static QString strippedCopySuffix(const QString &name);
    // Whether the index names a preset of the working master map (never a phantom entry).
    bool hasPreset(int index);
};

#endif // PRESETINTERFACE_H
