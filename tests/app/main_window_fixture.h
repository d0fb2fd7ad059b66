#pragma once

// What the widget tests of the main window share: a settings file in a folder of its own, the
// real program started on it, a way to deal with the modal dialog or message box that a step
// opens, and a few readers of what the window shows.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/lexidor_program.h"
#include "tests/support/settings_file_fixture.h"

class QWidget;

namespace lexidor::test_support {

// Starts the program on the settings file; fails the test when the start-up does not reach
// the message loop.
std::unique_ptr<LexidorProgram> Start(const SettingsFile& settings);

// Runs action on the next modal window (dialog or message box) once it is open and waiting
// for the user. The action must close it. Lives until then or until the object goes.
class OnNextModal {
  public:
    explicit OnNextModal(std::function<void(QWidget& modal)> action);
    ~OnNextModal();
    OnNextModal(const OnNextModal&) = delete;
    OnNextModal& operator=(const OnNextModal&) = delete;

    bool Ran() const { return *ran_; }

  private:
    std::shared_ptr<bool> ran_;
    std::shared_ptr<bool> cancelled_;
};

// Closes a modal dialog with its Ok button, or a message box with its OK button.
void PressOk(QWidget& modal);

// The output pane's text, line breaks as "\n".
QString Transcript(LexidorProgram& program);

// Sends one piece of transcript to the window as the transcript writer does.
void AppendPiece(LexidorProgram& program, const char* piece);

}  // namespace lexidor::test_support
