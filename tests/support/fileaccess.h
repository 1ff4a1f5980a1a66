#ifndef FILEACCESS_H
#define FILEACCESS_H

#include <QString>

#include <sys/resource.h>

// File access as a user of the editor has it, for tests of files it may not write.
//
// Tests may run as root, whom no file permission stops. While an UnprivilegedFileAccess lives,
// this thread opens files as the unprivileged user "nobody" (Linux: its file-system user and
// group ids), so a read-only file or folder refuses writes as it does for any user. Where the
// tests run as an ordinary user, permissions count already and it changes nothing.
class UnprivilegedFileAccess
{
public:
    UnprivilegedFileAccess();
    ~UnprivilegedFileAccess();
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

    // False when permissions do not count for this thread even so (root on a system without
    // per-thread file ids, or without the right to change them): a read-only file cannot be
    // simulated then.
    bool active() const;

private:
    bool switched = false;
    bool counts = false;
};

// While it lives, no file of this process can grow past the given size: a write that would is
// cut short there and then fails, as on a full disk. (The signal the system sends for it is
// ignored meanwhile.)
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit previous;
    void (*previousHandler)(int);
};

namespace FilePermissions {
// Everyone may read and write the file (or read, write and enter the folder).
void allowWriting(const QString &path);
// Everyone may read the file (or read and enter the folder), nobody may write to it.
void forbidWriting(const QString &path);
} // namespace FilePermissions

#endif // FILEACCESS_H
