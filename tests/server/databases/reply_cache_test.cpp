// The kept replies: their budget (everything an entry holds counted in it), the least recently
// used let go first, and many threads reading and filling them at once.
#include "server/databases/reply_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace websterd {
namespace {

std::string Kept(ReplyCache& cache, std::string_view key) {
    std::string out = "<";
    return cache.AppendTo(key, out) ? out.substr(1) : "none";
}

// Keys that fall into one shard, so that a test can fill that shard's share of the budget.
std::vector<std::string> KeysOfOneShard(size_t count) {
    std::vector<std::string> keys;
    const size_t shard = std::hash<std::string_view>{}("key 0") % ReplyCache::kShards;
    for (int i = 0; keys.size() < count; ++i) {
        std::string key = "key " + std::to_string(i);
        if (std::hash<std::string_view>{}(key) % ReplyCache::kShards == shard) {
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

TEST(ReplyCacheTest, TheLeastRecentlyUsedGoesFirstNotTheOldest) {
    const std::vector<std::string> keys = KeysOfOneShard(4);
    const std::string reply(100, 'r');
    const size_t each = ReplyCache::Footprint(keys[0], reply);
    ReplyCache cache(ReplyCache::kShards * (3 * each + each / 2));  // three fit in a shard
    cache.Store(keys[0], reply + "0");
    cache.Store(keys[1], reply + "1");
    cache.Store(keys[2], reply + "2");
    EXPECT_EQ(Kept(cache, keys[0]), reply + "0");  // the oldest, now used last
    cache.Store(keys[3], reply + "3");
    EXPECT_EQ(Kept(cache, keys[1]), "none") << "the least recently used went";
    EXPECT_EQ(Kept(cache, keys[0]), reply + "0");
    EXPECT_EQ(Kept(cache, keys[2]), reply + "2");
    EXPECT_EQ(Kept(cache, keys[3]), reply + "3");
}

// What the metrics page says is held: every entry's footprint, those let go no longer.
TEST(ReplyCacheTest, HeldBytesCountWhatIsKeptNow) {
    const std::vector<std::string> keys = KeysOfOneShard(3);
    const std::string reply(100, 'r');
    const size_t each = ReplyCache::Footprint(keys[0], reply);
    ReplyCache cache(ReplyCache::kShards * (2 * each + each / 2));  // two fit in a shard
    EXPECT_EQ(cache.HeldBytes(), 0u);
    cache.Store(keys[0], reply);
    EXPECT_EQ(cache.HeldBytes(), each);
    cache.Store(keys[1], reply);
    cache.Store(keys[1], reply);  // kept already: nothing more held
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
    cache.Store(keys[2], reply);  // the first goes
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
}

TEST(ReplyCacheTest, AKeyKeptAlreadyKeepsItsReply) {
    ReplyCache cache(1 << 20);
    cache.Store("pear", "first");
    cache.Store("pear", "second");
    EXPECT_EQ(Kept(cache, "pear"), "first");
    EXPECT_EQ(Kept(cache, "Pear"), "none");
}

TEST(ReplyCacheTest, EverythingAnEntryHoldsCountsAgainstTheBudget) {
    // What the nodes that find and order an entry take is counted beside its key and reply,
    // and a long key or reply is counted as the block the allocator gives it.
    const size_t small = ReplyCache::Footprint("k", "r");
    EXPECT_GE(small, 100u) << "two nodes and a bucket";
    EXPECT_GE(ReplyCache::Footprint("k", std::string(1000, 'r')), small + 1000);
    EXPECT_GE(ReplyCache::Footprint(std::string(1000, 'k'), "r"), small + 1000);

    // A reply too large for a shard's share is not kept, and pushes nothing out.
    ReplyCache cache(ReplyCache::kShards * 1000);
    cache.Store("kept", "a reply");
    cache.Store("large", std::string(1000, 'r'));
    EXPECT_EQ(Kept(cache, "large"), "none");
    EXPECT_EQ(Kept(cache, "kept"), "a reply");

    // Filled far past its budget, it holds each key with its own reply, never more than the
    // budget takes, and among them the newest.
    const auto keyOf = [](int i) { return "request " + std::to_string(i); };
    for (int i = 0; i < 2000; ++i) {
        cache.Store(keyOf(i), keyOf(i) + " reply");
    }
    size_t held = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string kept = Kept(cache, keyOf(i));
        if (kept != "none") {
            held += ReplyCache::Footprint(keyOf(i), kept);
            EXPECT_EQ(kept, keyOf(i) + " reply");
        }
    }
    EXPECT_LE(held, ReplyCache::kShards * 1000);
    EXPECT_GT(held, ReplyCache::kShards * 1000 / 2) << "the budget is used, not wasted";
    EXPECT_EQ(Kept(cache, keyOf(1999)), keyOf(1999) + " reply");
}

TEST(ReplyCacheTest, ManyThreadsReadAndFillItAtOnce) {
    ReplyCache cache(64 * 1024);
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&cache, &wrong] {
            std::string out;
            for (int i = 0; i < 20000; ++i) {
                const std::string key = std::to_string(i % 500);
                const std::string reply(100, static_cast<char>('a' + i % 500 % 26));
                out.clear();
                if (!cache.AppendTo(key, out)) {
                    cache.Store(key, reply);
                } else if (out != reply) {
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
