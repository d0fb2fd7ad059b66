/*
 * Starts the real program for the window tests and works its modal windows from outside. Each test
 * function gets a server, a settings file with that server's port and a program reading the file,
 * made in that order and destroyed in reverse. OnNextModal must exist before the step that opens a
 * modal window, because that step may not return until the window is closed.
 */
#include "tests/app/main_window_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "protocol/window_messages.h"

namespace lexidor::test_support {

std::unique_ptr<LexidorProgram> Start(const SettingsFile& settings) {
    StartupOptions options;
    options.iniPath = settings.Path();
    std::unique_ptr<LexidorProgram> program = StartLexidor(std::move(options));
    // This only warns and still returns the program, so a caller that needs a finished start-up
    // checks again, as init does.
    if (!program->ReadyForMessageLoop()) {
        qWarning("the start-up did not reach the message loop");
    }
    return program;
}

ProgramOnStandInServer::ProgramOnStandInServer(std::string settingsTail)
    : settingsTail_(std::move(settingsTail)) {}

void ProgramOnStandInServer::init() {
    server_ = std::make_unique<StandInServer>();
    settings_ = std::make_unique<SettingsFile>();
    settings_->Write(OneServer(server_->Port()) + settingsTail_);
    program_ = Start(*settings_);
    QVERIFY(program_->ReadyForMessageLoop());
    program_->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program_->window()));
}

void ProgramOnStandInServer::cleanup() {
    program_.reset();
    settings_.reset();
    server_.reset();
}

// The two flags are shared with the timer's lambda, which may outlive this object by one tick.
OnNextModal::OnNextModal(std::function<void(QWidget& modal)> action)
    : ran_(std::make_shared<bool>(false)), cancelled_(std::make_shared<bool>(false)) {
    // Polls, since the modal opens some time after this object is made, inside a click.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, ran = ran_, cancelled = cancelled_, action = std::move(action)] {
                         // Once the object is gone, the action's captured references may be gone
                         // as well, so the timer ends without running it.
                         if (*cancelled) {
                             timer->deleteLater();
                             return;
                         }
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal == nullptr || !modal->isVisible()) {
                             return;
                         }
                         // Stopped before the action runs, since an action that waits in an event
                         // loop of its own would otherwise be started again by the next tick.
                         timer->stop();
                         timer->deleteLater();
                         *ran = true;
                         action(*modal);
                     });
    timer->start();
}

OnNextModal::~OnNextModal() {
    *cancelled_ = true;
}

void PressOk(QWidget& modal) {
    if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        box->button(QMessageBox::Ok)->click();
        return;
    }
    for (QPushButton* button : modal.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("&Ok")) {
            button->click();
            return;
        }
    }
    // Ends the run, because a modal window left open would hold up the step that opened it.
    qFatal("the modal window has no Ok button");
}

QString Transcript(LexidorProgram& program) {
    return program.outputPane()->toPlainText();
}

void AppendPiece(LexidorProgram& program, const char* piece) {
    program.SendMessage(WM_APPENDTEXT, 0, reinterpret_cast<intptr_t>(piece));
}

}  // namespace lexidor::test_support
