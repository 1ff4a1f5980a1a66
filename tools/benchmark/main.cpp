// The editor's benchmark. Without arguments it is the driver: it runs each scenario in child
// processes of this program and prints the figures. With --run NAME it is one such child.

#include "driver.h"
#include "frameclock.h"
#include "scenarios.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <sys/resource.h>

namespace {

int runScenario(const QString &name, Scenarios::Context &context)
{
    const Scenarios::Scenario *scenario = Scenarios::find(name);
    if (!scenario) {
        QTextStream(stderr) << "no scenario " << name << '\n';
        return 1;
    }
    Scenarios::Figures figures = scenario->run(context);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    figures.insert(QStringLiteral("peak"), usage.ru_maxrss);
    QTextStream out(stdout);
    // The image builder ends its line on standard output without a line break.
    out << '\n';
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        out << "figure\t" << it.key() << '\t' << QString::number(it.value(), 'f', 4) << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // As the editor's own main(): its forms are laid out for 72 dpi.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        qputenv("QT_FONT_DPI", "72");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    FrameClockApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int run = arguments.indexOf(QStringLiteral("--run"));
    if (run < 0) {
        return runDriver(arguments);
    }
    const int collection = arguments.indexOf(QStringLiteral("--collection"));
    Scenarios::Context context {application, sinceStart, collection < 0 ? QString() : arguments.value(collection + 1)};
    return runScenario(arguments.value(run + 1), context);
}
