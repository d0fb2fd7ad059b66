#pragma once

// Holding back what the user and the sockets layer send the main window while the program
// waits inside a message of its own (a connect or a send that waits for its socket): the held
// messages are handled in the order they came once the handling under way has ended, so that
// nothing re-enters the code that is waiting. Asking to quit meanwhile is held too, but ends
// the wait at once. No Qt here.

#include <functional>

namespace lexidor {

class MessageHold {
  public:
    virtual ~MessageHold() = default;

    // From now until Release, messages from the user and posted ones wait. onQuit runs when the
    // user asks to quit meanwhile (Quit, or closing the window).
    virtual void Hold(std::function<void()> onQuit) = 0;
    virtual void Release() = 0;
    // Whether the user has asked to quit while messages were held; the quit is still to come.
    virtual bool QuitAsked() const = 0;
};

}  // namespace lexidor
