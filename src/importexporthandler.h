#ifndef IMPORTEXPORTHANDLER_H
#define IMPORTEXPORTHANDLER_H

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class FileChooser;
class PresetInterface;

// The File menu's preset file commands: export the current preset to a single preset file,
// import such a file as a new preset, and import a whole version 1.0 preset collection.
// It draws nothing; it is the parent of the single-file dialogs.
class ImportExportHandler : public QWidget
{
    Q_OBJECT

public:
    ImportExportHandler(PresetInterface *presetInterface, QWidget *parent = nullptr);
    ~ImportExportHandler() override;

    PresetInterface *presetInterface;
    QString importingPresetName;
    QVariantMap oldPresetMap;
    QVariantMap convertedPresetMap;

    // Replaces the file dialogs (tests answer with paths of their own).
    void setFileChooser(std::unique_ptr<FileChooser> chooser);

Q_SIGNALS:
    void signalAddOrRemovePreset();
    void signalPresetMenu(int numPresets);
    void signalImportingPresetNum(QString updatingMessage);
    void signalImportingComplete();
    void signalPathNotFound();
    void signalPathFound();
    // An import that added nothing: the chosen file, and why, in words for the user.
    void signalNothingImported(QString path, QString problem);
    // An export that wrote nothing: the chosen file, and why.
    void signalNothingExported(QString path, QString problem);

public Q_SLOTS:
    void slotImportPreset();
    void slotExportPreset();
    void slotImportOldPreset();
    QVariantMap slotConvertPreset();
    QVariantMap slotNormalizePresetMap(QVariantMap normalizeThis);

private:
    void rebuildDefaultPreset();
    // When the path names one of the files the editor keeps its presets, setlist and settings
    // in, which no preset file may replace: its name and what it holds, as the notice says it.
    std::optional<QString> keptFileAt(const QString &path) const;
    // Whether the object holds at least one of a preset's values (a member the default preset has).
    bool holdsPresetValue(const QVariantMap &object);
    // Adds every preset of the collection file; returns the index of the preset to show: the last
    // one added, or the one shown before when the store file did not take them; none when it
    // added none.
    std::optional<int> importOldCollection(const QString &path);
    // Adds one version 1.0 collection entry as a new preset, and its name to the saved names;
    // false when the store refused it.
    bool importOldEntry(const QVariantMap &entry, QStringList *savedNames);
    // The name a version 1.0 preset gets: its own, or numbered " V1.0 n" past the taken names.
    QString oldPresetName(const QString &oldName, const QStringList &takenNames);
    void emitImportProgress();

    std::unique_ptr<FileChooser> fileChooser;
    // How often a version 1.0 import lets the window paint its progress and take input.
    static constexpr int progressFrameMilliseconds = 30;
    QElapsedTimer sinceEventsProcessed;
};

#endif // IMPORTEXPORTHANDLER_H
