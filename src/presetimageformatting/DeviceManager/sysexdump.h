#ifndef SYSEXDUMP_H
#define SYSEXDUMP_H

// Dump targets for debugging the device protocol: fd_syx takes one raw SysEx message, fd_c
// takes data written as source-code arrays. Both are none unless opened; no flow opens them.

class QFile;
class QString;

extern QFile *fd_c;
extern QFile *fd_syx;

// Open a dump target on a new file (replacing one already open); false when it cannot be opened.
bool dump_c_open(const QString &path);
bool dump_syx_open(const QString &path);

// Source-code arrays: "code const unsigned char name[]={", the bytes as 0x%02x, 16 to a line
// labelled with the byte count, then "};". Each does nothing while fd_c is none.
void write_c_title(const char *name);
void write_c_data(const char *data, int len);
void write_c_end();
void write_c_close();
void write_c(const char *name, const char *data, int len);

// Writes the current output message to fd_syx, then closes it; nothing while it is none.
void sx_send_list(int, const char *name);

// Closes both dump targets and sets them to none (download_file_open opens nothing).
void download_file_open();
void download_file_close();

#endif // SYSEXDUMP_H
