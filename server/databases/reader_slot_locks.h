// Reader-writer locks for data that many threads read at once and seldom change, such as the
// shards of the kept replies that every event loop looks up for every request. Each thread
// reads under a slot of its own, so that readers on different cores neither wait for one
// another nor write to memory they share: the lock word of an ordinary reader-writer lock,
// written by every reader, moves from core to core with each lookup. A thread's slots in all
// kLocks locks of a set lie on one cache line of their own, so that its lookups touch that one
// line whichever lock they take, and it stays in the thread's cache; slots of each lock apart,
// every lookup of a shard not read lately missed it. A writer takes one lock's slot of every
// thread, in order, and so waits for every reader of that lock. Threads past the kSlots-th
// share slots with earlier ones, which costs them speed, not safety.
//
// A lock meets the standard's SharedMutex requirements as far as std::shared_lock and
// std::lock_guard use them. It is not fair to writers, and a thread must not lock it again,
// shared or not, while it holds it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace websterd {

class ReaderSlotLocks {
  public:
    static constexpr size_t kLocks = 16;
    static constexpr size_t kSlots = 16;

    class Lock {
      public:
        void lock_shared() { set_->slots_[ThreadSlot()].locks[number_].Acquire(); }
        void unlock_shared() { set_->slots_[ThreadSlot()].locks[number_].Release(); }
        void lock() {
            for (ThreadSlots& slots : set_->slots_) {
                slots.locks[number_].Acquire();
            }
        }
        void unlock() {
            for (ThreadSlots& slots : set_->slots_) {
                slots.locks[number_].Release();
            }
        }

      private:
        friend class ReaderSlotLocks;
        ReaderSlotLocks* set_ = nullptr;
        size_t number_ = 0;
    };

    ReaderSlotLocks();
    ReaderSlotLocks(const ReaderSlotLocks&) = delete;
    ReaderSlotLocks& operator=(const ReaderSlotLocks&) = delete;

    // number < kLocks.
    Lock& operator[](size_t number) { return locks_[number]; }

  private:
    // A mutex in one word, waited on by the address of its word. 0 free, 1 held, 2 held and
    // perhaps waited for, so that a release wakes no one unless someone may wait.
    class SlotMutex {
      public:
        void Acquire() {
            uint32_t state = kFree;
            if (word_.compare_exchange_strong(state, kHeld, std::memory_order_acquire)) {
                return;
            }
            if (state != kWaited) {
                state = word_.exchange(kWaited, std::memory_order_acquire);
            }
            while (state != kFree) {
                word_.wait(kWaited, std::memory_order_relaxed);
                state = word_.exchange(kWaited, std::memory_order_acquire);
            }
        }
        void Release() {
            if (word_.exchange(kFree, std::memory_order_release) == kWaited) {
                word_.notify_one();
            }
        }

      private:
        static constexpr uint32_t kFree = 0;
        static constexpr uint32_t kHeld = 1;
        static constexpr uint32_t kWaited = 2;
        std::atomic<uint32_t> word_{kFree};
    };

    struct alignas(64) ThreadSlots {
        std::array<SlotMutex, kLocks> locks;
    };
    static_assert(sizeof(ThreadSlots) == 64, "a thread's slots fill one cache line");

    // The same for a thread at every call, different for the first kSlots threads that ask.
    static size_t ThreadSlot();

    std::array<ThreadSlots, kSlots> slots_;
    std::array<Lock, kLocks> locks_;
};

}  // namespace websterd
