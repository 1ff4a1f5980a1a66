/*
 * Answers a handler's file dialogs from a script. Each of the three request kinds goes through
 * answer(), which records the request and hands out the next scripted path, or an empty one once
 * the script runs out. installOn gives ownership to the handler and returns a pointer the test can
 * inspect. toString lets QCOMPARE print requests.
 */
#include "scriptedfilechooser.h"

#include "importexporthandler.h"

#include <QtTest>

ScriptedFileChooser::ScriptedFileChooser(const QStringList &answers)
    : answers(answers)
{
}

ScriptedFileChooser *ScriptedFileChooser::installOn(ImportExportHandler &handler, const QStringList &answers)
{
    auto chooser = std::make_unique<ScriptedFileChooser>(answers);
    ScriptedFileChooser *installed = chooser.get();
    // The handler now owns the chooser; the returned pointer stays usable only while the handler
    // keeps it.
    handler.setFileChooser(std::move(chooser));
    return installed;
}

bool ScriptedFileChooser::Request::operator==(const Request &other) const
{
    // Parents compare by pointer; a destroyed parent reads as null through the QPointer.
    return kind == other.kind && parent == other.parent && caption == other.caption && startPath == other.startPath
        && filter == other.filter;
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

char *toString(const ScriptedFileChooser::Request &request)
{
    // Indexed by the enum's value, so this order must match Kind's.
    const char *kinds[] = {"existing file to open", "file to save", "any file to open"};
    const QString text = QStringLiteral("%1 (parent %2): \"%3\", \"%4\", \"%5\"")
                             .arg(QLatin1String(kinds[static_cast<int>(request.kind)]))
                             .arg(request.parent ? request.parent->metaObject()->className() : "none")
                             .arg(request.caption, request.startPath, request.filter);
    // QTest frees the returned string with delete[], hence qstrdup.
    return qstrdup(qPrintable(text));
}
