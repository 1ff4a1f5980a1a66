#ifndef STOREFILEPROBLEMS_H
#define STOREFILEPROBLEMS_H

#include <QObject>
#include <QString>

// Where the files the user keeps report what kept them from being read or written, so that the
// window can show it. The parts read their files while the window is still being built, before
// it could connect to any of them, so the reports meet in this one object.
class StoreFileProblems : public QObject
{
    Q_OBJECT

public:
    static StoreFileProblems &instance();

    // The file at the path, and what happened to it: sentences for the user, shown under the path.
    void report(const QString &path, const QString &problem);
    // A file that could be read but not opened for writing: the folder it lives in, and why.
    void reportUnwritable(const QString &folder, const QString &problem);
    // The file took a write whole.
    void reportWritten(const QString &path);

Q_SIGNALS:
    void signalFileProblem(QString path, QString problem);
    void signalUnwritableFolder(QString folder, QString problem);
    void signalFileWritten(QString path);

private:
    StoreFileProblems() = default;
};

#endif // STOREFILEPROBLEMS_H
