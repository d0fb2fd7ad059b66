// InflatedText: the workers that take chunks in turn, and reading what they have put in.

#include "server/databases/inflated_text.h"

#include <system_error>

#include "server/databases/thread_share.h"

namespace websterd {
namespace {

// A thread takes on at least this much of the text: starting one costs more than inflating a
// few chunks.
constexpr size_t kBytesPerThread = 4u << 20;

}  // namespace

InflatedText::InflatedText(size_t chunkCount, size_t chunkLength, InflateChunk inflate,
                           size_t mostThreads)
    : chunkCount_(chunkCount),
      chunkLength_(chunkLength),
      inflate_(std::move(inflate)),
      // Pages never written cost no memory, and the allocator maps a buffer this large alone.
      text_(std::make_unique_for_overwrite<char[]>(chunkCount * chunkLength)),
      lengths_(std::make_unique<std::atomic<uint32_t>[]>(chunkCount)) {
    for (size_t chunk = 0; chunk < chunkCount_; ++chunk) {
        lengths_[chunk].store(kNotIn, std::memory_order_relaxed);
    }
    const size_t threads = ThreadsFor(chunkCount * chunkLength, kBytesPerThread, mostThreads);
    const std::lock_guard lock(mutex_);
    for (size_t i = 0; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
            ++workersLeft_;
        } catch (const std::system_error&) {
            break;  // the chunks are taken by the threads that started; with none, never in
        }
    }
}

InflatedText::~InflatedText() {
    stopping_.store(true, std::memory_order_relaxed);
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void InflatedText::Work() {
    while (!stopping_.load(std::memory_order_relaxed)) {
        const size_t chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunkCount_) {
            break;
        }
        if (const std::optional<size_t> length = inflate_(chunk, &text_[chunk * chunkLength_])) {
            lengths_[chunk].store(static_cast<uint32_t>(*length), std::memory_order_release);
        }
    }
    const std::lock_guard lock(mutex_);
    if (--workersLeft_ == 0) {
        allTried_.notify_all();
    }
}

std::optional<std::string_view> InflatedText::View(uint64_t offset, uint64_t length) const {
    const uint64_t end = offset + length;
    if (end > static_cast<uint64_t>(chunkCount_) * chunkLength_) {
        return std::nullopt;
    }
    const size_t first = static_cast<size_t>(offset / chunkLength_);
    const size_t last = length == 0 ? first : static_cast<size_t>((end - 1) / chunkLength_);
    for (size_t chunk = first; chunk <= last && chunk < chunkCount_; ++chunk) {
        const uint32_t inflated = lengths_[chunk].load(std::memory_order_acquire);
        // A chunk that inflated short leaves a gap before the next one's text.
        const uint64_t wanted = chunk == last ? end - uint64_t{chunk} * chunkLength_ : chunkLength_;
        if (inflated == kNotIn || inflated < wanted) {
            return std::nullopt;
        }
    }
    return std::string_view(text_.get() + offset, static_cast<size_t>(length));
}

void InflatedText::WaitUntilDone() const {
    std::unique_lock lock(mutex_);
    allTried_.wait(lock, [this] { return workersLeft_ == 0; });
}

}  // namespace websterd
