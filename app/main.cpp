// The desktop program's entry: with a display to open, one QApplication, then WINMAIN. The
// command line is not read (Qt's own options aside).

#include <QApplication>
#include <cstdio>

#include "app/display_check.h"
#include "app/lexidor_program.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

int main(int argc, char** argv) {
    if (!lexidor::DisplayReachable(lexidor::CurrentDisplayEnvironment(argc, argv))) {
        std::fputs(lexidor::kNoDisplayMessage, stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lexidor"));
    // The name of the installed desktop file, so that the desktop shows its icon and name for
    // the window.
    QGuiApplication::setDesktopFileName(QStringLiteral(LEXIDOR_DESKTOP_ID));
    // The program's own icon, for the desktop's view of the program; its window shows the
    // open book.
    QApplication::setWindowIcon(lexidor::LoadIcon(lexidor::IDI_PROGRAM));
    return lexidor::WINMAIN();
}
