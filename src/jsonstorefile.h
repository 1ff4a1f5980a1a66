#ifndef JSONSTOREFILE_H
#define JSONSTOREFILE_H

#include <QList>
#include <QString>
#include <QVariantMap>

// The JSON files the user keeps (preset store, settings, setlist), read and written whole.
namespace JsonStoreFile {

// A file that goes with another, and is kept with it when that one is set aside.
struct Companion
{
    QString path;
    // Who it is to the user, as the notice names it: "The setlist that names its presets".
    QString description;
};

// Opens the file read-write, so a missing file is created empty when its folder exists; a file
// that may only be read is read all the same, and its folder is reported as unwritable. So is the
// folder of a missing file that cannot be made there: the file itself gets no notice of its own.
// Returns false when it cannot be opened or read; *map is then left as it was, and a file that
// failed part-way through its read is not written over while the program runs. An empty file, text
// that does not parse or a top level that is not an object gives an empty map; a non-empty
// file of that kind is first copied aside ("<name>.unreadable-<time>") so that the next
// write cannot destroy what it held. When no copy can be made, the file is not written over
// while the program runs.
// The companions are files that go with this one: when it is set aside, each is copied too, as
// "<companion name>.set-aside-<the same time>", so that putting them all back brings back what
// they held together. The companions themselves stay as they are. A companion that holds
// something is not written over while the program runs when that copy cannot be made, or when
// this file is left as it is.
bool read(const QString &path, QVariantMap *map, const QList<Companion> &companions = {});

// Writes the map as indented JSON. The file is replaced atomically, or written in place when
// its folder does not allow a new file beside it. Returns false, with the file as it was,
// when it cannot be written whole: a read-only file, an unreadable file that could not be
// kept or a companion held with one, a write that stops part-way. Either way the window is
// told (StoreFileProblems).
bool write(const QString &path, const QVariantMap &map);

} // namespace JsonStoreFile

#endif // JSONSTOREFILE_H
