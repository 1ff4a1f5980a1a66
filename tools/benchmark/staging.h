#ifndef STAGING_H
#define STAGING_H

#include <QString>

// The data a benchmark run starts from, laid out in the benchmark's own bundle before each run
// (the editor finds it from the executable's folder, as it finds the user's).
namespace Staging {

constexpr int largeStoreSize = 1000;

// No preset and every setlist slot "[EMPTY]".
void writeEmptyStore();
// largeStoreSize presets, each agreeing with itself, and all 64 setlist slots naming presets
// spread over the whole store.
void writeLargeStore();
// A version 1.0 collection of `count` presets, each the fixture collection's "Lead" preset
// under a name of its own. False when the fixture or the file cannot be read or written.
bool writeOldCollection(const QString &path, int count);

} // namespace Staging

#endif // STAGING_H
