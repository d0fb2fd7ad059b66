#pragma once

// What the widget tests of the main window share: a settings file in a folder of its own, the
// real program started on it, the start most of them make before each test function (a
// stand-in server, a settings file naming it, the program with its window active), a way to
// deal with the modal dialog or message box that a step opens, and a few readers of what the
// window shows.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/lexidor_program.h"
#include "tests/support/settings_file_fixture.h"
#include "tests/support/stand_in_server.h"

class QWidget;

namespace lexidor::test_support {

// Starts the program on the settings file; fails the test when the start-up does not reach
// the message loop.
std::unique_ptr<LexidorProgram> Start(const SettingsFile& settings);

// A Qt Test class that derives from this one gets, before each of its test functions, a fresh
// stand-in server, a settings file naming it (followed by settingsTail) and the program started
// on that file with its window active; after each, all three are gone. Qt Test finds init()
// and cleanup() through the derived class's meta-object.
class ProgramOnStandInServer : public QObject {
    Q_OBJECT

  protected:
    explicit ProgramOnStandInServer(std::string settingsTail = {});

  protected slots:
    void init();
    void cleanup();

  protected:
    std::unique_ptr<StandInServer> server_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<LexidorProgram> program_;

  private:
    std::string settingsTail_;
};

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
