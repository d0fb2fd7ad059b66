// LoopMailbox: mail kept under a lock, the loop woken through its eventfd.

#include "server/loop/loop_mailbox.h"

#include <unistd.h>

namespace websterd {

void LoopMailbox::SendEviction(Eviction eviction) {
    {
        const std::lock_guard lock(mutex_);
        mail_.evictions.push_back(eviction);
    }
    // Outside the lock, so the woken loop need not wait for this thread to release it.
    Wake();
}

void LoopMailbox::SendResumption(Resumption resumption) {
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        mail_.resumptions.push_back(resumption);
    }
    Wake();
}

bool LoopMailbox::SendConnection(base::FileDescriptor& socket, const sockaddr_storage& peer,
                                 uint64_t sequence, const SessionMaker& sessions) {
    {
        const std::lock_guard lock(mutex_);
        // Tested before the socket is moved from, so a refused one is still the caller's.
        if (closed_) {
            return false;
        }
        mail_.connections.push_back({std::move(socket), peer, sequence, &sessions});
    }
    Wake();
    return true;
}

LoopMailbox::Mail LoopMailbox::Take() {
    uint64_t count = 0;
    // The event is reset before the mail is taken: mail arriving in between is taken now and at
    // worst causes one empty turn. The other way round, its wake could be swallowed and the mail
    // left lying.
    [[maybe_unused]] const ssize_t read = ::read(event_.Get(), &count, sizeof count);
    const std::lock_guard lock(mutex_);
    return std::exchange(mail_, Mail{});
}

LoopMailbox::Mail LoopMailbox::Close() {
    const std::lock_guard lock(mutex_);
    // Set under the lock the senders test it under, so a connection is either in the mail returned
    // here or refused.
    closed_ = true;
    return std::exchange(mail_, Mail{});
}

void LoopMailbox::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event_.Get(), &one, sizeof one);
}

}  // namespace websterd
