#ifndef DRIVER_H
#define DRIVER_H

#include <QStringList>

// Runs every scenario (or those named after --only, comma-separated) in child processes of this
// program, --runs times each (else each scenario's own count), and prints the medians as the
// README's performance section. Returns the process's exit status.
int runDriver(const QStringList &arguments);

#endif // DRIVER_H
