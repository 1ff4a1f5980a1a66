#ifndef PRESETINTERFACE_H
#define PRESETINTERFACE_H

#include <QList>
#include <QString>
#include <QStringList>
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

    // The path of a file the editor keeps beside the preset store file (the setlist, the settings).
    QString besideStore(const QString &fileName) const;

    void writeDefaultJSON();
    QVariantMap getPresetMap(int index);

    // The shared core of adding a preset (save as, paste to new, imports): rebuilds both
    // preset lists, appends the preset to both and renumbers. The caller writes the file.
    // Refused, with a log line, when the store already holds maxPresets presets.
    bool appendPreset(const QVariantMap &preset);

    // The store as it stands before a change, to go back to when the store file does not take it.
    struct StoreState
    {
        QVariantMap saved;
        QVariantMap working;
        int currentPresetIndex;
        QVariantMap emptyStorePreset;
        QVariantMap emptyStoreShownPreset;
        bool emptyStoreShown;
    };
    StoreState storeState() const;
    // Writes the saved master map to the store file. When the file does not take it (its notice
    // says why), the store goes back to the state before the change, so that the window never
    // shows as kept what the file does not hold. Returns whether the file took it.
    bool keepOrRestore(const StoreState &before);
    // Appends the preset and writes the store file; false, with the store as it was, when the
    // store is full or the file does not take it.
    bool appendAndKeep(const QVariantMap &preset);

    // The preset brought to the default preset's keys, the default preset built afresh first:
    // missing ones inserted with the default values, extra ones removed; the values it has are
    // kept as they are. Logged: each inserted and removed key gets a log line.
    enum class KeyChanges { Quiet, Logged };
    QVariantMap withDefaultKeys(QVariantMap preset, KeyChanges logging);

    // The saved presets' names in index order, as the naming rules compare them.
    QStringList savedPresetNames();

    // Whether the index names a preset of the working master map (never a phantom entry).
    bool hasPreset(int index);

    // The preset the editors show: the current preset's working copy or, with an empty store,
    // the default preset with the edits made to it. Copy, paste, clear and export act on it.
    bool showsPreset();
    QVariantMap shownPreset();
    // Puts the preset in place of the shown preset's working copy.
    void replaceShownPreset(const QVariantMap &preset);

    // Set while a version 1.0 import runs: it processes events between presets, so the commands
    // that change the store (save, save as, delete, revert, paste, clear, imports) are ignored
    // until it ends. Returns true, with a log line, when the named command must be ignored.
    bool importRunning = false;
    bool ignoresCommandDuringImport(const char *command) const;

    // The naming rules' shared parts. A name that contains the marker and has a blank one to
    // three characters past the marker's length before its end loses everything from that blank
    // on (" copy" and " V1.0 " suffixes with a one- to three-digit number).
    static QString strippedNumberedSuffix(const QString &name, const QString &marker);
    // The stem followed by the first number above `number` that no taken name carries.
    static QString nextFreeNumberedName(const QString &stem, int number, const QStringList &takenNames);
    // The setlist's word for an empty slot is never a preset's name: a preset of that name would
    // read as an empty slot and be left out of the send. Nor is a name of nothing, which reads as
    // an unfilled slot. Both become "empty"; other names stay.
    static QString withoutEmptySlotWord(const QString &name);

Q_SIGNALS:
    void signalRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void signalPresetMenu(int goToPresetNum);
    void signalPopulateSetlistMenus(QComboBox *presetMenu);
    void signalAddOrRemovePreset();
    void signalPresetDirty(bool);
    // A save gave the preset another name: menus filled before show the old one.
    void signalPresetRenamed(int presetNum, QString presetName);
    // SAVE with an empty store: the shown preset goes into the store only under a name.
    void signalSaveNeedsName();

public Q_SLOTS:
    void slotUpdateJSONPath();
    void slotReadJSON();
    bool slotWriteJSON(QVariantMap jsonMap);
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
    // While the store holds no preset the window shows the default preset, and the edits made to
    // it are kept here until SAVE AS adds it. It never reaches the store file by itself.
    QVariantMap emptyStorePreset;
    // That preset as the window first showed it, with what that recall corrected: its edits are
    // measured against it. Taken at the first recall after each start over.
    QVariantMap emptyStoreShownPreset = defaultPreset();
    bool emptyStoreShown = false;
    bool storeIsEmpty();
    // The empty store's preset becomes the default preset again, not yet shown.
    void startEmptyStoreOver();

    static QString presetKey(int index);
    // Built once: an import rebuilds the default preset twice for every preset it converts.
    static const QVariantMap &defaultPreset();
    static QVariantMap builtDefaultPreset();
    static QVariantMap presetAt(const QVariantMap &masterMap, int index);
    static QString nameOf(const QVariantMap &preset);
    // The presets of indices 0 to count-1 (an empty map where a key is absent).
    static QList<QVariantMap> presetsInOrder(const QVariantMap &masterMap, int count);
    // Puts preset i of the list (an empty map past its end) under the key of i, for i below count.
    static void placeInOrder(QVariantMap &masterMap, const QList<QVariantMap> &presets, int count);
};

#endif // PRESETINTERFACE_H
