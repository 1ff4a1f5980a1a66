#ifndef SCRIPTEDFILECHOOSER_H
#define SCRIPTEDFILECHOOSER_H

#include "filechooser.h"

#include <QMetaType>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ImportExportHandler;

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

        bool operator==(const Request &other) const;
    };

    explicit ScriptedFileChooser(const QStringList &answers = QStringList());

    // Puts a chooser with these answers in the handler's place for its dialogs.
    static ScriptedFileChooser *installOn(ImportExportHandler &handler, const QStringList &answers);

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

Q_DECLARE_METATYPE(ScriptedFileChooser::Kind)

// How QCOMPARE shows a request that differs.
char *toString(const ScriptedFileChooser::Request &request);

#endif // SCRIPTEDFILECHOOSER_H
