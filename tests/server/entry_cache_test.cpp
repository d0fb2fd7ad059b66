// The cache of entry texts: its budget, and many threads filling it at once.
#include "server/entry_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace websterd {
namespace {

TEST(EntryCacheTest, KeepsTextsWithinItsBudgetOldestGoingFirst) {
    // 16 shards of 100 bytes; keys 0, 16, 32, ... share the first shard.
    EntryCache cache(1600);
    cache.Store(0, std::string(40, 'a'));
    cache.Store(16, std::string(40, 'b'));
    EXPECT_EQ(*cache.Find(0), std::string(40, 'a'));
    cache.Store(32, std::string(40, 'c'));  // 120 bytes: the oldest goes
    EXPECT_EQ(cache.Find(0), nullptr);
    EXPECT_NE(cache.Find(16), nullptr);
    EXPECT_NE(cache.Find(32), nullptr);
    EXPECT_EQ(cache.Find(1), nullptr);

    // A text larger than a shard's share is handed back, not kept.
    const auto large = cache.Store(48, std::string(101, 'd'));
    EXPECT_EQ(large->size(), 101u);
    EXPECT_EQ(cache.Find(48), nullptr);
    EXPECT_NE(cache.Find(16), nullptr) << "nothing was pushed out for it";
}

TEST(EntryCacheTest, TheFirstTextStoredUnderAKeyIsTheOneEveryoneGets) {
    EntryCache cache(1 << 20);
    const auto first = cache.Store(7, "first");
    const auto second = cache.Store(7, "second");
    EXPECT_EQ(first, second);
    EXPECT_EQ(*cache.Find(7), "first");
}

TEST(EntryCacheTest, ManyThreadsReadAndFillItAtOnce) {
    EntryCache cache(64 * 1024);
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&cache, &wrong] {
            for (uint32_t i = 0; i < 20000; ++i) {
                const uint32_t key = i % 500;
                const auto letter = static_cast<char>('a' + key % 26);
                auto text = cache.Find(key);
                if (!text) {
                    text = cache.Store(key, std::string(100, letter));
                }
                if (*text != std::string(100, letter)) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace websterd
