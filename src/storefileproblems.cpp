/*
 * One function-local static instance, made on first use, turns each report into its matching
 * signal for whoever is connected.
 */
#include "storefileproblems.h"

StoreFileProblems &StoreFileProblems::instance()
{
    static StoreFileProblems problems;
    return problems;
}

void StoreFileProblems::report(const QString &path, const QString &problem)
{
    Q_EMIT signalFileProblem(path, problem);
}

void StoreFileProblems::reportUnwritable(const QString &folder, const QString &problem)
{
    Q_EMIT signalUnwritableFolder(folder, problem);
}

void StoreFileProblems::reportWritten(const QString &path)
{
    Q_EMIT signalFileWritten(path);
}
