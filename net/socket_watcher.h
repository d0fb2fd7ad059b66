#pragma once

// How the sockets layer learns, on the program's one thread, that a socket has something to
// read. The sockets layer's WSAAsyncSelect arms a watch; the watcher calls back when the socket
// becomes readable; the sockets layer then posts the socket message to the window and disarms the
// watch until the next recv, as Windows Sockets does. The desktop program implements the watcher
// with QSocketNotifier; tests use PollWatcher (net/poll_watcher.h).
//
// The watcher also waits for a descriptor to become writable (a connect that has ended, room to
// send) or readable (a host-name lookup, which runs on a thread of its own, has ended), so that
// the layer's calls never block the program beyond a time limit: the desktop program keeps its
// window painting and answering while it waits. Between two such calls it lets the program
// answer too, so that a run of calls that each end at once does not hold the window either.
//
// No Qt here.

#include <chrono>
#include <cstdint>
#include <functional>

namespace wsock {

using SOCKET = int;

// The window that socket notifications are posted to: message, wParam = the socket,
// lParam = event in the low word, error code in the high word. PostMessage only queues; the
// message is handled later, one at a time, like any other window message.
class MessageWindow {
  public:
    virtual ~MessageWindow() = default;
    virtual void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

enum class Readiness { kReadable, kWritable };

enum class WaitResult {
    kReady,
    kTimedOut,
    kCancelled,  // the program is ending: it waits for nothing more
};

class SocketWatcher {
  public:
    virtual ~SocketWatcher() = default;

    // Starts watching s: onReadable runs on the program's thread whenever s is readable (data,
    // or the peer's close) and the watch is enabled.
    virtual void Watch(SOCKET s, std::function<void()> onReadable) = 0;
    virtual void SetEnabled(SOCKET s, bool enabled) = 0;
    // Stops watching s; called before s is closed.
    virtual void Forget(SOCKET s) = 0;

    // Waits until s can be read or written, as asked (for a socket being connected: until its
    // connect has ended), for at most limit. Nothing of the program is re-entered meanwhile:
    // what the user asks for waits until the handling under way has ended, except that asking
    // to quit ends the wait at once.
    virtual WaitResult WaitFor(SOCKET s, Readiness readiness, std::chrono::milliseconds limit) = 0;
    // Lets the program answer what has come for it (a repaint; a quit, which from then on ends
    // every wait at once) on the same terms as a wait, and returns without waiting: kCancelled
    // when the program is ending, else kReady.
    virtual WaitResult AnswerMeanwhile() = 0;
};

}  // namespace wsock
