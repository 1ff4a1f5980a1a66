#ifndef SCRIPTEDFILECHOOSER_H
#define SCRIPTEDFILECHOOSER_H

#include "filechooser.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// Answers file requests with the paths a test gives, in order (empty, like a cancelled dialog,
// when none is left), and records what each request asked for.
class ScriptedFileChooser : public FileChooser
{
public:
    enum class Kind { ExistingFileToOpen, FileToSave, AnyFileToOpen };
    struct Request {
        Kind kind;
        QPointer<QWidget> parent;
        QString caption;
        QString startPath;
        QString filter;
    };

    explicit ScriptedFileChooser(const QStringList &answers = QStringList());

    QStringList answers;
    QList<Request> requests;

    QString existingFileToOpen(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter) override;
    QString fileToSave(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter) override;
    QString anyFileToOpen(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter) override;

private:
    QString answer(Kind kind, QWidget *parent, const QString &caption, const QString &startPath, const QString &filter);
};

#endif // SCRIPTEDFILECHOOSER_H
