// The cache of texts: its budget (keys counted in it), and many threads filling it at once.
#include "server/databases/text_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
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

TEST(TextCacheTest, TextKeysCountAgainstTheBudget) {
    // 16 shards of 100 bytes. A long key with a short text is too large for a shard; a short
    // one with the same text is kept.
    TextCache<std::string> cache(1600);
    cache.Store(std::string(60, 'k'), std::string(50, 't'));
    EXPECT_EQ(cache.Find(std::string(60, 'k')), nullptr);
    cache.Store("key", std::string(50, 't'));
    EXPECT_NE(cache.Find("key"), nullptr);

    // Filling it far past its budget: what is kept is each key with its own text, the newest
    // among them, and never more than the budget holds (every key and text here takes at
    // least 24 bytes, so a shard holds at most 4).
    const auto keyOf = [](int i) { return "request " + std::to_string(i); };
    for (int i = 0; i < 2000; ++i) {
        cache.Store(keyOf(i), keyOf(i) + " reply");
    }
    int kept = 0;
    for (int i = 0; i < 2000; ++i) {
        if (const auto text = cache.Find(keyOf(i))) {
            ++kept;
            EXPECT_EQ(*text, keyOf(i) + " reply");
        }
    }
    EXPECT_LE(kept, 16 * 4);
    EXPECT_NE(cache.Find(keyOf(1999)), nullptr);
    EXPECT_EQ(cache.Find("key"), nullptr) << "the oldest went first";
}

}  // namespace
}  // namespace websterd
