#include "sysexdump.h"

#include "sysexencoder.h"

#include <QFile>

QFile *fd_c = nullptr;
QFile *fd_syx = nullptr;

namespace {

void dropTarget(QFile *&target)
{
    // Closed before it is dropped, so nothing written is lost and no handle leaks.
    delete target;
    target = nullptr;
}

} // namespace

void sx_send_list(int, const char *)
{
    if (!fd_syx) {
        return;
    }
    fd_syx->write(midi_sx_buffer(), midi_sx_length());
    dropTarget(fd_syx);
}

void download_file_open()
{
    download_file_close();
}

void download_file_close()
{
    dropTarget(fd_c);
    dropTarget(fd_syx);
}
