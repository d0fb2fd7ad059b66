// The locks of the kept texts: readers on different threads hold one at once, a writer
// excludes every one of them, whichever slot it reads under, and the locks of a set are apart.
#include "server/databases/reader_slot_locks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace websterd {
namespace {

TEST(ReaderSlotLocksTest, ReadersOnDifferentThreadsHoldALockAtOnce) {
    ReaderSlotLocks locks;
    ReaderSlotLocks::Lock& lock = locks[3];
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

TEST(ReaderSlotLocksTest, AWriterExcludesReadersOfEverySlot) {
    ReaderSlotLocks locks;
    ReaderSlotLocks::Lock& lock = locks[ReaderSlotLocks::kLocks - 1];
    // More readers than slots, so that every slot has one and some share. The writer fills the
    // values while they read; a reader that saw them half filled read beside the writer.
    constexpr int kReaders = static_cast<int>(ReaderSlotLocks::kSlots) + 4;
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

// A thread's slots of every lock share a cache line, but a writer of one shard must not hold
// up the readers of another.
TEST(ReaderSlotLocksTest, AWriterOfOneLockLeavesTheOthersFree) {
    ReaderSlotLocks locks;
    std::atomic<bool> read = false;
    std::unique_lock writing(locks[0]);
    std::thread reader([&] {
        for (size_t number = 1; number < ReaderSlotLocks::kLocks; ++number) {
            const std::shared_lock reading(locks[number]);
        }
        read = true;
    });
    // Waits a while for the reader, then lets it go in any case, so that a fault fails the test
    // instead of hanging it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!read && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool readWhileWriting = read;
    writing.unlock();
    reader.join();
    EXPECT_TRUE(readWhileWriting);
}

}  // namespace
}  // namespace websterd
