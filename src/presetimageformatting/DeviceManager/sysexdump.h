#ifndef SYSEXDUMP_H
#define SYSEXDUMP_H

// Dump targets for debugging the device protocol: fd_syx takes one raw SysEx message, fd_c
// takes data written as source-code arrays. Both are none unless opened.

class QFile;

extern QFile *fd_c;
extern QFile *fd_syx;

// Writes the current output message to fd_syx, then closes it; nothing while it is none.
void sx_send_list(int, const char *name);

// Closes both dump targets and sets them to none (download_file_open opens nothing).
void download_file_open();
void download_file_close();

#endif // SYSEXDUMP_H
