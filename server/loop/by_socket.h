// Values kept by socket number, for the lookups an event loop makes on every request. The
// kernel hands out the lowest free descriptor, so the numbers in use are small and dense, and a
// vector indexed by them finds a connection's value without hashing; it grows only to the
// highest number seen, which the service's connection limit bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace websterd {

template <typename Value>
class BySocket {
  public:
    Value* Find(int socket) {
        const size_t at = static_cast<size_t>(socket);
        return at < slots_.size() && slots_[at] ? &*slots_[at] : nullptr;
    }

    // Replaces whatever the socket held.
    void Put(int socket, Value value) {
        const size_t at = static_cast<size_t>(socket);
        if (at >= slots_.size()) {
            slots_.resize(at + 1);
        }
        slots_[at] = std::move(value);
    }

    void Erase(int socket) {
        const size_t at = static_cast<size_t>(socket);
        if (at < slots_.size()) {
            slots_[at].reset();
        }
    }

    // The sockets that hold a value, lowest first.
    std::vector<int> Sockets() const {
        std::vector<int> sockets;
        for (size_t at = 0; at < slots_.size(); ++at) {
            if (slots_[at]) {
                sockets.push_back(static_cast<int>(at));
            }
        }
        return sockets;
    }

  private:
    std::vector<std::optional<Value>> slots_;
};

}  // namespace websterd
