// One shard's store of kept replies: entries written one after another into a block and found
// through a table, the oldest let go first unless used, the table's own bound, and the block
// written round and round with entries of every size.
#include "server/databases/reply_store.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace websterd {
namespace {

constexpr size_t kSlots = 16;

// A block of memory for a store's entries, aligned as the store needs.
struct Block {
    explicit Block(size_t bytes) : words((bytes + 7) / 8) {}
    std::span<char> Span(size_t bytes) { return {reinterpret_cast<char*>(words.data()), bytes}; }
    std::vector<uint64_t> words;
};

uint32_t HashBits(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
}

std::string Kept(const ReplyStore& store, std::string_view key) {
    const std::optional<std::string_view> reply = store.Find(key, HashBits(key));
    return reply ? std::string(*reply) : "none";
}

void Keep(ReplyStore& store, std::string_view key, std::string_view reply) {
    store.Keep(key, HashBits(key), reply);
}

TEST(ReplyStoreTest, TheOldestGoesFirstUnlessUsedSinceItWasKept) {
    const std::string reply(100, 'r');
    const size_t each = ReplyStore::Footprint("k0", reply + "0");
    Block block(4 * each);
    ReplyStore store(block.Span(3 * each + each / 2), kSlots);  // three fit
    // Whether a key is kept, without marking it used as a find does.
    const auto holds = [&store](std::string_view key) { return store.Contains(key, HashBits(key)); };
    Keep(store, "k0", reply + "0");
    Keep(store, "k1", reply + "1");
    Keep(store, "k2", reply + "2");
    EXPECT_EQ(store.HeldBytes(), 3 * each);
    EXPECT_EQ(Kept(store, "k0"), reply + "0");  // the oldest, used
    Keep(store, "k3", reply + "3");
    EXPECT_FALSE(holds("k1")) << "the oldest not used went";
    EXPECT_TRUE(holds("k0")) << "spared, and written again as the newest but one";
    EXPECT_TRUE(holds("k2"));

    // Spared once, k0 is unmarked; k2 is the oldest now.
    Keep(store, "k4", reply + "4");
    EXPECT_FALSE(holds("k2"));
    EXPECT_TRUE(holds("k0"));

    // When every entry was used, each is spared once, and then the oldest goes.
    for (const char* key : {"k0", "k3", "k4"}) {
        Kept(store, key);
    }
    Keep(store, "k5", reply + "5");
    EXPECT_FALSE(holds("k0"));
    EXPECT_EQ(Kept(store, "k3"), reply + "3");
    EXPECT_EQ(Kept(store, "k4"), reply + "4");
    EXPECT_EQ(Kept(store, "k5"), reply + "5");
    EXPECT_EQ(store.HeldBytes(), 3 * each);
}

TEST(ReplyStoreTest, AtMostThreeQuartersOfTheSlotsAreFilledAndTooLargeAnEntryIsNotKept) {
    Block block(4096);
    ReplyStore store(block.Span(4096), kSlots);
    for (int i = 0; i < 100; ++i) {
        Keep(store, "key " + std::to_string(i), "r");
    }
    int kept = 0;
    for (int i = 0; i < 100; ++i) {
        kept += Kept(store, "key " + std::to_string(i)) == "r" ? 1 : 0;
    }
    EXPECT_EQ(kept, kSlots * 3 / 4) << "bytes to spare, and still the table's bound";
    EXPECT_EQ(Kept(store, "key 99"), "r");

    Keep(store, "large", std::string(4096, 'r'));
    EXPECT_EQ(Kept(store, "large"), "none");
    EXPECT_EQ(Kept(store, "key 99"), "r") << "nothing was let go for it";
}

// Entries of every size written round the block many times, some used between: every reply
// found is the one kept under its key, the newest is always found, and what the store says it
// holds is exactly the entries still found.
TEST(ReplyStoreTest, WrittenRoundTheBlockEveryReplyFoundIsItsOwn) {
    constexpr size_t kBytes = 2000;
    constexpr size_t kManySlots = 64;
    Block block(kBytes);
    ReplyStore store(block.Span(kBytes), kManySlots);
    std::mt19937 random(7);
    std::map<std::string, std::string> offered;
    for (int i = 0; i < 5000; ++i) {
        const std::string key = "key " + std::to_string(random() % 300);
        if (Kept(store, key) != "none") {
            continue;  // found, and so marked used
        }
        const std::string reply(random() % 400, static_cast<char>('a' + i % 26));
        Keep(store, key, reply);
        offered[key] = reply;
        ASSERT_EQ(Kept(store, key), reply) << "the newest, at step " << i;

        size_t held = 0;
        for (const auto& [someKey, someReply] : offered) {
            const std::optional<std::string_view> found =
                store.Find(someKey, HashBits(someKey));
            if (found) {
                ASSERT_EQ(*found, someReply) << someKey << " at step " << i;
                held += ReplyStore::Footprint(someKey, someReply);
            }
        }
        ASSERT_EQ(store.HeldBytes(), held) << "at step " << i;
        ASSERT_LE(held, kBytes);
    }
}

}  // namespace
}  // namespace websterd
