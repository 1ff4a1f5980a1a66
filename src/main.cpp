#include "editorlaunch.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The forms are laid out in macOS points, 72 to the inch; at a desktop's 96 dpi their
    // text would overflow the fixed widgets. The user's own setting is left alone.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        qputenv("QT_FONT_DPI", "72");
    }
    QApplication application(argc, argv);
    return runEditor();
}
