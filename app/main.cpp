// The desktop program's entry: one QApplication, then WINMAIN. The command line is not read.

#include <QApplication>

#include "app/lexidor_program.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lexidor"));
    // The program's own icon, for the desktop's view of the program; its window shows the
    // open book.
    QApplication::setWindowIcon(lexidor::LoadIcon(lexidor::IDI_PROGRAM));
    return lexidor::WINMAIN();
}
