#ifndef PRESETFOLDERLOCK_H
#define PRESETFOLDERLOCK_H

#include <QList>
#include <QLockFile>
#include <QString>

#include <memory>

// One editor per presets folder. Each editor reads the store, the setlist and the settings once
// at start and writes each file whole at every save, so a second editor on the same folder would
// silently overwrite the first one's saves. The first editor holds this lock for as long as it
// runs; a lock whose editor no longer runs (it crashed or was killed) is taken over.
//
// The lock lies in the presets folder, so that it stops every editor on it, and in the user's
// runtime folder, taken first, which stops the user's other editors on this machine also where
// the folder cannot hold a lock (it may not be written, while its files may). An editor that holds
// either lock stops every later editor of its user, even once the folder could hold the lock again.
class PresetFolderLock
{
public:
    enum class State {
        Held, // this editor has the folder
        HeldByAnotherEditor, // an editor that still runs has it: this one must not touch it
        // A lock keeps it whose editor cannot be seen (a lock that cannot be read or records no
        // editor, or one made on another machine): this one must not touch it either, and the
        // notice names that lock.
        MayBeHeldByAnotherEditor,
        Unavailable, // no lock can be made, in the folder or the runtime folder: start without it
    };

    // What the user is to be told at start: the file or folder, and sentences shown under it.
    struct Notice
    {
        QString path;
        QString problem;
    };

    // Takes the lock for that folder, at once or, while another start settles it, after a short
    // wait; the reason it could not is logged.
    explicit PresetFolderLock(const QString &presetsFolder);

    State state() const;
    QList<Notice> notices() const;

    static QString lockFilePath(const QString &presetsFolder);
    // The lock in the runtime folder that stands in for the folder's own; empty where the system
    // gives the user no runtime folder.
    static QString runtimeLockFilePath(const QString &presetsFolder);

private:
    State takeInRuntimeFolder(const QString &presetsFolder);

    // The runtime folder's lock goes last, so that no editor of the user finds it free while the
    // folder's lock is still held.
    std::unique_ptr<QLockFile> runtimeLock;
    QLockFile folderLock;
    State lockState = State::Unavailable;
    QList<Notice> startNotices;
};

#endif // PRESETFOLDERLOCK_H
