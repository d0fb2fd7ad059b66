// ReaderSlotLocks: handing each thread its slot, and each lock its number.

#include "server/databases/reader_slot_locks.h"

namespace websterd {

ReaderSlotLocks::ReaderSlotLocks() {
    for (size_t number = 0; number < kLocks; ++number) {
        locks_[number].set_ = this;
        locks_[number].number_ = number;
    }
}

size_t ReaderSlotLocks::ThreadSlot() {
    static std::atomic<size_t> threadsSeen{0};
    thread_local const size_t slot = threadsSeen.fetch_add(1, std::memory_order_relaxed) % kSlots;
    return slot;
}

}  // namespace websterd
