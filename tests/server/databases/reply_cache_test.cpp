// The kept replies: kept at a key's second miss, their budget (everything an entry holds counted
// in it), the least recently used let go first, and many threads reading and filling them at
// once.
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

// A reply offered at its key's second miss, which keeps it.
void Keep(ReplyCache& cache, std::string_view key, std::string_view reply) {
    cache.Offer(key, reply);
    cache.Offer(key, reply);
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

TEST(ReplyCacheTest, AReplyIsKeptAtItsKeysSecondMissWhileTheFirstIsRemembered) {
    ReplyCache cache(1 << 20);
    cache.Offer("pear", "once");
    EXPECT_EQ(Kept(cache, "pear"), "none") << "a word asked once is not kept";
    cache.Offer("pear", "twice");
    EXPECT_EQ(Kept(cache, "pear"), "twice");

    // A miss is remembered among about as many as the budget holds replies: one that many
    // other keys' misses came after is forgotten, and its next miss is a first again.
    cache.Offer("plum", "once");
    const size_t others = 64 * (1 << 20) / ReplyCache::kTypicalFootprint;
    for (size_t i = 0; i < others; ++i) {
        cache.Offer("word " + std::to_string(i), "once");
    }
    cache.Offer("plum", "again, long after");
    EXPECT_EQ(Kept(cache, "plum"), "none");
    cache.Offer("plum", "soon after");
    EXPECT_EQ(Kept(cache, "plum"), "soon after");
}

TEST(ReplyCacheTest, TheLeastRecentlyUsedGoesFirstNotTheOldest) {
    const std::vector<std::string> keys = KeysOfOneShard(4);
    const std::string reply(100, 'r');
    const size_t each = ReplyCache::Footprint(keys[0], reply);
    ReplyCache cache(ReplyCache::kShards * (3 * each + each / 2));  // three fit in a shard
    Keep(cache, keys[0], reply + "0");
    Keep(cache, keys[1], reply + "1");
    Keep(cache, keys[2], reply + "2");
    EXPECT_EQ(Kept(cache, keys[0]), reply + "0");  // the oldest, now used last
    Keep(cache, keys[3], reply + "3");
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
    Keep(cache, keys[0], reply);
    EXPECT_EQ(cache.HeldBytes(), each);
    Keep(cache, keys[1], reply);
    Keep(cache, keys[1], reply);  // kept already: nothing more held
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
    Keep(cache, keys[2], reply);  // the first goes
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
}

TEST(ReplyCacheTest, AKeyKeptAlreadyKeepsItsReply) {
    ReplyCache cache(1 << 20);
    Keep(cache, "pear", "first");
    Keep(cache, "pear", "second");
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
    Keep(cache, "kept", "a reply");
    Keep(cache, "large", std::string(1000, 'r'));
    EXPECT_EQ(Kept(cache, "large"), "none");
    EXPECT_EQ(Kept(cache, "kept"), "a reply");

    // Filled far past its budget, it holds each key with its own reply, never more than the
    // budget takes, and among them the newest.
    const auto keyOf = [](int i) { return "request " + std::to_string(i); };
    for (int i = 0; i < 2000; ++i) {
        Keep(cache, keyOf(i), keyOf(i) + " reply");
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
                    cache.Offer(key, reply);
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
