#ifndef VANTELOFIRMWARE_H
#define VANTELOFIRMWARE_H

#include <QByteArray>
#include <QList>

// A firmware as the simulated Vantelo reports it: the fields of its firmware status block.
struct VanteloFirmware {
    QByteArray version;
    quint16 build = 0;
    // Block bytes 4 to 7: further status the editor only compares.
    QByteArray status = QByteArray(4, '\0');
    // "GG" for an intact firmware.
    QByteArray letters = "GG";

    // The first block of the status reply: build number at bytes 2 to 3 (big-endian), status at
    // 4 to 7, letters at 8 and 9, the version text from byte 12, ended by 0x00.
    QByteArray statusBlock() const;

    // The firmware the editor expects.
    static VanteloFirmware current();
    // The earlier releases the editor knows, oldest first.
    static QList<VanteloFirmware> earlier();
    // The earlier release of that version; the current firmware when there is none.
    static VanteloFirmware named(const QByteArray& version);
    // A build the editor knows nothing of.
    static VanteloFirmware unreleased();
    // A device whose status block reads all zero.
    static VanteloFirmware erased();
};

#endif // VANTELOFIRMWARE_H
