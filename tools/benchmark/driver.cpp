/*
 * Runs the benchmark from the parent side. For each chosen scenario it stages the store, starts
 * this same executable as a child with --run and --collection, and reads back the tab-separated
 * "figure" lines the child prints. Each figure's values are gathered over the runs and reduced to
 * one value per scenario. Report then turns those values into a Markdown table, followed by lines
 * that compare them with targets. The temporary directory made in runDriver holds the version 1.0
 * collection and the children's config directory, so it must outlive every runChild call.
 */
#include "driver.h"

#include "scenarios.h"
#include "staging.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <sched.h>

namespace {

using Samples = QMap<QString, QVector<double>>;

// A run's slowest call counts at its worst over the runs; every other figure at its median.
double overRuns(const QString &name, QVector<double> values)
{
    // Figures named "… max" take the largest value and all others the median. For example, {4, 9,
    // 7} gives 9 for "call max" and 7 for "call". Scenarios::median sorts and takes element
    // size/2, so {1, 2, 3, 4} gives 3. The vector is never empty here, because a key only enters
    // the samples with a value appended.
    return name.endsWith(QLatin1String(" max")) ? *std::max_element(values.cbegin(), values.cend())
                                                : Scenarios::median(values);
}

QString cpuModel()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // MultilineOption lets ^ and $ match each line, so the first processor's "model name" line
        // wins.
        const QRegularExpression modelLine(
            QStringLiteral("^model name\\s*:\\s*(.+)$"), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = modelLine.match(QString::fromLatin1(cpuinfo.readAll()));
        if (match.hasMatch()) {
            return match.captured(1).trimmed();
        }
    }
    // This is also the answer when the file cannot be opened or has no model name line.
    return QStringLiteral("unknown CPU");
}

// The one-minute load average: other work on the machine slows every figure down.
QString loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    // The file begins with the 1-, 5- and 15-minute averages separated by spaces, and value(0)
    // takes the first.
    return loadavg.open(QIODevice::ReadOnly) ? QString::fromLatin1(loadavg.readAll().split(' ').value(0))
                                             : QStringLiteral("unknown");
}

// The processors this process may run on, as nproc counts them.
int usableProcessors()
{
    cpu_set_t set;
    // Gives 0 when sched_getaffinity fails, and the report prints that 0 as it is.
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// One run of a scenario in a child process; its figures, with "process" (wall time of the whole
// process) added. Empty when the run failed.
Scenarios::Figures runChild(
    const Scenarios::Scenario &scenario, const QString &collectionPath, const QProcessEnvironment &environment)
{
    // Staged before every run, not once per scenario, so each child starts from freshly written
    // store files.
    if (scenario.store == Scenarios::Store::Large) {
        Staging::writeLargeStore();
    } else {
        Staging::writeEmptyStore();
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    QElapsedTimer wall;
    // Started before start() so that "process" covers the exec, the child's Qt start-up and its
    // exit, none of which the child's own clock can see.
    wall.start();
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--run"), scenario.name, QStringLiteral("--collection"), collectionPath});
    // Ten minutes at most. waitForFinished is also false when the program could not be started.
    const bool finished = child.waitForFinished(10 * 60 * 1000);
    // Read straight after the wait, so parsing the output below is not counted.
    const double process = wall.nsecsElapsed() / 1e6;
    // A timeout, a crash or a nonzero exit all fail the run; a failed require() in the child exits
    // with EXIT_FAILURE. The empty Figures tells runDriver to stop.
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTextStream(stderr) << scenario.name << " failed:\n" << child.readAllStandardError() << '\n';
        return {};
    }
    // "process" goes in first, so a child figure with the same name would replace it, because
    // insert overwrites.
    Scenarios::Figures figures {{QStringLiteral("process"), process}};
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Only "figure\tNAME\tVALUE" lines count. The empty piece after the final line break, and
        // any other output, has the wrong field count and is skipped.
        if (fields.size() == 3 && fields.at(0) == "figure") {
            figures.insert(QString::fromUtf8(fields.at(1)), fields.at(2).toDouble());
        }
    }
    return figures;
}

QString time(double milliseconds)
{
    // For example, 1234.5 gives "1.23 s", 42.6 gives "43 ms" and 3.456 gives "3.46 ms".
    return milliseconds >= 1000 ? QStringLiteral("%1 s").arg(milliseconds / 1000, 0, 'f', 2)
        : milliseconds >= 10    ? QStringLiteral("%1 ms").arg(milliseconds, 0, 'f', 0)
                                : QStringLiteral("%1 ms").arg(milliseconds, 0, 'f', 2);
}

QString memory(double kibibytes)
{
    // For example, a peak of 62400 KiB gives "60.9 MiB".
    return QStringLiteral("%1 MiB").arg(kibibytes / 1024, 0, 'f', 1);
}

// The section's text from the medians of every scenario that ran.
class Report
{
public:
    // Keeps references to the two maps, so they must outlive the Report. In runDriver the Report
    // is a temporary within one statement.
    Report(const QMap<QString, Scenarios::Figures> &medians, const QMap<QString, int> &runs, const QString &load)
        : medians(medians)
        , runs(runs)
        , load(load)
    {
    }

    QString text() const
    {
        QString section;
        QTextStream out(&section);
        // Date and processor count are read when text() runs. The load average is the one taken
        // before the first run.
        out << "Measured on " << QDate::currentDate().toString(Qt::ISODate) << " on " << cpuModel() << ", "
            << usableProcessors() << " processors (`nproc`), Qt " << qVersion() << ", " << VANTELO_BUILD_TYPE
            << " build, `QT_QPA_PLATFORM=offscreen`, `QT_FONT_DPI=72`, load average " << load
            << " when the runs began. Each run is a process of its own; a time is "
               "the median over the runs (their number in brackets), a peak is the process's peak resident memory "
               "(`ru_maxrss`), median over the runs. Start-up counts from the start of `main()` to the end of "
               "the window's first paint; the whole process, from its start to its exit, is beside it.\n\n";
        out << "| Scenario | What is timed | Time | Whole process | Peak memory |\n";
        out << "|---|---|---|---|---|\n";
        // A row is written only if its scenario ran, so with --only the table keeps just those
        // rows under the fixed heading.
        row(out, "floor", "Bare Qt Widgets window with four tabs (the floor)", "start-up to the first frame",
            "first frame");
        row(out, "start-empty", "Editor, empty store", "start-up to the first frame", "first frame");
        row(out, "start-1000", "Editor, 1000 presets, 64 slots filled", "start-up to the first frame", "first frame");
        row(out, "rebuild-empty", "Editor built a second time in one process, empty store",
            "construction to the first frame", "rebuilt");
        row(out, "rebuild-1000", "Editor built a second time in one process, 1000 presets",
            "construction to the first frame", "rebuilt");
        row(out, "read-1000", "Store read, 1000 presets (4.3 MB)",
            QStringLiteral("the store file read into the two master maps (median of %1 reads)").arg(Scenarios::repeatsPerRun),
            "read");
        row(out, "save-1000", "Save, 1000 presets",
            QStringLiteral("SAVE of an edited preset, call to return (median of %1 saves)").arg(Scenarios::repeatsPerRun), "save");
        // Time shows the median "call". The slowest call and the median with repaint are put into
        // the description text.
        row(out, "recall-1000", "Recall, 1000 presets",
            QStringLiteral("choosing a preset in the preset menu, call to return (slowest %1; with its repaint %2)")
                .arg(figure("recall-1000", "call max"), figure("recall-1000", "with repaint")),
            "call");
        row(out, "edit-1000", "Edit, 1000 presets",
            QStringLiteral("key 1's first note with its dirty check, call to return (slowest %1; with its repaint "
                           "%2)")
                .arg(figure("edit-1000", "call max"), figure("edit-1000", "with repaint")),
            "call");
        row(out, "send-64", "Send of 64 presets (1000 in the store)",
            "the setlist compaction and the send's write of it (call to the last setlist write)", "compaction");
        // send-64 takes four rows. Only the first fills the whole-process and peak-memory cells;
        // the later ones leave them empty.
        row(out, "send-64", "", "the settings file written, their image encoded and handed to the port",
            "settings image", false);
        row(out, "send-64", "", "the preset image (presets found, encoded and handed to the port)", "preset image",
            false);
        row(out, "send-64", "", "the device's 3 s wait after the send, apart from the work", "wait", false);
        row(out, "import-1000", "Version 1.0 import of 1000 presets into an empty store",
            "the File menu command, call to return", "import");
        out << '\n' << targets();
        return section;
    }

private:
    const QMap<QString, Scenarios::Figures> &medians;
    const QMap<QString, int> &runs;
    const QString load;

    bool ran(const QString &scenario) const
    {
        return medians.contains(scenario);
    }

    double value(const QString &scenario, const QString &name) const
    {
        // A scenario or figure that is missing gives 0, which prints as "0.00 ms".
        return medians.value(scenario).value(name);
    }

    QString figure(const QString &scenario, const QString &name) const
    {
        return time(value(scenario, name));
    }

    void row(QTextStream &out, const QString &scenario, const QString &title, const QString &timed, const QString &name,
        bool firstOfScenario = true) const
    {
        if (!ran(scenario)) {
            return;
        }
        // The bracketed number is the run count from runDriver, not the number of samples.
        out << "| " << title << " | " << timed << " | " << figure(scenario, name) << " (" << runs.value(scenario)
            << ") | " << (firstOfScenario ? figure(scenario, QStringLiteral("process")) : QString()) << " | "
            << (firstOfScenario ? memory(value(scenario, QStringLiteral("peak"))) : QString()) << " |\n";
    }

    QString targets() const
    {
        QString lines;
        QTextStream out(&lines);
        // Each target line needs every scenario it compares to have run.
        if (ran(QStringLiteral("start-empty")) && ran(QStringLiteral("start-1000"))) {
            out << "- Start-up with 1000 presets: "
                << ratio(value("start-1000", "first frame"), value("start-empty", "first frame"))
                << " the empty store's to the first frame (target: within 2x), "
                << ratio(value("start-1000", "process"), value("start-empty", "process"))
                << " for the whole process (target: within 1.2x).\n";
            out << "- Peak memory with 1000 presets: " << memory(value("start-1000", "peak")) << ", "
                << ratio(value("start-1000", "peak"), value("start-empty", "peak"))
                << " the empty store's (target: no higher than 60.9 MiB, within 2x).\n";
        }
        if (ran(QStringLiteral("rebuild-empty")) && ran(QStringLiteral("rebuild-1000"))) {
            out << "- Building the window a second time in one process with 1000 presets: "
                << ratio(value("rebuild-1000", "rebuilt"), value("rebuild-empty", "rebuilt"))
                << " the empty store's (target: within 1.5x).\n";
        }
        if (ran(QStringLiteral("save-1000"))) {
            out << "- A save with 1000 presets takes " << figure("save-1000", "save") << " (target: under 30 ms).\n";
        }
        if (ran(QStringLiteral("recall-1000")) && ran(QStringLiteral("edit-1000"))) {
            out << "- A recall takes " << figure("recall-1000", "call") << " and an edit "
                << figure("edit-1000", "call") << " with 1000 presets (target: under 16 ms).\n";
        }
        if (ran(QStringLiteral("import-1000"))) {
            out << "- The 1000-preset import takes " << figure("import-1000", "import")
                << " (target: under 2 s).\n";
        }
        return lines;
    }

    static QString ratio(double value, double base)
    {
        // For example, 90 against 45 gives "2.00x". A base of 0 gives "0.00x" instead of dividing
        // by zero.
        return QStringLiteral("%1x").arg(base > 0 ? value / base : 0, 0, 'f', 2);
    }
};

} // namespace

int runDriver(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption runsOption(
        QStringLiteral("runs"), QStringLiteral("Runs of each scenario."), QStringLiteral("count"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Scenarios to run, comma-separated."), QStringLiteral("names"));
    parser.addOptions({runsOption, onlyOption});
    parser.addHelpOption();
    // process() ends the program itself on --help or an unknown option.
    parser.process(arguments);
    // SkipEmptyParts keeps "a,,b" or an unset option from naming an empty scenario. An empty list
    // means every scenario.
    const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);

    // The directory and everything in it are removed when work goes out of scope, after the last
    // child has finished.
    QTemporaryDir work;
    const QString collectionPath = work.filePath(QStringLiteral("Vantelo.json"));
    // Written once with largeStoreSize presets and passed to every child. isValid is checked first
    // so nothing is written into a directory that failed.
    if (!work.isValid() || !Staging::writeOldCollection(collectionPath, Staging::largeStoreSize)) {
        QTextStream(stderr) << "cannot write the version 1.0 collection\n";
        return 1;
    }
    // The editor keeps a setting of its own: the runs keep theirs apart from the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These override whatever the caller set, so every child lays out and renders the same way,
    // whereas main() only fills them in when unset.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("72"));

    // Read once before any run, since the runs themselves raise the load.
    const QString load = loadAverage();
    QMap<QString, Scenarios::Figures> medians;
    QMap<QString, int> runs;
    for (const Scenarios::Scenario &scenario : Scenarios::all()) {
        if (!only.isEmpty() && !only.contains(scenario.name)) {
            continue;
        }
        // --runs overrides each scenario's own count. A value that is not a number gives 0 runs,
        // so the scenario gathers nothing and its rows are left out.
        const int count = parser.isSet(runsOption) ? parser.value(runsOption).toInt() : scenario.runs;
        Samples samples;
        for (int run = 0; run < count; ++run) {
            QTextStream(stderr) << scenario.name << ' ' << run + 1 << '/' << count << '\n';
            const Scenarios::Figures figures = runChild(scenario, collectionPath, environment);
            // One failed run ends the whole driver with status 1 and no report.
            if (figures.isEmpty()) {
                return 1;
            }
            for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
                // Values are grouped by figure name across runs. A figure missing from some runs
                // simply has fewer values.
                samples[it.key()].append(it.value());
            }
        }
        for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
            // operator[] creates the scenario's entry here, so only a scenario with at least one
            // figure counts as ran().
            medians[scenario.name].insert(it.key(), overRuns(it.key(), it.value()));
        }
        // Records the planned count, which equals the runs made, since any failure has already
        // returned.
        runs.insert(scenario.name, count);
    }
    QTextStream(stdout) << Report(medians, runs, load).text();
    return 0;
}
