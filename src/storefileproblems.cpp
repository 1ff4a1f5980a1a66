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
