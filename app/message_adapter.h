#pragma once

// The one place where Qt's signals and events become the main window's messages:
// - a click on a button or the check box is WM_COMMAND (id, BN_CLICKED); a change of the word
//   list's selection by the user is WM_COMMAND (IDC_WORDLIST, CBN_SELCHANGE); a double-click on
//   a line of the server list is WM_COMMAND (IDC_SERVERLIST, LBN_DBLCLK);
// - a close request (system menu, Alt+F4, the title bar) is WM_CLOSE, and a change of the
//   platform's colours is WM_SYSCOLORCHANGE;
// - SendMessage runs the procedure at once and returns its result; PostMessage (the sockets
//   layer's) queues the message as a Qt event, handled later, one at a time, by whichever event
//   loop runs, the nested loop of a modal dialog or message box included.
// While the program waits for a socket (app/message_hold.h), the commands, the close and the
// posted messages are held and handled in order once the outermost message under way returns.

#include <QObject>
#include <deque>
#include <functional>

#include "app/main_window.h"
#include "app/main_window_procedure.h"
#include "app/message_hold.h"
#include "net/socket_watcher.h"
#include "protocol/window_messages.h"

namespace lexidor {

class MessageAdapter final : public QObject, public wsock::MessageWindow, public MessageHold {
  public:
    explicit MessageAdapter(MainWindow& window);
    ~MessageAdapter() override;

    // Where the messages go. The procedure reaches the window through parts that themselves
    // send through this adapter, so it is handed over once it exists, before the first message.
    void RouteMessagesTo(MainWindowProcedure& procedure) { procedure_ = &procedure; }

    LRESULT SendMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    // WM_COMMAND as the control with this id sends it.
    void SendCommand(int id, uint16_t notification);

    void Hold(std::function<void()> onQuit) override;
    void Release() override;
    bool QuitAsked() const override { return quitAsked_; }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Message {
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    void ConnectControls();
    // A message from the user or the sockets layer: handled now, or held.
    void Deliver(const Message& message);
    void HandleHeldMessages();

    MainWindow& window_;
    MainWindowProcedure* procedure_ = nullptr;
    int messagesUnderWay_ = 0;  // SendMessage calls not yet returned
    bool holding_ = false;
    bool handlingHeld_ = false;
    bool quitAsked_ = false;
    std::function<void()> onQuit_;
    std::deque<Message> held_;
};

}  // namespace lexidor
