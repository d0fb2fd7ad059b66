// A dictzip file's whole text kept in memory, inflated chunk by chunk in the background by a
// few threads, so that reading an entry afterwards costs a copy rather than inflating the
// ~58 KB chunk that holds it. Until a chunk is in, View does not see it and the reader inflates
// what it needs itself, as before; a chunk that does not inflate stays out, so its readers get
// the same error they always got. Destroying it stops the work after the chunks under way.
// It knows nothing of the file's format: the caller says how a chunk is inflated.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace websterd {

class InflatedText {
  public:
    // Inflates chunk (0 .. chunkCount - 1) into into, which has room for chunkLength bytes;
    // the length inflated, or nothing when the chunk does not inflate.
    using InflateChunk = std::function<std::optional<size_t>(size_t chunk, char* into)>;

    // Starts the work at once on up to mostThreads threads (fewer for a small text).
    InflatedText(size_t chunkCount, size_t chunkLength, InflateChunk inflate,
                 size_t mostThreads = kMostThreads);
    ~InflatedText();
    InflatedText(const InflatedText&) = delete;
    InflatedText& operator=(const InflatedText&) = delete;

    // The text from offset on, length bytes, when every chunk it lies in is in memory.
    std::optional<std::string_view> View(uint64_t offset, uint64_t length) const;

    // Returns once every chunk has been tried.
    void WaitUntilDone() const;

    static constexpr size_t kMostThreads = 4;

  private:
    void Work();

    // Each chunk's length once inflated; kNotIn until then, and for good when it failed.
    static constexpr uint32_t kNotIn = UINT32_MAX;

    const size_t chunkCount_;
    const size_t chunkLength_;
    const InflateChunk inflate_;
    std::unique_ptr<char[]> text_;
    std::unique_ptr<std::atomic<uint32_t>[]> lengths_;
    std::atomic<size_t> nextChunk_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable allTried_;
    size_t workersLeft_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace websterd
