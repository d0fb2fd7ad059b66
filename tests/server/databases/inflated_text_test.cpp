// The text inflated into memory in the background: what it shows once every chunk is in (not
// the chunks that failed, nor past one that came out short), and its work stopped when it is
// destroyed midway.
#include "server/databases/inflated_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

namespace websterd {
namespace {

constexpr size_t kChunkLength = 8;

// Chunk n holds eight times the letter 'a' + n % 26; chunk 3 does not inflate and chunk 5 comes
// out three bytes short.
std::optional<size_t> Letters(size_t chunk, char* into) {
    if (chunk == 3) {
        return std::nullopt;
    }
    std::fill(into, into + kChunkLength, static_cast<char>('a' + chunk % 26));
    return chunk == 5 ? kChunkLength - 3 : kChunkLength;
}

TEST(InflatedTextTest, ShowsEveryRangeWhoseChunksAreWholeOnceTheyAreIn) {
    const InflatedText text(8, kChunkLength, Letters, 3);
    text.WaitUntilDone();
    struct Case {
        const char* name;
        uint64_t offset;
        uint64_t length;
        const char* expected;  // null: not in memory
    };
    const Case cases[] = {
        {"within a chunk", 1, 3, "aaa"},
        {"over two chunks", 6, 4, "aabb"},
        {"a whole chunk", 16, 8, "cccccccc"},
        {"nothing", 9, 0, ""},
        {"into the chunk that failed", 23, 2, nullptr},
        {"the chunk that failed", 24, 8, nullptr},
        {"the short chunk's text", 40, 5, "fffff"},
        {"past the short chunk's text", 40, 6, nullptr},
        {"over the short chunk's end", 44, 8, nullptr},
        {"the last chunk", 56, 8, "hhhhhhhh"},
        {"past the end", 60, 5, nullptr},
        {"far past the end", UINT64_MAX - 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string_view> view = text.View(c.offset, c.length);
        if (c.expected == nullptr) {
            EXPECT_FALSE(view.has_value()) << c.name;
        } else {
            EXPECT_EQ(view.value_or("not in memory"), c.expected) << c.name;
        }
    }
}

TEST(InflatedTextTest, DestroyedMidwayItStopsAfterTheChunkUnderWay) {
    constexpr size_t kChunks = 1'000'000;  // far more than are inflated before it stops
    std::atomic<size_t> inflated = 0;
    std::promise<void> started;
    std::promise<void> destroying;
    std::shared_future<void> mayGoOn = destroying.get_future().share();
    auto text = std::make_unique<InflatedText>(
        kChunks, 64,
        [&](size_t chunk, char* into) -> std::optional<size_t> {
            if (chunk == 0) {
                started.set_value();
                mayGoOn.wait();  // held until the text is being destroyed
            }
            // About a microsecond a chunk, as a real one costs tens, so that all of them would
            // take a second: the thread that destroys the text, let go just before it does,
            // cannot be kept off a loaded machine's cores for as long as that.
            volatile unsigned spin = 0;
            for (unsigned i = 0; i < 5000; ++i) {
                spin = spin + i;
            }
            std::fill(into, into + 64, 'x');
            ++inflated;
            return 64;
        },
        1);
    started.get_future().wait();
    std::thread destroyer([&] {
        destroying.set_value();
        text.reset();
    });
    destroyer.join();
    EXPECT_LT(inflated.load(), kChunks / 2);
}

}  // namespace
}  // namespace websterd
