/*
 * Looks a command up among the kept replies first, goes to the client only when that misses, and
 * then passes the one result to the callbacks gathered in asking_. Ask and Answered take
 * keptMutex_ while holding askingMutex_, so code that needs both must use that order. Callbacks
 * run with neither lock held, since one may call back into the same database. keptBytes_ must stay
 * the sum of the bytes of the entries in kept_.
 */
#include "server/upstream/upstream_database.h"

#include <utility>

namespace websterd {
namespace {

// Codes 250 and 552 pass, for example, while 420 and 501 do not, so their commands go upstream
// again when next asked.
bool WorthKeeping(const DictReply& reply) {
    const int code = reply.FinalCode();
    return (code >= 200 && code < 300) || code == 550 || code == 552;
}

size_t Footprint(const std::string& command, const DictReply& reply) {
    size_t bytes = command.size() + sizeof(DictReply);
    for (const auto& status : reply.statuses) {
        bytes += sizeof status + status.text.size() + status.body.size();
    }
    return bytes;
}

}  // namespace

UpstreamDatabase::UpstreamDatabase(UpstreamAddress address, UpstreamClient& client,
                                   UpstreamKeeping keeping)
    : address_(std::move(address)), client_(client), keeping_(std::move(keeping)) {}

// A reply exactly maxAge old already counts as expired. It is left in place, since only a shared
// lock is held here, until a later Keep or Retire removes it.
std::shared_ptr<const DictReply> UpstreamDatabase::Kept(std::string_view command) const {
    const std::shared_lock lock(keptMutex_);
    const auto found = kept_.find(command);
    if (found == kept_.end() || keeping_.now() - found->second.at >= keeping_.maxAge) {
        return nullptr;
    }
    return found->second.reply;
}

bool UpstreamDatabase::AppendKeptForm(std::string_view command, std::string_view form,
                                      std::string& out) const {
    const std::shared_lock lock(keptMutex_);
    const auto found = kept_.find(command);
    if (found == kept_.end() || keeping_.now() - found->second.at >= keeping_.maxAge) {
        return false;
    }
    for (const auto& [name, text] : found->second.forms) {
        if (name == form) {
            out += text;
            return true;
        }
    }
    return false;
}

void UpstreamDatabase::KeepForm(std::string_view command, std::string_view form,
                                const std::shared_ptr<const DictReply>& reply, std::string text) {
    const std::lock_guard lock(keptMutex_);
    const auto found = kept_.find(command);
    // Compares pointers, not contents: a form made from a reply that has since been replaced must
    // not be attached to its successor.
    if (found == kept_.end() || found->second.reply != reply ||
        keptBytes_ + text.size() > keeping_.budgetBytes) {
        return;
    }
    for (const auto& kept : found->second.forms) {
        if (kept.first == form) {
            return;
        }
    }
    found->second.bytes += form.size() + text.size();
    keptBytes_ += form.size() + text.size();
    found->second.forms.emplace_back(form, std::move(text));
}

void UpstreamDatabase::Ask(const std::string& command, UpstreamDone done) {
    // Most asks find their reply kept, and take no lock but a reader's.
    if (auto reply = Kept(command)) {
        done({std::move(reply), {}});
        return;
    }
    std::unique_lock lock(askingMutex_);
    // Looked for again under this lock: a reply kept is kept before its askers are let go, so
    // a request that has just been answered is not asked a second time.
    if (auto reply = Kept(command)) {
        lock.unlock();
        done({std::move(reply), {}});
        return;
    }
    // Only the ask that creates the entry sends a request: three asks of one command before its
    // answer raise requestsAsked_ by 1 and leave three callbacks here.
    auto [waiting, first] = asking_.try_emplace(command);
    waiting->second.push_back(std::move(done));
    if (!first) {
        return;
    }
    ++requestsAsked_;
    lock.unlock();
    client_.Ask(address_.hosts, command,
                [self = shared_from_this(), command](UpstreamResult result) {
                    self->Answered(command, result);
                });
}

void UpstreamDatabase::Answered(const std::string& command, const UpstreamResult& result) {
    reachable_.store(result.reply != nullptr, std::memory_order_relaxed);
    if (!result.reply) {
        failed_.fetch_add(1, std::memory_order_relaxed);
    }
    std::vector<UpstreamDone> waiting;
    {
        const std::lock_guard lock(askingMutex_);
        if (result.reply && WorthKeeping(*result.reply)) {
            Keep(command, result.reply);
        }
        // Ask made this entry before handing the request over and nothing else erases it, so it is
        // found. The callbacks are moved out to run after the unlock.
        const auto found = asking_.find(command);
        waiting = std::move(found->second);
        asking_.erase(found);
    }
    for (auto& done : waiting) {
        done(result);
    }
}

void UpstreamDatabase::Keep(const std::string& command, std::shared_ptr<const DictReply> reply) {
    const size_t bytes = Footprint(command, *reply);
    if (bytes > keeping_.budgetBytes) {
        return;
    }
    const auto now = keeping_.now();
    const std::lock_guard lock(keptMutex_);
    // Tested under the lock that Retire takes, so an answer arriving after it cannot refill what
    // was cleared.
    if (retired_) {
        return;
    }
    if (const auto old = kept_.find(command); old != kept_.end()) {
        keptBytes_ -= old->second.bytes;
        kept_.erase(old);  // its place in keptOrder_ goes when that comes up
    }
    kept_.emplace(command, KeptReply{std::move(reply), now, bytes, {}});
    keptOrder_.emplace_back(command, now);
    keptBytes_ += bytes;
    // With a budget of 100 and entries of 60 and 30 bytes, adding 40 makes 130: the 60 goes, and
    // at 70 the loop stops if the next is young enough.
    while (!keptOrder_.empty()) {
        const auto& [oldest, at] = keptOrder_.front();
        const auto found = kept_.find(oldest);
        // A command kept again has two records in keptOrder_; the earlier one's time no longer
        // matches, so it is dropped without subtracting bytes a second time.
        const bool current = found != kept_.end() && found->second.at == at;
        if (current && keptBytes_ <= keeping_.budgetBytes && now - at < keeping_.maxAge) {
            break;
        }
        if (current) {
            keptBytes_ -= found->second.bytes;
            kept_.erase(found);
        }
        keptOrder_.pop_front();
    }
}

void UpstreamDatabase::Retire() {
    const std::lock_guard lock(keptMutex_);
    retired_ = true;
    kept_.clear();
    keptOrder_.clear();
    keptBytes_ = 0;
}

uint64_t UpstreamDatabase::RequestsAsked() const {
    const std::lock_guard lock(askingMutex_);
    return requestsAsked_;
}

}  // namespace websterd
