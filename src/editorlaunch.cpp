#include "editorlaunch.h"

#include "bundlepaths.h"
#include "mainwindow.h"
#include "presetfolderlock.h"
#include "storefileproblems.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>

namespace {

// The look of the editor's own dialog panels.
const char *const noticeStyle = "QMessageBox { background: rgb(89, 89, 89); }"
                                "QLabel { color: rgb(242, 242, 242); font: 12pt 'Futura PT'; }"
                                "QPushButton { background: rgb(40, 40, 40); color: white;"
                                " border: 2px solid rgb(242, 242, 242); font: 10pt 'Futura PT';"
                                " min-width: 100px; min-height: 22px; }"
                                "QPushButton:pressed { background: rgb(242, 242, 242); color: black; }";

// The notice of an editor that does not start: what keeps it out, and what the user may do.
void showNotStartedNotice(const QString &text, const QString &informativeText)
{
    MainWindow::loadFonts();
    QMessageBox notice;
    notice.setWindowTitle(QStringLiteral("Vantelo Editor"));
    notice.setText(text);
    notice.setInformativeText(informativeText);
    notice.setStandardButtons(QMessageBox::Ok);
    notice.setStyleSheet(QLatin1String(noticeStyle));
    notice.exec();
}

void showAlreadyRunningNotice()
{
    showNotStartedNotice(QStringLiteral("The Vantelo Editor is already running with these presets."),
        QStringLiteral("Use the window that is already open: two editors on the same presets would overwrite each "
                       "other's saves."));
}

// Names the lock file that keeps the editor out, which the user may delete.
void showUnseenEditorNotice(const PresetFolderLock::Notice &lockNotice)
{
    showNotStartedNotice(
        QStringLiteral("The Vantelo Editor cannot tell whether another editor is running with these presets."),
        QStringLiteral("%1\n\n%2").arg(lockNotice.path, lockNotice.problem));
}

} // namespace

int runEditor()
{
    // Taken before any data file is read, and held until the window has closed.
    const PresetFolderLock lock(bundleResourceFolder() + QStringLiteral("presets"));
    switch (lock.state()) {
    case PresetFolderLock::State::HeldByAnotherEditor:
        showAlreadyRunningNotice();
        return EXIT_SUCCESS;
    case PresetFolderLock::State::MayBeHeldByAnotherEditor:
        showUnseenEditorNotice(lock.notices().constFirst());
        return EXIT_SUCCESS;
    case PresetFolderLock::State::Held:
    case PresetFolderLock::State::Unavailable:
        break;
    }
    MainWindow window;
    // Shown with the file notices, which the window takes from its making on.
    for (const PresetFolderLock::Notice &notice : lock.notices()) {
        StoreFileProblems::instance().report(notice.path, notice.problem);
    }
    window.show();
    return QApplication::exec();
}
