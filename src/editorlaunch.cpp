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

void showAlreadyRunningNotice()
{
    MainWindow::loadFonts();
    QMessageBox notice;
    notice.setWindowTitle(QStringLiteral("Vantelo Editor"));
    notice.setText(QStringLiteral("The Vantelo Editor is already running with these presets."));
    notice.setInformativeText(QStringLiteral("Use the window that is already open: two editors on the same presets "
                                             "would overwrite each other's saves."));
    notice.setStandardButtons(QMessageBox::Ok);
    notice.setStyleSheet(QLatin1String(noticeStyle));
    notice.exec();
}

} // namespace

int runEditor()
{
    // Taken before any data file is read, and held until the window has closed.
    const PresetFolderLock lock(bundleResourceFolder() + QStringLiteral("presets"));
    if (lock.state() == PresetFolderLock::State::HeldByAnotherEditor) {
        showAlreadyRunningNotice();
        return EXIT_SUCCESS;
    }
    MainWindow window;
    // Shown with the file notices, which the window takes from its making on.
    for (const PresetFolderLock::Notice &notice : lock.notices()) {
        StoreFileProblems::instance().report(notice.path, notice.problem);
    }
    window.show();
    return QApplication::exec();
}
