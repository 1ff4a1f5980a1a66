#include "scriptedfilechooser.h"

ScriptedFileChooser::ScriptedFileChooser(const QStringList &answers)
    : answers(answers)
{
}

QString ScriptedFileChooser::existingFileToOpen(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return answer(Kind::ExistingFileToOpen, parent, caption, startPath, filter);
}

QString ScriptedFileChooser::fileToSave(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return answer(Kind::FileToSave, parent, caption, startPath, filter);
}

QString ScriptedFileChooser::anyFileToOpen(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return answer(Kind::AnyFileToOpen, parent, caption, startPath, filter);
}

QString ScriptedFileChooser::answer(
    Kind kind, QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    requests.append({kind, parent, caption, startPath, filter});
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
