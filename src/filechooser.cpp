/*
 * Asks the user for file paths through Qt's file dialogs, one virtual method per kind of request,
 * each returning the chosen path or an empty string when the dialog is cancelled.
 */
#include "filechooser.h"

#include <QFileDialog>

FileChooser::~FileChooser() = default;

QString FileChooser::existingFileToOpen(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
}

QString FileChooser::fileToSave(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, startPath, filter);
}

QString FileChooser::anyFileToOpen(
    QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
{
    // No static function opens for reading in the any-file mode, so the dialog is built here.
    QFileDialog dialog(parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!dialog.exec()) {
        return QString();
    }
    // value(0) gives an empty string instead of failing when the dialog reports no selected file.
    return dialog.selectedFiles().value(0);
}
