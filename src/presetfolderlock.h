#ifndef PRESETFOLDERLOCK_H
#define PRESETFOLDERLOCK_H

#include <QLockFile>
#include <QString>

// One editor per presets folder. Each editor reads the store, the setlist and the settings once
// at start and writes each file whole at every save, so a second editor on the same folder would
// silently overwrite the first one's saves. The first editor holds this lock for as long as it
// runs; a lock whose editor no longer runs (it crashed) is taken over.
class PresetFolderLock
{
public:
    enum class State {
        Held, // this editor has the folder
        HeldByAnotherEditor, // an editor that still runs has it: this one must not touch it
        Unavailable, // the lock cannot be made there (folder missing or unwritable): start without it
    };

    // Takes the lock in that folder, at once or not at all; the reason it could not is logged.
    explicit PresetFolderLock(const QString &presetsFolder);

    State state() const;
    static QString lockFilePath(const QString &presetsFolder);

private:
    QLockFile lockFile;
    State lockState;
};

#endif // PRESETFOLDERLOCK_H
