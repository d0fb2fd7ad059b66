// The desktop program's entry: --help and --version answered without a display; otherwise,
// with a display to open, one QApplication, then WINMAIN with the folder the program is
// installed into and the system-wide settings file.

#include <QApplication>
#include <cstdio>
#include <utility>

#include "app/command_line.h"
#include "app/display_check.h"
#include "app/lexidor_program.h"
#include "resources/icons.h"
#include "resources/resource_ids.h"
#include "settings/settings_location.h"

int main(int argc, char** argv) {
    const lexidor::CommandLineRequest request = lexidor::ReadCommandLine(argc, argv);
    switch (request.action) {
        case lexidor::CommandLineAction::kShowHelp:
            std::fputs(lexidor::HelpText().c_str(), stdout);
            return 0;
        case lexidor::CommandLineAction::kShowVersion:
            std::fputs(lexidor::VersionText().c_str(), stdout);
            return 0;
        case lexidor::CommandLineAction::kUsageError:
            std::fprintf(stderr, "lexidor: %s\n%s", request.error.c_str(),
                         lexidor::UsageLine().c_str());
            return 2;
        case lexidor::CommandLineAction::kRunWindow:
            break;
    }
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
    lexidor::StartupOptions options;
    // Installed where it was built to be, the program keeps its settings out of that folder.
    options.installFolder = LEXIDOR_INSTALL_FOLDER;
    options.systemIniPath = lexidor::LocateSystemSettingsFile();
    return lexidor::WINMAIN(std::move(options));
}
