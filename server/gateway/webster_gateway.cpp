#include "server/gateway/webster_gateway.h"

#include <algorithm>

#include "server/dict/command_line.h"
#include "server/gateway/upstream_replies.h"
#include "server/text/ascii_text.h"
#include "server/text/gcide_markup.h"
#include "server/text/headword_fold.h"
#include "server/webster/definition_text.h"
#include "server/webster/reply_lines.h"

namespace websterd {
namespace {

constexpr size_t kMaxSpellingSuggestions = 20;
constexpr size_t kMaxListedWords = 500;
constexpr std::string_view kDefaultIndex = "dictionary";

std::string_view WithoutOuterBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// GCIDE's letter codes ("[a^]", "[ae]") mark a text written in its markup; a bracket that
// holds no code ("[Obs.]") does not.
Markup MarkupOf(const DictReply& reply) {
    for (const auto& status : reply.statuses) {
        std::string_view text = status.body;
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

// A webster pattern ("*" any run, "?" one character) as a POSIX extended expression.
std::string PatternExpression(std::string_view pattern) {
    std::string expression = "^";
    for (const char c : pattern) {
        if (c == '*') {
            expression += ".*";
        } else if (c == '?') {
            expression += '.';
        } else {
            if (std::string_view("\\^$.|+()[]{}").find(c) != std::string_view::npos) {
                expression += '\\';
            }
            expression += c;
        }
    }
    return expression + "$";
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

WebsterGateway::WebsterGateway(std::unique_ptr<ProtocolSession> inner, const Databases& databases,
                               const UpstreamDatabases& upstreams)
    : inner_(std::move(inner)),
      databases_(&databases),
      upstreams_(upstreams),
      served_(upstreams.Current()) {
    // A connection starts on index "dictionary", as the session behind it does.
    if (databases.Find(kDefaultIndex) == nullptr) {
        selected_ = served_->Find(kDefaultIndex);
        selectedName_ = selected_ == nullptr ? "" : kDefaultIndex;
    }
}

void WebsterGateway::Rebind(const Databases& databases) {
    databases_ = &databases;
    inner_->Rebind(databases);
    served_ = upstreams_.Current();
    selected_ = selectedName_.empty() ? nullptr : served_->Find(selectedName_);
}

const RequestOutcome* WebsterGateway::LastOutcome() const {
    switch (outcomeFrom_) {
        case Outcome::kInner:
            return inner_->LastOutcome();
        case Outcome::kOwn:
            return &outcome_;
        case Outcome::kLater:
            return nullptr;
    }
    return nullptr;
}

ProtocolSession::After WebsterGateway::HandleLine(std::string_view line, std::string& reply) {
    if (served_->Empty() && selectedName_.empty()) {
        outcomeFrom_ = Outcome::kInner;
        return inner_->HandleLine(line, reply);
    }
    outcomeFrom_ = Outcome::kOwn;
    const size_t start = reply.size();
    const After after = Answer(line, reply);
    if (after == After::kLater) {
        outcomeFrom_ = Outcome::kLater;
    } else if (outcomeFrom_ == Outcome::kOwn) {
        outcome_.reply = ReplyKindOf(std::string_view(reply).substr(start));
    }
    return after;
}

ProtocolSession::After WebsterGateway::Answer(std::string_view line, std::string& reply) {
    const size_t blank = line.find(' ');
    const std::string keyword = FoldCase(line.substr(0, blank));
    const std::string ascii =
        blank == std::string_view::npos ? std::string() : ToAscii(line.substr(blank + 1));
    const std::string_view argument = WithoutOuterBlanks(ascii);
    if (keyword == "index") {
        const auto* upstream = argument.empty() || databases_->Find(argument) != nullptr
                                   ? nullptr
                                   : served_->Find(argument);
        selected_ = upstream;
        selectedName_ = upstream == nullptr ? "" : upstream->name;
        if (upstream == nullptr) {
            outcomeFrom_ = Outcome::kInner;
            return inner_->HandleLine(line, reply);
        }
        outcome_ = {RequestKind::kIndex, ReplyKind::kDone, false};
        AppendEndOfReply(reply);
        return After::kKeepOpen;
    }
    const bool word = !argument.empty() && !Fold(argument).empty();
    const bool asked = keyword == "define" || keyword == "complete" || keyword == "endings";
    if (!word || !asked || (selected_ == nullptr && selectedName_.empty())) {
        outcomeFrom_ = Outcome::kInner;
        return inner_->HandleLine(line, reply);
    }
    outcome_ = {keyword == "define"     ? RequestKind::kDefine
                : keyword == "complete" ? RequestKind::kComplete
                                        : RequestKind::kEndings,
                ReplyKind::kError, false};
    if (selected_ == nullptr) {  // a reload took it away
        AppendRecoverableError(reply, "no index selected");
        return After::kKeepOpen;
    }
    if (keyword == "define") {
        const bool pattern = argument.find_first_of("*?") != std::string_view::npos;
        return pattern ? AskUpstream(Asked::kPattern, "re", PatternExpression(argument), reply)
                       : AskUpstream(Asked::kDefinition, {}, argument, reply);
    }
    return AskUpstream(keyword == "complete" ? Asked::kCompletion : Asked::kEndings, "prefix",
                       argument, reply);
}

ProtocolSession::After WebsterGateway::AskUpstream(Asked asked, std::string_view strategy,
                                                   std::string_view word, std::string& reply) {
    asked_ = asked;
    word_ = word;
    std::string command = strategy.empty() ? "DEFINE " : "MATCH ";
    command += selected_->database->Address().database;
    command += ' ';
    if (!strategy.empty()) {
        command += strategy;
        command += ' ';
    }
    AppendQuoted(word, command);
    if (selected_->database->AppendKeptForm(command, KeptForm(asked), reply)) {
        outcome_.keptReply = asked == Asked::kDefinition;
        return After::kKeepOpen;
    }
    command_ = std::move(command);
    pending_ = std::make_shared<PendingAsks>();
    pending_->Ask(*selected_->database, command_);
    return pending_->Start(waker_) ? Finish(reply) : After::kLater;
}

ProtocolSession::After WebsterGateway::Finish(std::string& reply) {
    const UpstreamResult result = pending_->Results().at(0);
    pending_.reset();
    const int code = result.reply ? result.reply->FinalCode() : 0;
    const bool found = code >= 200 && code < 300;
    const bool none = code == 552;
    if (!found && !none) {
        AppendFailure(reply, result);
        return After::kKeepOpen;
    }
    if (asked_ == Asked::kDefinition && none) {
        return AskUpstream(Asked::kSpellings, "lev", std::string(word_), reply);
    }
    const size_t start = reply.size();
    AppendAnswer(*result.reply, none, reply);
    selected_->database->KeepForm(command_, KeptForm(asked_), result.reply, reply.substr(start));
    return After::kKeepOpen;
}

void WebsterGateway::AppendAnswer(const DictReply& answer, bool none, std::string& reply) const {
    switch (asked_) {
        case Asked::kDefinition: {
            std::vector<std::shared_ptr<const std::string>> entries;
            std::string headword;
            for (const auto& status : answer.statuses) {
                if (status.code == 151) {
                    entries.push_back(std::make_shared<const std::string>(status.body));
                    if (headword.empty()) {
                        headword = DefinedWord(status);
                    }
                }
            }
            const Markup markup = MarkupOf(answer);
            AppendDefinition(reply,
                             MakeDefinitionText(Rendered(headword, markup), entries, markup));
            break;
        }
        case Asked::kSpellings:
            AppendWordList(
                reply, "SPELLING",
                none ? std::vector<std::string>() : ListedWords(answer, kMaxSpellingSuggestions));
            break;
        case Asked::kPattern:
            AppendWordList(
                reply, "WILD",
                none ? std::vector<std::string>() : ListedWords(answer, kMaxListedWords));
            break;
        case Asked::kEndings:
            AppendWordList(
                reply, "MATCHS",
                none ? std::vector<std::string>() : ListedWords(answer, kMaxListedWords));
            break;
        case Asked::kCompletion: {
            const std::vector<std::string> words =
                none ? std::vector<std::string>() : ListedWords(answer, SIZE_MAX);
            if (words.empty()) {
                AppendTextLine(reply, "MATCHS 0");
            } else if (words.size() == 1) {
                AppendTextLine(reply, "COMPLETION " + words[0]);
            } else {
                // The beginning that every word shares, compared as a local index compares.
                std::string shared = words[0];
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

void WebsterGateway::AppendFailure(std::string& reply, const UpstreamResult& result) const {
    AppendRecoverableError(reply, ToAscii(WhyNoAnswer(selected_->name, result)));
}

}  // namespace websterd
