// The lock of the kept texts: readers on different threads hold it at once, and a writer
// excludes every one of them, whichever slot it reads under.
#include "server/reader_slot_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace websterd {
namespace {

TEST(ReaderSlotLockTest, ReadersOnDifferentThreadsHoldItAtOnce) {
    ReaderSlotLock lock;
    // Each reader waits, holding the lock, until the other holds it too: readers that excluded
    // one another would never get past the barrier.
    std::barrier bothReading(2);
    const auto read = [&] {
        const std::shared_lock reading(lock);
        bothReading.arrive_and_wait();
    };
    // Two new threads: a thread that held a slot earlier in this process could share one
    // with the next, but two threads that take their first slots one after the other do not.
    std::thread first(read);
    std::thread second(read);
    first.join();
    second.join();
}

TEST(ReaderSlotLockTest, AWriterExcludesReadersOfEverySlot) {
    ReaderSlotLock lock;
    // More readers than slots, so that every slot has one and some share. The writer fills the
    // values while they read; a reader that saw them half filled read beside the writer.
    constexpr int kReaders = static_cast<int>(ReaderSlotLock::kSlots) + 4;
    std::array<int, 64> values{};
    std::atomic<int> tornReads = 0;
    std::atomic<int> readersDone = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            for (int read = 0; read < 5000; ++read) {
                const std::shared_lock reading(lock);
                if (std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) !=
                    values.end()) {
                    ++tornReads;
                }
            }
            ++readersDone;
        });
    }
    for (int round = 1; readersDone.load() < kReaders; ++round) {
        const std::lock_guard writing(lock);
        values.fill(round);
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(tornReads, 0);
}

}  // namespace
}  // namespace websterd
