#pragma once

// Tells the user of a settings change that did not reach the file: the one place every
// writer's caller hands its failure to. The first failure of a run opens a message box over
// the window that names the file and the system's reason; every later one is a line on the
// standard error stream, so that a folder that cannot be written costs one click, not one per
// change. It changes nothing else: the change is lost either way.

#include <QPointer>
#include <QWidget>

namespace lexidor {

class UnsavedSettingsReport {
  public:
    // window: the owner of the message box; nullptr for none.
    explicit UnsavedSettingsReport(QWidget* window);

    // what: the change that was lost, in words ("the new server", "the word history"). Call it
    // right after the writer that failed, while errno still tells why.
    void Report(const char* iniPath, const char* what);
    // From now on every failure goes to the standard error stream: there is no display left
    // to show a box on.
    void ReportOnStandardErrorOnly() { told_ = true; }

  private:
    QPointer<QWidget> window_;
    bool told_ = false;
};

}  // namespace lexidor
