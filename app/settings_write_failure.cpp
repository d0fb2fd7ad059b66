// UnsavedSettingsReport: a message box the first time, the standard error stream after.

#include "app/settings_write_failure.h"

#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace lexidor {

UnsavedSettingsReport::UnsavedSettingsReport(QWidget* window) : window_(window) {}

void UnsavedSettingsReport::Report(const char* iniPath, const char* what) {
    // Taken before anything else runs, since later calls may change errno, and copied, since
    // strerror may reuse its buffer.
    const std::string reason = std::strerror(errno);
    if (told_) {
        std::fprintf(stderr, "lexidor: could not write %s to %s: %s\n", what, iniPath,
                     reason.c_str());
        return;
    }
    // Set before the box opens: exec runs an event loop, and a failure reported from within it
    // must not open a second box.
    told_ = true;
    // One arg call fills the three places in a single pass, so a path that contains "%3" stays as
    // it is.
    const QString text =
        QStringLiteral(
            "Lexidor could not save %1 in the settings file\n%2\n\n%3.\n\nThe change "
            "is lost. Later failures to save settings are written to the standard "
            "error stream.")
            .arg(QString::fromUtf8(what), QString::fromUtf8(iniPath),
                 QString::fromUtf8(reason.c_str()));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Settings not saved"), text,
                    QMessageBox::Ok, window_.data());
    box.exec();
}

}  // namespace lexidor
