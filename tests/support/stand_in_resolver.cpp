#include "tests/support/stand_in_resolver.h"

#include <condition_variable>
#include <mutex>

#include "net/wsock.h"

namespace lexidor::test_support {

struct UnansweringResolver::State {
    explicit State(std::function<void()> asked) : onAsked(std::move(asked)) {}
    ~State() { gone.set_value(); }

    std::function<void()> onAsked;
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool letGo = false;
    std::promise<void> gone;
};

UnansweringResolver::UnansweringResolver(std::function<void()> onAsked)
    : state_(std::make_shared<State>(std::move(onAsked))), stateGone_(state_->gone.get_future()) {}

UnansweringResolver::~UnansweringResolver() {
    if (state_) {
        LetGo();
    }
}

std::function<wsock::HostLookup(const std::string&)> UnansweringResolver::LookUpHost() {
    return [state = state_](const std::string&) {
        if (state->onAsked) {
            state->onAsked();
        }
        std::unique_lock lock(state->mutex);
        state->asked = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->letGo; });
        return wsock::HostLookup{wsock::WSAHOST_NOT_FOUND, {}, {}};
    };
}

void UnansweringResolver::WaitUntilAsked() {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->asked; });
}

void UnansweringResolver::LetGo() {
    const std::lock_guard lock(state_->mutex);
    state_->letGo = true;
    state_->changed.notify_all();
}

void UnansweringResolver::WaitUntilEveryLookupHasEnded() {
    state_.reset();
    stateGone_.wait();
}

wsock::Resolver WithServices(std::map<std::string, uint16_t> tcpPorts) {
    return wsock::Resolver{
        {},
        [ports = std::move(tcpPorts)](const std::string& name,
                                      const std::string& protocol) -> std::optional<uint16_t> {
            const auto found = ports.find(name);
            if (protocol != "tcp" || found == ports.end()) {
                return std::nullopt;
            }
            return wsock::htons(found->second);
        }};
}

}  // namespace lexidor::test_support
