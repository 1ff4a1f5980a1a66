#ifndef SCENARIOS_H
#define SCENARIOS_H

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

class FrameClockApplication;
class QElapsedTimer;

// The measured scenarios. Each run is a process of its own, so its start-up and its peak
// memory are its own; the driver lays out the store a scenario starts from before each run.
namespace Scenarios {

// Recalls, edits, saves and reads timed in one run; recalls and edits are followed by their
// repaint, as a user's would be.
constexpr int repeatsPerRun = 40;

// Figures of one run by name: times in milliseconds, "peak" in KiB.
using Figures = QMap<QString, double>;

enum class Store { Empty, Large };

struct Context
{
    FrameClockApplication &application;
    // Started on entry to main().
    const QElapsedTimer &sinceStart;
    // The version 1.0 collection that the import reads.
    QString collectionPath;
};

struct Scenario
{
    QString name;
    // What the driver lays out before each run.
    Store store;
    // Runs for the median, unless the command line says otherwise.
    int runs;
    // Runs it in this process. A run whose editor does not do what is timed (a recall that
    // recalls nothing, a send the device does not get, an import that adds no preset) ends the
    // process with a failure.
    Figures (*run)(Context &context);
};

const QList<Scenario> &all();
// Null when there is none of that name.
const Scenario *find(const QString &name);

// The middle value (the upper one of an even count); 0 for none.
double median(QVector<double> values);

} // namespace Scenarios

#endif // SCENARIOS_H
