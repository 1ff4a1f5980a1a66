#include "presetfolderlock.h"

#include <QDebug>

namespace {

PresetFolderLock::State stateAfterTrying(QLockFile &lockFile)
{
    if (lockFile.tryLock(0)) {
        return PresetFolderLock::State::Held;
    }
    if (lockFile.error() == QLockFile::LockFailedError) {
        return PresetFolderLock::State::HeldByAnotherEditor;
    }
    return PresetFolderLock::State::Unavailable;
}

} // namespace

PresetFolderLock::PresetFolderLock(const QString &presetsFolder)
    : lockFile(lockFilePath(presetsFolder))
{
    // An editor runs for as long as the user likes: its lock never goes stale by age. A lock
    // whose process is gone is still taken over.
    lockFile.setStaleLockTime(0);
    lockState = stateAfterTrying(lockFile);
    if (lockState == State::Unavailable) {
        qDebug() << "Presets folder lock not taken:" << lockFilePath(presetsFolder)
                 << (lockFile.error() == QLockFile::PermissionError ? "is not writable" : "cannot be created")
                 << "- starting without it";
    }
}

PresetFolderLock::State PresetFolderLock::state() const
{
    return lockState;
}

QString PresetFolderLock::lockFilePath(const QString &presetsFolder)
{
    return presetsFolder + QStringLiteral("/VanteloEditor.lock");
}
