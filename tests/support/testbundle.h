#ifndef TESTBUNDLE_H
#define TESTBUNDLE_H

#include <QByteArray>
#include <QString>

// The Resources folder of the running test's own bundle layout
// (tst_x.app/Contents/MacOS/tst_x beside tst_x.app/Contents/Resources), emptied on request
// so each test starts from a known folder. No test touches the program's real bundle.
namespace TestBundle {

// Removes the Resources folder and creates it again with an empty presets/ inside.
void reset();
// Removes the Resources folder entirely (for tests of a bundle without one).
void removeResources();
QString resourcesPath();
// The firmware file, where the editor looks for it in the Resources folder.
QString firmwarePath();
QString presetsPath(const QString &fileName);
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

} // namespace TestBundle

#endif // TESTBUNDLE_H
