// A reader-writer lock for data that many threads read at once and seldom change, such as the
// kept replies that every event loop looks up for every request. Each thread reads under a
// slot of its own (one of kSlots, each a mutex on a cache line of its own), so that readers on
// different cores neither wait for one another nor write to memory they share: the lock word
// of an ordinary reader-writer lock, written by every reader, moves from core to core with
// each lookup. A writer takes every slot, in order, and so waits for every reader. Threads past
// the kSlots-th share slots with earlier ones, which costs them speed, not safety.
//
// It meets the standard's SharedMutex requirements as far as std::shared_lock and
// std::lock_guard use them. It is not fair to writers, and a thread must not lock it again,
// shared or not, while it holds it.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace websterd {

class ReaderSlotLock {
  public:
    static constexpr size_t kSlots = 16;

    void lock_shared() { slots_[ThreadSlot()].mutex.lock(); }
    void unlock_shared() { slots_[ThreadSlot()].mutex.unlock(); }

    void lock() {
        for (Slot& slot : slots_) {
            slot.mutex.lock();
        }
    }
    void unlock() {
        for (Slot& slot : slots_) {
            slot.mutex.unlock();
        }
    }

  private:
    struct alignas(64) Slot {
        std::mutex mutex;
    };

    // The same for a thread at every call, different for the first kSlots threads that ask.
    static size_t ThreadSlot();

    std::array<Slot, kSlots> slots_;
};

}  // namespace websterd
