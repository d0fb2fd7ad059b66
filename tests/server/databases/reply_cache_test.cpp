// The kept replies: kept at a key's second miss, their budget (the entries and the tables that
// find them counted in it), and many threads reading and filling them at once. Which reply goes
// first is the store's (reply_store_test.cpp).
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

// What the metrics page says is held: every entry's footprint, those let go no longer.
TEST(ReplyCacheTest, HeldBytesCountWhatIsKeptNow) {
    const std::vector<std::string> keys = KeysOfOneShard(3);
    // Replies that make every entry the same size, so that two fit in a shard and no more.
    const auto replyTo = [](const std::string& key) { return std::string(340 - key.size(), 'r'); };
    ReplyCache cache(ReplyCache::kShards * 1024);
    const size_t each = ReplyCache::Footprint(keys[0], replyTo(keys[0]));
    ASSERT_EQ(cache.ShardStoreBytes() / each, 2u);
    EXPECT_EQ(cache.HeldBytes(), 0u);
    Keep(cache, keys[0], replyTo(keys[0]));
    EXPECT_EQ(cache.HeldBytes(), each);
    Keep(cache, keys[1], replyTo(keys[1]));
    Keep(cache, keys[1], replyTo(keys[1]));  // kept already: nothing more held
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
    Keep(cache, keys[2], replyTo(keys[2]));  // the first goes
    EXPECT_EQ(cache.HeldBytes(), 2 * each);
    EXPECT_EQ(Kept(cache, keys[0]), "none");
}

TEST(ReplyCacheTest, AKeyKeptAlreadyKeepsItsReply) {
    ReplyCache cache(1 << 20);
    Keep(cache, "pear", "first");
    Keep(cache, "pear", "second");
    EXPECT_EQ(Kept(cache, "pear"), "first");
    EXPECT_EQ(Kept(cache, "Pear"), "none");
}

TEST(ReplyCacheTest, TheBudgetHoldsTheEntriesAndTheTablesThatFindThem) {
    // An entry takes its key and its reply beside a small header; the tables take a little of
    // each shard's share.
    const size_t small = ReplyCache::Footprint("k", "r");
    EXPECT_GE(ReplyCache::Footprint("k", std::string(1000, 'r')), small + 1000);
    EXPECT_GE(ReplyCache::Footprint(std::string(1000, 'k'), "r"), small + 1000);
    constexpr size_t kShare = 4096;
    ReplyCache cache(ReplyCache::kShards * kShare);
    EXPECT_LT(cache.ShardStoreBytes(), kShare);
    EXPECT_GE(cache.ShardStoreBytes(), kShare * 15 / 16);

    // A reply too large for a shard's store is not kept, and pushes nothing out.
    Keep(cache, "kept", "a reply");
    Keep(cache, "large", std::string(cache.ShardStoreBytes(), 'r'));
    EXPECT_EQ(Kept(cache, "large"), "none");
    EXPECT_EQ(Kept(cache, "kept"), "a reply");

    // Filled far past its budget, it holds each key with its own reply, never more than the
    // budget takes, and among them the newest.
    const auto keyOf = [](int i) { return "request " + std::to_string(i); };
    const auto replyOf = [](int i) { return std::to_string(i) + std::string(200, 'r'); };
    for (int i = 0; i < 5000; ++i) {
        Keep(cache, keyOf(i), replyOf(i));
    }
    size_t held = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string kept = Kept(cache, keyOf(i));
        if (kept != "none") {
            held += ReplyCache::Footprint(keyOf(i), kept);
            EXPECT_EQ(kept, replyOf(i));
        }
    }
    EXPECT_EQ(held, cache.HeldBytes());
    EXPECT_LE(held, ReplyCache::kShards * cache.ShardStoreBytes());
    EXPECT_GT(held, ReplyCache::kShards * kShare / 2) << "the budget is used, not wasted";
    EXPECT_EQ(Kept(cache, keyOf(4999)), replyOf(4999));

    // No budget keeps nothing.
    ReplyCache none(0);
    Keep(none, "kept", "a reply");
    EXPECT_EQ(Kept(none, "kept"), "none");
    EXPECT_EQ(none.HeldBytes(), 0u);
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
