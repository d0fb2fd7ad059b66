/*
 * Answers webster searches from upstream DICT servers and local databases, and passes other
 * requests to the session behind. HandleLine goes to Answer, which tracks the chosen index by name
 * and starts a search through AskUpstream. Patterns and spelling suggestions first take a strategy
 * step, whose results Continue gives to ChooseStrategies before AskMembers sends the searches; the
 * other searches go straight to AskMembers. When results are still to come, kLater is returned and
 * Finish later resumes from step_, asked_, word_ and the vectors kept by member, so this state
 * holds a single request at a time.
 */
#include "server/gateway/webster_gateway.h"

#include <algorithm>
#include <array>

#include "server/dict/command_line.h"
#include "server/gateway/upstream_replies.h"
#include "server/text/ascii_text.h"
#include "server/text/gcide_markup.h"
#include "server/text/headword_fold.h"
#include "server/webster/definition_text.h"
#include "server/webster/reply_kind.h"
#include "server/webster/reply_lines.h"
#include "server/webster/webster_session.h"

namespace websterd {
namespace {

// GCIDE's letter codes ("[a^]", "[ae]") mark a text written in its markup; a bracket that
// holds no code ("[Obs.]") does not.
Markup MarkupOf(const DictReply& reply) {
    for (const auto& status : reply.statuses) {
        std::string_view text = status.body;
        // Each turn drops the text through the next "[", so the loop ends even when brackets are
        // nested or never closed. For "[a^]" the rest is "a^]", close is 2 and "a^" is looked up.
        // A "]" more than 8 characters on is not taken as the end of a code.
        for (size_t open; (open = text.find('[')) != std::string_view::npos;) {
            text.remove_prefix(open + 1);
            const size_t close = text.find(']');
            if (close != std::string_view::npos && close <= 8 &&
                FindGcideCode(text.substr(0, close)) != nullptr) {
                return Markup::kGcide;
            }
        }
    }
    return Markup::kPlain;
}

std::string Rendered(std::string_view word, Markup markup) {
    return markup == Markup::kGcide ? RenderGcide(word) : ToAscii(word);
}

// The words of a MATCH as a webster client is sent them: 7-bit, each once, at most limit.
std::vector<std::string> ListedWords(const DictReply& reply, size_t limit) {
    std::vector<std::string> words;
    for (const auto& word : MatchedWords(reply)) {
        // Different upstream words may render to the same ASCII, so duplicates are looked for
        // again here, though MatchedWords has already dropped exact ones. A word that renders to
        // nothing is left out.
        std::string ascii = RenderGcide(word);
        if (!ascii.empty() && std::ranges::find(words, ascii) == words.end()) {
            words.push_back(std::move(ascii));
        }
        if (words.size() == limit) {
            break;
        }
    }
    return words;
}

// The strategies that may stand for each of a webster request's searches, the best first: for
// spelling suggestions, and for a pattern (the expression made by PatternExpression).
constexpr std::array<std::string_view, 3> kSpellingStrategies = {"lev", "soundex", "prefix"};
constexpr std::array<std::string_view, 2> kPatternStrategies = {"re", "regexp"};
constexpr std::string_view kShowStrategies = "SHOW STRAT";

// A webster pattern ("*" any run, "?" one character) as a POSIX expression for a strategy:
// "regexp" takes the basic syntax, in which "|+(){}" stand for themselves; "re" the extended.
std::string PatternExpression(std::string_view pattern, std::string_view strategy) {
    // The two sets differ because a backslash before "(" or "{" gives it a special meaning in the
    // basic syntax and takes that meaning away in the extended one. So "a(b" becomes "^a(b$" for
    // regexp and "^a\(b$" for re, and "c?t*" becomes "^c.t.*$" for both.
    const std::string_view special = strategy == "regexp" ? "\\^$.[]" : "\\^$.|+()[]{}";
    std::string expression = "^";
    for (const char c : pattern) {
        if (c == '*') {
            expression += ".*";
        } else if (c == '?') {
            expression += '.';
        } else {
            if (special.find(c) != std::string_view::npos) {
                expression += '\\';
            }
            expression += c;
        }
    }
    return expression + "$";
}

// A reply that found nothing, for an upstream that offers no strategy to suggest spellings by.
std::shared_ptr<const DictReply> NothingFound() {
    // Made once and shared by later callers. Continue takes code 552 as neither an answer nor a
    // failure, so a member settled with this adds no words and raises no error.
    static const auto nothing =
        std::make_shared<const DictReply>(DictReply{{{552, "no match", false, {}}}});
    return nothing;
}

// A local database as an index of its own, for the searches of one member.
Databases::Index AsIndex(const Dictionary* dictionary) {
    return {{}, {dictionary}};
}

}  // namespace

// The name under which the webster reply made of an upstream's reply is kept beside it: one
// upstream reply makes different webster ones (COMPLETE and ENDINGS both ask MATCH prefix).
std::string_view WebsterGateway::KeptForm(Asked asked) {
    switch (asked) {
        case Asked::kDefinition:
            return "webster DEFINE";
        case Asked::kSpellings:
            return "webster SPELLING";
        case Asked::kPattern:
            return "webster WILD";
        case Asked::kCompletion:
            return "webster COMPLETE";
        case Asked::kEndings:
            return "webster ENDINGS";
    }
    return {};
}

// members_ is filled by MembersOf, which reads databases_, served_ and chosenName_. Members are
// initialized in the order the class declares them, so those three must stay declared before
// members_.
WebsterGateway::WebsterGateway(std::unique_ptr<ProtocolSession> inner, const Databases& databases,
                               const UpstreamDatabases& upstreams)
    : inner_(std::move(inner)),
      databases_(&databases),
      upstreams_(upstreams),
      served_(upstreams.Current()),
      chosenName_(kDefaultIndex),  // as the session behind starts on it
      members_(MembersOf(chosenName_)) {}

// An index in the served set is looked up first, then a single upstream database, but the latter
// only if no local index has the name. Databases found in neither place are skipped, so the list
// may be shorter than the index. The pointers lead into served_ and the local databases, so the
// list must be made again when either is replaced, as Rebind does.
std::vector<WebsterGateway::Member> WebsterGateway::MembersOf(std::string_view name) const {
    std::vector<Member> members;
    if (const UpstreamIndex* index = served_->FindIndex(name)) {
        for (const std::string& database : index->databases) {
            if (const auto* upstream = served_->Find(database)) {
                members.push_back({nullptr, upstream});
            } else if (const auto* local = databases_->FindDatabase(database)) {
                members.push_back({local->dictionary.get(), nullptr});
            }
        }
    } else if (databases_->Find(name) == nullptr) {
        if (const auto* upstream = served_->Find(name)) {
            members.push_back({nullptr, upstream});
        }
    }
    return members;
}

// Null as well when the one member is a local database.
const UpstreamDatabases::Named* WebsterGateway::Sole() const {
    return members_.size() == 1 ? members_[0].upstream : nullptr;
}

void WebsterGateway::Rebind(const Databases& databases) {
    databases_ = &databases;
    inner_->Rebind(databases);
    served_ = upstreams_.Current();
    // Must be read before members_ is rebuilt. A vanished index still counts as this gateway's, so
    // a later reload that brings the name back selects it again, here or in the session behind.
    const bool wasOwn = !members_.empty() || vanished_;
    members_ = MembersOf(chosenName_);
    vanished_ = false;
    if (!members_.empty() || !wasOwn) {
        return;  // this gateway's index still or now, or the session behind's still
    }
    if (databases.Find(chosenName_) != nullptr) {
        // The reload left the index with local databases alone: the session behind takes it.
        std::string done;
        // The client sent no such request, so the reply goes into a string that is dropped.
        inner_->HandleLine("INDEX " + chosenName_, done);
    } else {
        vanished_ = true;
    }
}

RequestOutcome WebsterGateway::LastOutcome() const {
    return ownOutcome_ ? RequestOutcome(outcome_) : inner_->LastOutcome();
}

ProtocolSession::After WebsterGateway::HandleLine(std::string_view line, std::string& reply) {
    // An INDEX is looked at even with no upstream database, since a reload may give the
    // index chosen one.
    if (served_->Empty() && members_.empty() && !vanished_ &&
        FoldCase(line.substr(0, 5)) != "index") {
        ownOutcome_ = false;
        return inner_->HandleLine(line, reply);
    }
    // Set before Answer runs, since Answer sets it back to false when it hands the line to the
    // session behind.
    ownOutcome_ = true;
    // reply may already hold text, so the kind is read from what this request adds, from start on.
    const size_t start = reply.size();
    const After after = Answer(line, reply);
    return Counted(after, reply, start);
}

ProtocolSession::After WebsterGateway::Counted(After after, std::string_view reply, size_t start) {
    // With kLater there is no whole reply to classify yet; Finish comes through here again once
    // there is.
    if (ownOutcome_ && after != After::kLater) {
        outcome_.reply = WebsterReplyOf(reply.substr(start));
    }
    return after;
}

ProtocolSession::After WebsterGateway::Answer(std::string_view line, std::string& reply) {
    const WebsterRequestLine asked = ReadWebsterRequest(line);
    const std::string_view argument = asked.argument;
    if (asked.request == WebsterRequest::kIndex) {
        std::vector<Member> members = MembersOf(argument);
        if (members.empty()) {
            ownOutcome_ = false;
            const size_t start = reply.size();
            const After after = inner_->HandleLine(line, reply);
            // A bare end of reply is how the session behind says it took the index. After any
            // other reply the earlier choice stays in place, members_ and vanished_ included.
            if (std::string_view(reply).substr(start) == std::string_view(&kEndOfReply, 1)) {
                chosenName_ = argument;  // the session behind took it
                members_.clear();
                vanished_ = false;
            }
            return after;
        }
        chosenName_ = argument;
        members_ = std::move(members);
        vanished_ = false;
        outcome_ = {WebsterRequest::kIndex, WebsterReply::kDone, false};
        AppendEndOfReply(reply);
        return After::kKeepOpen;
    }
    // An argument may be non-empty and still fold to nothing, as a lone apostrophe does. Such a
    // request goes to the session behind.
    const bool word = !argument.empty() && !Fold(argument).empty();
    const bool searches = asked.request == WebsterRequest::kDefine ||
                          asked.request == WebsterRequest::kComplete ||
                          asked.request == WebsterRequest::kEndings;
    if (!word || !searches || (members_.empty() && !vanished_)) {
        ownOutcome_ = false;
        return inner_->HandleLine(line, reply);
    }
    // kError is a starting value: Counted replaces it with the kind of the reply really made.
    outcome_ = {asked.request, WebsterReply::kError, false};
    if (vanished_) {  // a reload took it away
        AppendRecoverableError(reply, "no index selected");
        return After::kKeepOpen;
    }
    if (asked.request == WebsterRequest::kDefine) {
        return AskUpstream(IsPattern(argument) ? Asked::kPattern : Asked::kDefinition, argument,
                           reply);
    }
    return AskUpstream(
        asked.request == WebsterRequest::kComplete ? Asked::kCompletion : Asked::kEndings, argument,
        reply);
}

ProtocolSession::After WebsterGateway::AskUpstream(Asked asked, std::string_view word,
                                                   std::string& reply) {
    asked_ = asked;
    word_ = word;
    // Both vectors are indexed by member position, so they get one slot per member. Clearing them
    // also keeps an earlier request's settled results out of this one.
    strategies_.assign(members_.size(), {});
    settled_.assign(members_.size(), std::nullopt);
    // A DEFINE needs no strategy, and COMPLETE and ENDINGS are asked by prefix.
    if (asked != Asked::kSpellings && asked != Asked::kPattern) {
        return AskMembers(reply);
    }
    // Which strategies each upstream offers, from its SHOW STRAT: kept, after the first time,
    // as any reply is.
    step_ = Step::kStrategies;
    pending_ = std::make_shared<PendingAsks>();
    // Local members get no request here, so the results are numbered by upstream member alone.
    // ChooseStrategies counts them off in this same order.
    for (const Member& member : members_) {
        if (member.upstream != nullptr) {
            pending_->Ask(*member.upstream->database, std::string(kShowStrategies));
        }
    }
    return pending_->Start(waker_) ? Finish(reply) : After::kLater;
}

void WebsterGateway::ChooseStrategies(const std::vector<UpstreamResult>& offers) {
    const auto preferred = asked_ == Asked::kSpellings
                               ? std::span<const std::string_view>(kSpellingStrategies)
                               : std::span<const std::string_view>(kPatternStrategies);
    // offer counts upstream members and at counts all of them. With a local member followed by
    // upstreams A and B, offers 0 and 1 belong to members 1 and 2.
    size_t offer = 0;
    for (size_t at = 0; at < members_.size(); ++at) {
        if (members_[at].upstream == nullptr) {
            continue;
        }
        const UpstreamResult& result = offers.at(offer++);
        const int code = result.reply ? result.reply->FinalCode() : 0;
        // Code 0 stands for no reply at all. A 5yz reply passes this test, and as it has no 111
        // status it lists no strategies, so it is handled below like a server that offers none.
        if (code < 200 || (code >= 400 && code < 500)) {
            settled_[at] = result;  // the upstream's failure, as the request's would be
            continue;
        }
        const std::vector<std::string> offered = ListedStrategies(*result.reply);
        // The outer loop runs over the preferred names, so their order decides and not the
        // server's: one that lists prefix and then soundex is asked by soundex. The view stored
        // points at a constant, so it stays good after offered is gone.
        for (const std::string_view name : preferred) {
            if (std::ranges::any_of(offered,
                                    [&](const auto& one) { return FoldCase(one) == name; })) {
                strategies_[at] = name;
                break;
            }
        }
        // For spellings this counts as nothing found, so other members can still suggest. For a
        // pattern it is a failure with no reply, and its text becomes the cause that WhyNoAnswer
        // gives.
        if (strategies_[at].empty()) {
            settled_[at] = asked_ == Asked::kSpellings
                               ? UpstreamResult{NothingFound(), {}}
                               : UpstreamResult{nullptr,
                                                "its DICT server offers no strategy for patterns "
                                                "(re or regexp)"};
        }
    }
}

ProtocolSession::After WebsterGateway::AskMembers(std::string& reply) {
    step_ = Step::kAnswers;
    askedAt_.clear();
    command_.clear();
    localDefinition_.reset();
    // Upstream members after the first local one that has the word are not asked.
    size_t askedUntil = members_.size();
    // Local members are searched before anything is sent, and for a DEFINE alone. With upstream A,
    // local B and upstream C, where B has the word, askedUntil is 1: A is asked, C is not, and B's
    // entry waits in localDefinition_ in case A has none.
    for (size_t at = 0; asked_ == Asked::kDefinition && at < members_.size(); ++at) {
        if (members_[at].local != nullptr) {
            localDefinition_ = FindFirst(AsIndex(members_[at].local), word_);
            if (localDefinition_) {
                askedUntil = at;
                break;
            }
        }
    }
    const UpstreamDatabases::Named* sole = Sole();
    pending_ = std::make_shared<PendingAsks>();
    for (size_t at = 0; at < askedUntil; ++at) {
        const UpstreamDatabases::Named* upstream = members_[at].upstream;
        if (upstream == nullptr || settled_[at]) {
            continue;
        }
        // The "prefix" fallback serves COMPLETE and ENDINGS. For spellings and patterns
        // ChooseStrategies has left each upstream member either with a strategy or settled, and
        // settled ones were skipped above.
        const std::string_view strategy = asked_ == Asked::kDefinition ? std::string_view()
                                          : strategies_[at].empty()    ? "prefix"
                                                                       : strategies_[at];
        std::string command = strategy.empty() ? "DEFINE " : "MATCH ";
        // The command names the database as the upstream's address has it, while error texts use
        // the name it is served under here.
        command += upstream->database->Address().database;
        command += ' ';
        if (!strategy.empty()) {
            command += strategy;
            command += ' ';
        }
        AppendQuoted(asked_ == Asked::kPattern ? PatternExpression(word_, strategy) : word_,
                     command);
        if (sole != nullptr) {
            // A reply made earlier from this same command and form is appended as it is, and no
            // request is started. command alone would not tell COMPLETE from ENDINGS, which send
            // the same MATCH.
            if (sole->database->AppendKeptForm(command, KeptForm(asked_), reply)) {
                outcome_.keptReply = asked_ == Asked::kDefinition;
                pending_.reset();
                return After::kKeepOpen;
            }
            // Kept for Continue, which stores the finished reply under this command.
            command_ = command;
        }
        pending_->Ask(*upstream->database, command);
        // askedAt_ must grow in step with Ask: entry n names the member that result n belongs to.
        askedAt_.push_back(at);
    }
    return pending_->Start(waker_) ? Continue(reply) : After::kLater;
}

// Runs when the results are in, at once from AskUpstream or later. It may itself return kLater,
// since the strategy step is followed by the searches, and a word not found by the search for
// suggestions.
ProtocolSession::After WebsterGateway::Finish(std::string& reply) {
    const size_t start = reply.size();
    const After after = Continue(reply);
    return Counted(after, reply, start);
}

ProtocolSession::After WebsterGateway::Continue(std::string& reply) {
    // Copied before pending_ is reset, because Results returns a reference into that object and
    // AskMembers puts a new one in its place.
    const std::vector<UpstreamResult> results = pending_->Results();
    pending_.reset();
    if (step_ == Step::kStrategies) {
        ChooseStrategies(results);
        return AskMembers(reply);
    }
    // Each member's result, where it has one: asked, or settled without asking.
    std::vector<const UpstreamResult*> of(members_.size(), nullptr);
    // of holds pointers into results and settled_. AskUpstream refills settled_, so nothing may
    // read of after that call.
    for (size_t asked = 0; asked < askedAt_.size(); ++asked) {
        of[askedAt_[asked]] = &results[asked];
    }
    for (size_t at = 0; at < members_.size(); ++at) {
        if (settled_[at]) {
            of[at] = &*settled_[at];
        }
    }
    std::optional<size_t> failed;
    // Besides telling whether a member answered, this notes the first one that failed. 250 is an
    // answer, 552 is neither answer nor failure, and 420, 550 or no reply (code 0) is a failure.
    // of[at] must not be null.
    const auto answered = [&](size_t at) {
        const int code = of[at]->reply ? of[at]->reply->FinalCode() : 0;
        if (code != 552 && (code < 200 || code >= 300) && !failed) {
            failed = at;
        }
        return code >= 200 && code < 300;
    };
    const size_t start = reply.size();
    const UpstreamResult* kept = nullptr;  // the sole upstream's reply the one made is kept by
    if (asked_ == Asked::kDefinition) {
        for (size_t at = 0; at < members_.size() && kept == nullptr; ++at) {
            // The null test is needed here, since local members and those after a local hit were
            // never asked. The loop stops at the first answer, so the index's order decides
            // between several.
            if (of[at] != nullptr && answered(at)) {
                AppendDefinitionOf(*of[at]->reply, reply);
                kept = of[at];
            }
        }
        // The local entry is used even if an upstream before it failed.
        if (kept == nullptr && localDefinition_) {
            AppendFoundDefinition(*databases_, *localDefinition_, reply);
            return After::kKeepOpen;
        }
        if (kept == nullptr && !failed) {
            // With a failure no suggestions are sought, as the failed upstream may have the word.
            // The word is copied because AskUpstream writes word_ from the view it is given.
            // outcome_ is not touched, so the request still counts as a DEFINE.
            return AskUpstream(Asked::kSpellings, std::string(word_), reply);
        }
    } else {
        std::vector<std::string> words;
        for (size_t at = 0; at < members_.size(); ++at) {
            // The local test comes first because a local member has no result for answered to
            // read.
            if (members_[at].local != nullptr || answered(at)) {
                MemberWords(members_[at], of[at], words);
            }
        }
        if (!words.empty() || !failed) {
            AppendWords(words, reply);
            kept = askedAt_.empty() ? nullptr : &results[0];
        }
    }
    if (failed && kept == nullptr) {
        AppendRecoverableError(
            reply, ToAscii(WhyNoAnswer(members_[*failed].upstream->name, *of[*failed])));
        return After::kKeepOpen;
    }
    // With several members the reply depends on more than one upstream's answer, so it is not
    // kept. A DEFINE that turned into suggestions returned above; its reply is kept under the
    // MATCH command that found them. The text stored begins at start, without anything reply held
    // before.
    if (const auto* sole = Sole(); sole != nullptr && kept != nullptr) {
        sole->database->KeepForm(command_, KeptForm(asked_), kept->reply, reply.substr(start));
    }
    return After::kKeepOpen;
}

void WebsterGateway::AppendDefinitionOf(const DictReply& answer, std::string& reply) const {
    // These views point into answer, which must outlive them; they are used up before this method
    // returns.
    std::vector<std::string_view> entries;
    std::string headword;
    for (const auto& status : answer.statuses) {
        if (status.code == 151) {
            entries.push_back(status.body);
            if (headword.empty()) {
                headword = DefinedWord(status);
            }
        }
    }
    // Judged once over the whole answer, so the headword and all entries are rendered by the same
    // rule.
    const Markup markup = MarkupOf(answer);
    AppendDefinition(reply, MakeDefinitionText(Rendered(headword, markup), entries, markup));
}

void WebsterGateway::MemberWords(const Member& member, const UpstreamResult* result,
                                 std::vector<std::string>& words) const {
    std::vector<std::string> found;
    if (member.local != nullptr) {
        const Databases::Index index = AsIndex(member.local);
        found = asked_ == Asked::kSpellings
                    ? SuggestSpellings(index, word_, kMaxSpellingSuggestions)
                : asked_ == Asked::kPattern ? FindPatternMatches(index, word_, kMaxListedWords)
                                            : FindEndings(index, word_, kMaxListedWords);
    } else {
        // result is read for upstream members alone, since it is null for a local one. The list is
        // taken whole, because AppendWords cuts it after all members' words are merged.
        found = ListedWords(*result->reply, SIZE_MAX);
    }
    // A single database's list is taken as it stands, so words that fold alike, such as "cant" and
    // "can't", both stay.
    if (members_.size() == 1) {
        words = std::move(found);
        return;
    }
    // Over several databases each word once, compared folded, spelled as the first has it.
    for (std::string& word : found) {
        const std::string folded = Fold(word);
        // If the first database has "can't" and the second "cant", both fold to "cant" and "can't"
        // is sent. Words from the same database that fold alike are merged too.
        if (std::ranges::none_of(words,
                                 [&](const std::string& had) { return Fold(had) == folded; })) {
            words.push_back(std::move(word));
        }
    }
}

void WebsterGateway::AppendWords(const std::vector<std::string>& found, std::string& reply) const {
    std::vector<std::string> words = found;
    // Suggestions are left unsorted, as their order carries each member's ranking; those of
    // earlier members come first.
    if (members_.size() > 1 && asked_ != Asked::kSpellings) {
        // In folded order, as a local index over several databases lists them.
        std::ranges::stable_sort(words, {}, [](const std::string& word) { return Fold(word); });
    }
    const size_t limit = asked_ == Asked::kSpellings    ? kMaxSpellingSuggestions
                         : asked_ == Asked::kCompletion ? SIZE_MAX
                                                        : kMaxListedWords;
    // Cutting comes after sorting, so the words dropped are the last in folded order and not those
    // of the last members.
    if (words.size() > limit) {
        words.resize(limit);
    }
    switch (asked_) {
        case Asked::kDefinition:
            // Not reached: Continue calls this for the other kinds alone.
            break;
        case Asked::kSpellings:
            AppendWordList(reply, "SPELLING", words);
            break;
        case Asked::kPattern:
            AppendWordList(reply, "WILD", words);
            break;
        case Asked::kEndings:
            AppendWordList(reply, "MATCHS", words);
            break;
        case Asked::kCompletion: {
            if (words.empty()) {
                AppendTextLine(reply, "MATCHS 0");
            } else if (words.size() == 1) {
                AppendTextLine(reply, "COMPLETION " + words[0]);
            } else {
                // The beginning that every word shares, compared as a local index compares.
                std::string shared = words[0];
                // For "ca" with "cathedral" and "catalog", shared shrinks to "cat", which is
                // longer than what was typed, so the reply is COMPLETION cat. For "c" with "cat"
                // and "cow" it shrinks to "c", which adds nothing, so the reply is AMBIGUOUS 2.
                // Letter case comes from the first word.
                for (const auto& other : words) {
                    size_t same = 0;
                    while (same < shared.size() && same < other.size() &&
                           FoldCase(shared[same]) == FoldCase(other[same])) {
                        ++same;
                    }
                    shared.resize(same);
                }
                if (shared.size() > word_.size()) {
                    AppendTextLine(reply, "COMPLETION " + shared);
                } else {
                    AppendTextLine(reply, "AMBIGUOUS " + std::to_string(words.size()));
                }
            }
            AppendEndOfReply(reply);
            break;
        }
    }
}

}  // namespace websterd
