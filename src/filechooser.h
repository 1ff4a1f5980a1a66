#ifndef FILECHOOSER_H
#define FILECHOOSER_H

#include <QString>

class QWidget;

// The one place where the editor asks the user for a file path. Each request gives a caption,
// a start path and a name filter and gets the chosen path back (empty when cancelled). The
// default asks through Qt's file dialogs; tests put a chooser of their own in its place.
class FileChooser
{
public:
    virtual ~FileChooser();

    // A file that exists, to read.
    virtual QString existingFileToOpen(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter);
    // A file to write; the dialog asks before an existing file is replaced.
    virtual QString fileToSave(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter);
    // Any file name to read, also one that does not exist, so the caller can say so itself.
    virtual QString anyFileToOpen(
        QWidget *parent, const QString &caption, const QString &startPath, const QString &filter);
};

#endif // FILECHOOSER_H
