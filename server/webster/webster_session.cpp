/*
 * Answers one request line at a time. The line is split into keyword and argument, checked, and
 * passed to the method for its keyword, which appends a whole reply to the caller's string; the
 * kind of that reply is then read back from the bytes just appended. A DEFINE first looks for a
 * kept reply and offers a fresh one for keeping. The selected index is a pointer found in the
 * current databases, so a session must be rebound before it answers from others.
 */
#include "server/webster/webster_session.h"

#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"
#include "server/webster/definition_text.h"
#include "server/webster/index_search.h"
#include "server/webster/reply_kind.h"
#include "server/webster/reply_lines.h"

namespace websterd {
namespace {

WebsterRequest RequestNamed(std::string_view keyword) {
    const std::string folded = FoldCase(keyword);
    if (folded == "index") {
        return WebsterRequest::kIndex;
    }
    if (folded == "define") {
        return WebsterRequest::kDefine;
    }
    if (folded == "complete") {
        return WebsterRequest::kComplete;
    }
    return folded == "endings" ? WebsterRequest::kEndings : WebsterRequest::kUnknown;
}

std::string_view WithoutOuterBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The second search cannot fail, since a character that is no blank was found above.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

WebsterRequestLine ReadWebsterRequest(std::string_view line) {
    // Only the first blank ends the keyword, and further ones are trimmed from the argument:
    // "DEFINE  red fox " asks for "red fox". A line that opens with a blank has an empty keyword
    // and so is unknown.
    const size_t blank = line.find(' ');
    const std::string ascii =
        blank == std::string_view::npos ? std::string() : ToAscii(line.substr(blank + 1));
    return {RequestNamed(line.substr(0, blank)), std::string(WithoutOuterBlanks(ascii))};
}

bool AppendFoundDefinition(const Databases& databases, const FoundHeadword& found,
                           std::string& reply) {
    const Dictionary& dictionary = *found.dictionary;
    EntryTexts entries;
    if (!dictionary.ReadEntries(found.word, entries)) {
        databases.ReportUnreadable(dictionary, found.word);
        // The error is a whole reply, end mark included, so a caller that gets false has nothing
        // to add.
        AppendRecoverableError(reply, "the definition cannot be read");
        return false;
    }
    AppendDefinition(reply, MakeDefinitionText(dictionary.Word(found.word), entries.texts,
                                               dictionary.TextMarkup()));
    return true;
}

// selectedName_ is declared before selected_ and so already holds kDefaultIndex when it is looked
// up here; the order of the members matters.
WebsterSession::WebsterSession(const Databases& databases)
    : databases_(&databases), selected_(databases.Find(selectedName_)) {}

// The name is kept even when these databases lack it, so a later Rebind to ones that have it
// selects the index again.
void WebsterSession::Rebind(const Databases& databases) {
    databases_ = &databases;
    selected_ = databases.Find(selectedName_);
}

void WebsterSession::AppendRequestTooLong(std::string& reply) {
    AppendTextLine(reply, "ERROR FATAL request too long");
    AppendEndOfReply(reply);
}

WebsterSession::After WebsterSession::HandleLine(std::string_view line, std::string& reply) {
    // Cleared first, or keptReply would carry over from an earlier DEFINE.
    lastOutcome_ = {};
    // reply may already hold earlier replies; the kind must be read from where this one begins.
    const size_t start = reply.size();
    const After after = Answer(line, reply);
    lastOutcome_.reply = WebsterReplyOf(std::string_view(reply).substr(start));
    return after;
}

WebsterSession::After WebsterSession::Answer(std::string_view line, std::string& reply) {
    // Checked before the line is converted or folded. 1024 bytes are still answered; 1025 close
    // the connection.
    if (line.size() > kMaxRequestLength) {
        lastOutcome_.request = WebsterRequest::kTooLong;
        AppendRequestTooLong(reply);
        return After::kClose;
    }
    const WebsterRequestLine asked = ReadWebsterRequest(line);
    const WebsterRequest request = asked.request;
    const std::string_view argument = asked.argument;
    lastOutcome_.request = request;
    if (request == WebsterRequest::kUnknown) {
        AppendRecoverableError(reply, "unknown request");
    } else if (argument.empty() || (request != WebsterRequest::kIndex && Fold(argument).empty())) {
        // A word that folds to nothing (an apostrophe) is no word either.
        AppendRecoverableError(
            reply, request == WebsterRequest::kIndex ? "no index name given" : "no word given");
    } else if (request == WebsterRequest::kIndex) {
        // Comes before the test for a selected index, since INDEX is how a session without one
        // gets one.
        SelectIndex(argument, reply);
    } else if (selected_ == nullptr) {
        AppendRecoverableError(reply, "no index selected");
    } else if (request == WebsterRequest::kDefine) {
        Define(*selected_, argument, reply);
    } else if (request == WebsterRequest::kComplete) {
        CompleteWord(*selected_, argument, reply);
    } else {
        ListEndings(*selected_, argument, reply);
    }
    return After::kKeepOpen;
}

void WebsterSession::SelectIndex(std::string_view name, std::string& reply) {
    const Databases::Index* index = databases_->Find(name);
    // An unknown name leaves the earlier selection in force, so the client can go on asking there.
    if (index == nullptr) {
        AppendRecoverableError(reply, "unknown index", name);
        return;
    }
    selected_ = index;
    selectedName_ = name;
    AppendEndOfReply(reply);
}

void WebsterSession::Define(const Databases::Index& index, std::string_view word,
                            std::string& reply) {
    // A DEFINE's reply depends on nothing but its word folded and the index, and a found word's
    // costs most of the server's time: converting and framing its text. Each is made once.
    databases_->MakeDefinitionKey(index, word, replyKey_);
    // The same key serves the lookup and the offer below; nothing in between changes it, as
    // AppendDefinition is const.
    if (databases_->AppendKeptReply(replyKey_, reply)) {
        lastOutcome_.keptReply = true;
        return;
    }
    const size_t start = reply.size();
    // Lists of matches and of suggestions are offered for keeping too, not just definitions. Only
    // the bytes from start on are offered, without any reply that stood before them.
    if (AppendDefinition(index, word, reply)) {
        databases_->OfferReply(replyKey_, std::string_view(reply).substr(start));
    }
}

bool WebsterSession::AppendDefinition(const Databases::Index& index, std::string_view word,
                                      std::string& reply) const {
    // Tested first, so a pattern is never looked up as a headword, and one that matches nothing
    // gets "WILD 0" instead of spelling suggestions.
    if (IsPattern(word)) {
        AppendWordList(reply, "WILD", FindPatternMatches(index, word, kMaxListedWords));
        return true;
    }
    const std::optional<FoundHeadword> found = FindFirst(index, word);
    if (!found) {
        AppendWordList(reply, "SPELLING", SuggestSpellings(index, word, kMaxSpellingSuggestions));
        return true;
    }
    return AppendFoundDefinition(*databases_, *found, reply);
}

void WebsterSession::CompleteWord(const Databases::Index& index, std::string_view prefix,
                                  std::string& reply) const {
    const Completion completion = Complete(index, prefix);
    switch (completion.kind) {
        case Completion::Kind::kCompleted:
            AppendTextLine(reply, "COMPLETION " + completion.word);
            break;
        case Completion::Kind::kAmbiguous:
            AppendTextLine(reply, "AMBIGUOUS " + std::to_string(completion.matchCount));
            break;
        case Completion::Kind::kNoMatch:
            // The same bytes as ListEndings gives for an empty list, so a prefix without matches
            // is answered alike by both requests.
            AppendTextLine(reply, "MATCHS 0");
            break;
    }
    AppendEndOfReply(reply);
}

void WebsterSession::ListEndings(const Databases::Index& index, std::string_view prefix,
                                 std::string& reply) const {
    // WebsterReplyOf looks for the header spelled just so; another spelling would be counted as an
    // error.
    AppendWordList(reply, "MATCHS", FindEndings(index, prefix, kMaxListedWords));
}

}  // namespace websterd
