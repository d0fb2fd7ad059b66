// What the other event loops send one loop: connections the connection table chose to close to
// make room, and connections they accepted for this loop to serve, since it serves the fewest.
// The loop watches Event(), which turns readable when something comes.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "base/file_descriptor.h"

namespace websterd {

class SessionMaker;  // protocol_session.h

class LoopMailbox {
  public:
    // A connection to close: its socket, and its place in the order of accepts, which tells
    // whether the socket still means that connection when the loop gets to it.
    struct Eviction {
        int socket;
        uint64_t sequence;
    };
    struct Connection {
        base::FileDescriptor socket;
        sockaddr_storage peer;
        uint64_t sequence;
        const SessionMaker* sessions;  // the protocol of the listener it came in on
    };
    // A connection whose reply, asked elsewhere, is ready: the same pair as an eviction.
    using Resumption = Eviction;
    struct Mail {
        std::vector<Eviction> evictions;
        std::vector<Resumption> resumptions;
        std::vector<Connection> connections;
    };

    // Takes over an eventfd.
    explicit LoopMailbox(base::FileDescriptor event) : event_(std::move(event)) {}

    int Event() const { return event_.Get(); }

    // From any thread.
    void SendEviction(Eviction eviction);
    // From any thread; dropped once the loop has closed the mailbox.
    void SendResumption(Resumption resumption);
    // From any thread; false, the socket left with the caller, once the loop has closed the
    // mailbox on its way out.
    bool SendConnection(base::FileDescriptor& socket, const sockaddr_storage& peer,
                        uint64_t sequence, const SessionMaker& sessions);

    // What has come since the last time. The event must have been seen readable, or be seen
    // so again.
    Mail Take();
    // Takes what is left and refuses further connections.
    Mail Close();

    // From any thread: wakes the loop with nothing to take, so that it goes round once.
    void Wake();

  private:

    base::FileDescriptor event_;
    std::mutex mutex_;
    Mail mail_;
    bool closed_ = false;
};

}  // namespace websterd
