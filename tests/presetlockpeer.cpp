// Another editor's side of the presets lock, for tst_presetfolderlock, in a process of its own:
//
//   presetlockpeer hold LOCKFILE
//       takes that lock file as an editor's QLockFile does, then holds it until standard input closes;
//   presetlockpeer hold LOCKFILE PID APPLICATION HOSTNAME MACHINEID BOOTID
//       makes that lock file with those lines, as an editor in another pid namespace or on another
//       machine writes it, holds its native locks as Qt does, and keeps them until standard input closes;
//   presetlockpeer contend PRESETSFOLDER
//       for each line "take" on standard input, takes the lock of that presets folder as an editor at
//       start does and answers with its state and the number of its notices ("Held 0"); for each line
//       "release", lets it go and answers "released".
//
// Each "hold" answers "held" once it holds the lock, or "failed" where it cannot.
#include "presetfolderlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <fcntl.h>
#include <iostream>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

void waitUntilInputCloses()
{
    std::string line;
    while (std::getline(std::cin, line)) { }
}

// Creates the file with those lines, holding the flock and fcntl locks that Qt's lock file holds.
// Returns the descriptor, or -1.
int holdNatively(const QByteArray &path, const QByteArray &text)
{
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return -1;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fcntl(fd, F_SETLK, &whole) != 0
        || write(fd, text.constData(), size_t(text.size())) != text.size()) {
        close(fd);
        return -1;
    }
    return fd;
}

int hold(const QStringList &arguments)
{
    const QString path = arguments.at(2);
    if (arguments.size() == 3) {
        QLockFile lock(path);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            std::cout << "failed" << std::endl;
            return EXIT_FAILURE;
        }
        std::cout << "held" << std::endl;
        waitUntilInputCloses();
        return EXIT_SUCCESS;
    }
    const int fd = holdNatively(QFile::encodeName(path), arguments.mid(3).join(QLatin1Char('\n')).toUtf8() + '\n');
    if (fd < 0) {
        std::cout << "failed" << std::endl;
        return EXIT_FAILURE;
    }
    std::cout << "held" << std::endl;
    waitUntilInputCloses();
    unlink(QFile::encodeName(path).constData());
    close(fd);
    return EXIT_SUCCESS;
}

const char *nameOf(PresetFolderLock::State state)
{
    switch (state) {
    case PresetFolderLock::State::Held:
        return "Held";
    case PresetFolderLock::State::HeldByAnotherEditor:
        return "HeldByAnotherEditor";
    case PresetFolderLock::State::MayBeHeldByAnotherEditor:
        return "MayBeHeldByAnotherEditor";
    case PresetFolderLock::State::Unavailable:
        break;
    }
    return "Unavailable";
}

int contend(const QString &presetsFolder)
{
    std::unique_ptr<PresetFolderLock> lock;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "take") {
            lock = std::make_unique<PresetFolderLock>(presetsFolder);
            std::cout << nameOf(lock->state()) << ' ' << lock->notices().size() << std::endl;
        } else if (command == "release") {
            lock.reset();
            std::cout << "released" << std::endl;
        }
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("contend")) {
        return contend(arguments.at(2));
    }
    if ((arguments.size() == 3 || arguments.size() == 8) && arguments.at(1) == QLatin1String("hold")) {
        return hold(arguments);
    }
    std::cerr << "usage: presetlockpeer hold LOCKFILE [PID APPLICATION HOSTNAME MACHINEID BOOTID]"
                 " | contend PRESETSFOLDER"
              << std::endl;
    return EXIT_FAILURE;
}
