/*
 * Writes debug dumps of the protocol: fd_syx receives a whole built message, and fd_c receives
 * byte arrays as source text. Each target is a heap QFile owned here and replaced, closed and
 * deleted through dropTarget. Every writer does nothing while its target is none.
 */
#include "sysexdump.h"

#include "sysexencoder.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QString>

#include <memory>

QFile *fd_c = nullptr;
QFile *fd_syx = nullptr;

namespace {

// first keeps the comma off the first byte after a title; data_index numbers bytes across calls
// for the line labels.
bool first = false;
int data_index = 0;

void dropTarget(QFile *&target)
{
    // Closed before it is dropped, so nothing written is lost and no handle leaks.
    delete target;
    target = nullptr;
}

bool openTarget(QFile *&target, const QString &path)
{
    // The old target is dropped even when the new file then fails to open, which leaves none.
    dropTarget(target);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "dump file cannot be opened:" << path << file->errorString();
        return false;
    }
    target = file.release();
    return true;
}

void writeText(const QByteArray &text)
{
    fd_c->write(text);
}

} // namespace

bool dump_c_open(const QString &path)
{
    return openTarget(fd_c, path);
}

bool dump_syx_open(const QString &path)
{
    return openTarget(fd_syx, path);
}

void write_c_title(const char *name)
{
    if (!fd_c) {
        return;
    }
    writeText(QByteArray("\ncode const unsigned char ") + name + "[]={");
    first = true;
    data_index = 0;
}

void write_c_data(const char *data, int len)
{
    if (!fd_c) {
        return;
    }
    for (int j = 0; j < len; ++j) {
        if (j != 0 || !first) {
            writeText(",");
        }
        first = false;
        // Lines break by the byte's place within this call: two calls of 20 bytes label lines at
        // 0000, 0010, 0014 and 0024.
        if (j % 16 == 0) {
            writeText(QString::asprintf("\n/*%04x*/\t", data_index).toLatin1());
        }
        // As an unsigned byte: 0x80 and above are two hex digits, not a sign-extended int.
        writeText(QString::asprintf("0x%02x", static_cast<unsigned char>(data[j])).toLatin1());
        ++data_index;
    }
}

void write_c_end()
{
    if (fd_c) {
        writeText("\n\t};");
    }
}

void write_c_close()
{
    dropTarget(fd_c);
}

void write_c(const char *name, const char *data, int len)
{
    write_c_title(name);
    write_c_data(data, len);
    write_c_end();
}

void sx_send_list(int, const char *)
{
    if (!fd_syx) {
        return;
    }
    // The whole current message, header to last byte, goes out in one write. The target is then
    // closed, so each open takes one message.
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
