// ReaderSlotLock: handing each thread its slot.

#include "server/reader_slot_lock.h"

#include <atomic>

namespace websterd {

size_t ReaderSlotLock::ThreadSlot() {
    static std::atomic<size_t> threadsSeen{0};
    thread_local const size_t slot = threadsSeen.fetch_add(1, std::memory_order_relaxed) % kSlots;
    return slot;
}

}  // namespace websterd
