/*
 * Answers DICT commands that concern upstream databases and hands the others to the inner session.
 * A line goes from HandleLine to Answer and, for an upstream, to Ask, which sends the commands
 * through PendingAsks. If all results are in already, Gather writes the reply at once; otherwise
 * kLater is returned and Finish gathers after the waker has been called. The members set by Ask
 * describe one request until Gather has run, so a second must not start in between.
 */
#include "server/gateway/dict_gateway.h"

#include <algorithm>

#include "server/dict/command_line.h"
#include "server/dict/reply_result.h"
#include "server/dict/reply_text.h"
#include "server/gateway/upstream_replies.h"
#include "server/text/ascii_text.h"

namespace websterd {
namespace {

// The result of TakeReply is not looked at, so bytes must be one whole reply already, or empty
// when the local databases were not asked.
DictReply ReadWhole(std::string_view bytes) {
    DictReplyReader reader;
    reader.Received(bytes);
    DictReply reply;
    reader.TakeReply(reply);
    return reply;
}

// The body lines of a reply's statuses of this code, each ended by LF.
std::string BodiesOf(const DictReply& reply, int code) {
    std::string lines;
    for (const auto& status : reply.statuses) {
        if (status.code == code) {
            lines += status.body;
        }
    }
    return lines;
}

// Counts line ends, so a last line without its LF would be missed; the callers end each line they
// add with one.
size_t LineCount(std::string_view lines) {
    return std::ranges::count(lines, '\n');
}

// A status line or list line that names a database, its name made ours: `"word" db "text"`
// for a definition, `db "word"` for a match, `db "description"` for a database.
std::string Renamed(std::string_view line, size_t place, std::string_view name) {
    // Places count from 0. With place 1 and name web, `"cat" db "Text"` becomes `"cat" web
    // "Text"`. A line that cannot be split, or has too few parts, is passed on as it came.
    const auto parts = SplitCommandLine(line);
    if (!parts || parts->size() <= place) {
        return std::string(line);
    }
    std::string renamed;
    for (size_t at = 0; at < parts->size(); ++at) {
        if (at > 0) {
            renamed += ' ';
        }
        if (at == place) {
            renamed += name;
        } else {
            AppendQuoted((*parts)[at], renamed);
        }
    }
    return renamed;
}

// Only a final 2yz code counts. A 552 is therefore not an answer here, and callers that must tell
// "no match" from a failure test for it themselves.
bool Answered(const UpstreamResult& result) {
    return result.reply && result.reply->FinalCode() >= 200 && result.reply->FinalCode() < 300;
}

}  // namespace

DictGateway::DictGateway(std::unique_ptr<ProtocolSession> inner, const UpstreamDatabases& upstreams)
    : inner_(std::move(inner)), upstreams_(upstreams), served_(upstreams.Current()) {}

// askedOf_ points into the set that served_ keeps alive, so this must not be called between a
// kLater and its Finish.
void DictGateway::Rebind(const Databases& databases) {
    inner_->Rebind(databases);
    served_ = upstreams_.Current();
}

RequestOutcome DictGateway::LastOutcome() const {
    return ownOutcome_ ? RequestOutcome(outcome_) : inner_->LastOutcome();
}

ProtocolSession::After DictGateway::HandleLine(std::string_view line, std::string& reply) {
    // Cleared for each command, so that LastOutcome falls back to the inner session unless Ask
    // sets it again.
    ownOutcome_ = false;
    // The reply may already hold earlier text; only what is appended from here on is classed.
    const size_t start = reply.size();
    const After after = Answer(line, reply);
    return Counted(after, reply, start);
}

ProtocolSession::After DictGateway::Counted(After after, std::string_view reply, size_t start) {
    // After kLater there is no reply to class yet; Finish comes through here again once it is
    // written.
    if (ownOutcome_ && after != After::kLater) {
        outcome_.result = DictResultOf(reply.substr(start));
    }
    return after;
}

ProtocolSession::After DictGateway::Answer(std::string_view line, std::string& reply) {
    // With no upstream database, nothing but OPTION MIME is this gateway's to look at (a reload
    // may add one); the rest goes by unread.
    if (served_->Empty() && FoldCase(line.substr(0, 6)) != "option") {
        return inner_->HandleLine(line, reply);
    }
    const auto parts = SplitCommandLine(line);
    if (!parts || parts->empty()) {
        return inner_->HandleLine(line, reply);
    }
    const std::string command = FoldCase((*parts)[0]);
    const size_t count = parts->size();
    if (command == "option" && count == 2 && FoldCase((*parts)[1]) == "mime") {
        const size_t start = reply.size();
        const After after = inner_->HandleLine(line, reply);
        // The inner session decides: only its 250 turns MIME on here, so both frame text bodies
        // alike. Once on, it stays on.
        mime_ = mime_ || std::string_view(reply).substr(start).starts_with("250");
        return after;
    }
    std::vector<const UpstreamDatabases::Named*> all;
    for (const auto& named : served_->All()) {
        all.push_back(&named);
    }
    const bool define = command == "define" && count == 3;
    const bool match = command == "match" && count == 4;
    if (define || match) {
        const std::string& database = (*parts)[1];
        // Ask replaces the first "%" only. It stands before the strategy and the word, so a "%" in
        // what the client sent, as in DEFINE * "50%", is left alone.
        std::string asked = define ? "DEFINE % " : "MATCH % " + (*parts)[2] + " ";
        AppendQuoted((*parts)[count - 1], asked);
        const Asked what = define ? Asked::kDefine : Asked::kMatch;
        // Upstream names are looked up before the session sees the line, so an upstream would win
        // over a local database of the same name.
        if (const auto* named = served_->Find(database)) {
            return Ask(what, Scope::kOne, {named}, asked, {}, reply);
        }
        if ((database == "*" || database == "!") && !all.empty()) {
            // The local answer goes into a string of its own, because it may have to be merged
            // with the upstreams' under one status line and one count.
            std::string local;
            const After after = inner_->HandleLine(line, local);
            // For "!", a local 250 ends the search and a 552 goes on to the upstreams. For "*",
            // both go on: a 250 has its definitions or matches merged in, a 552 adds none.
            const int code = ReadWhole(local).FinalCode();
            // The local answer is all there is when it is an error, or, for "!", a find.
            if ((code >= 500 && code != 552) || (database == "!" && code == 250)) {
                reply += local;
                return after;
            }
            return Ask(what, database == "*" ? Scope::kAll : Scope::kFirst, all, asked,
                       std::move(local), reply);
        }
    }
    if (command == "show" && count >= 2) {
        const std::string what = FoldCase((*parts)[1]);
        if ((what == "db" || what == "databases") && count == 2 && !all.empty()) {
            std::string local;
            inner_->HandleLine(line, local);
            return Ask(Asked::kShowDatabases, Scope::kAll, all, "SHOW DB", std::move(local), reply);
        }
        if (what == "info" && count == 3) {
            if (const auto* named = served_->Find((*parts)[2])) {
                return Ask(Asked::kShowInformation, Scope::kOne, {named}, "SHOW INFO %", {}, reply);
            }
        }
    }
    return inner_->HandleLine(line, reply);
}

// Records the request in the members, then sends command to each database with "%" replaced by
// that upstream's own name for it. Returns kKeepOpen when the reply is written already, kLater
// when Finish must write it.
ProtocolSession::After DictGateway::Ask(Asked what, Scope scope,
                                        std::vector<const UpstreamDatabases::Named*> asked,
                                        const std::string& command, std::string local,
                                        std::string& reply) {
    ownOutcome_ = true;
    outcome_ = {what == Asked::kDefine          ? DictRequest::kDefine
                : what == Asked::kMatch         ? DictRequest::kMatch
                : what == Asked::kShowDatabases ? DictRequest::kShowDatabases
                                                : DictRequest::kShowInformation,
                DictResult::kError, false};
    // These are set before anything is sent, since Gather reads them and may run at the end of
    // this very call.
    asked_ = what;
    scope_ = scope;
    askedOf_ = std::move(asked);
    local_ = std::move(local);
    pending_ = std::make_shared<PendingAsks>();
    // Empty tells Gather that there is no form to keep, as for requests to several databases.
    command_.clear();
    for (const auto* named : askedOf_) {
        std::string line = command;
        if (const size_t mark = line.find('%'); mark != std::string::npos) {
            line.replace(mark, 1, named->database->Address().database);
        }
        if (scope == Scope::kOne) {
            // A reply kept in this connection's form is appended as it is, and the upstream is not
            // asked. KeptForm is part of the lookup because a MIME reply has headers that a plain
            // one lacks.
            if (named->database->AppendKeptForm(line, KeptForm(), reply)) {
                outcome_.keptReply = what == Asked::kDefine;
                return After::kKeepOpen;
            }
            command_ = line;
        }
        pending_->Ask(*named->database, line);
    }
    // Start comes after the last Ask, or the waker could be called while commands were still being
    // added. It gets a copy of waker_, which later requests need again.
    return pending_->Start(waker_) ? Gather(reply) : After::kLater;
}

ProtocolSession::After DictGateway::Finish(std::string& reply) {
    // HandleLine could not class this reply, having returned kLater, so it is done here.
    const size_t start = reply.size();
    const After after = Gather(reply);
    return Counted(after, reply, start);
}

ProtocolSession::After DictGateway::Gather(std::string& reply) {
    const size_t start = reply.size();
    switch (asked_) {
        case Asked::kDefine:
            AppendDefinitions(reply);
            break;
        case Asked::kMatch:
            AppendMatches(reply);
            break;
        case Asked::kShowDatabases:
            AppendDatabases(reply);
            break;
        case Asked::kShowInformation:
            AppendInformation(reply);
            break;
    }
    // Must come before pending_ is reset, as it reads the first result. Only the text from start
    // on is kept, not earlier replies in the same buffer.
    if (!command_.empty()) {
        askedOf_[0]->database->KeepForm(command_, KeptForm(), pending_->Results()[0].reply,
                                        reply.substr(start));
    }
    pending_.reset();
    local_.clear();
    return After::kKeepOpen;
}

void DictGateway::AppendDefinitions(std::string& reply) {
    const TextHeader header = mime_ ? TextHeader::kMime : TextHeader::kNone;
    // Collected apart from reply, because the 150 line goes out first and needs the final count.
    std::string definitions;
    size_t count = 0;
    std::string missing;
    const auto take = [&](const DictReply& answer, std::string_view name) {
        for (const auto& status : answer.statuses) {
            if (status.code == 151) {
                AppendStatusLine(
                    definitions,
                    "151 " + (name.empty() ? status.text : Renamed(status.text, 1, name)));
                AppendTextBody(definitions, status.body, header);
                ++count;
            }
        }
    };
    take(ReadWhole(local_), {});
    const auto& results = pending_->Results();
    for (size_t at = 0; at < results.size(); ++at) {
        // Results stand in the order asked, not the order of arrival, so "!" takes the first
        // database in the list that has a definition, even if a later one replied sooner.
        if (scope_ == Scope::kFirst && count > 0) {
            break;
        }
        const UpstreamResult& result = results[at];
        if (Answered(result)) {
            // A 552 is a proper "no match" and is not reported; no reply at all, or any other
            // code, is noted as a failure.
            take(*result.reply, askedOf_[at]->name);
        } else if (!result.reply || result.reply->FinalCode() != 552) {
            missing += (missing.empty() ? "" : "; ") + WhyNoAnswer(askedOf_[at]->name, result);
        }
    }
    // Two local definitions, one from an upstream and a second upstream that failed give "150 3
    // definitions retrieved" and a 250 line naming the failure. With no definitions, a failure
    // gives 420 rather than 552, since the word may exist where nobody could look.
    if (count > 0) {
        AppendStatusLine(reply, "150 " + std::to_string(count) + " definitions retrieved");
        reply += definitions;
        AppendStatusLine(reply, missing.empty() ? "250 ok" : "250 ok; " + ToAscii(missing));
    } else if (!missing.empty()) {
        AppendStatusLine(reply, "420 " + ToAscii(missing));
    } else {
        AppendStatusLine(reply, "552 no match");
    }
}

void DictGateway::AppendMatches(std::string& reply) {
    std::string lines = BodiesOf(ReadWhole(local_), 152);
    std::string missing;
    const auto& results = pending_->Results();
    for (size_t at = 0; at < results.size(); ++at) {
        if (scope_ == Scope::kFirst && !lines.empty()) {
            break;
        }
        const UpstreamResult& result = results[at];
        const int code = result.reply ? result.reply->FinalCode() : 0;
        // Ends the whole request: matches gathered so far, local ones included, are dropped.
        // Nothing has been appended to reply yet, so this line is the entire answer.
        if (code == 551 || code == 501) {  // the client's strategy or word, not the upstream
            AppendStatusLine(reply, code == 551 ? "551 invalid strategy, use SHOW STRAT for a list"
                                                : "501 syntax error, illegal parameters");
            return;
        }
        if (!Answered(result)) {
            if (code != 552) {
                missing += (missing.empty() ? "" : "; ") + WhyNoAnswer(askedOf_[at]->name, result);
            }
            continue;
        }
        const std::string listed = BodiesOf(*result.reply, 152);
        std::string_view body = listed;
        while (!body.empty()) {
            const size_t end = body.find('\n');
            // In a match line the database comes first, hence place 0. The LF is put back because
            // LineCount and AppendTextBody go by it.
            lines += Renamed(body.substr(0, end), 0, askedOf_[at]->name) + "\n";
            body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        }
    }
    if (!lines.empty()) {
        AppendStatusLine(reply, "152 " + std::to_string(LineCount(lines)) + " matches found");
        AppendTextBody(reply, lines, mime_ ? TextHeader::kMime : TextHeader::kNone);
        AppendStatusLine(reply, missing.empty() ? "250 ok" : "250 ok; " + ToAscii(missing));
    } else if (!missing.empty()) {
        AppendStatusLine(reply, "420 " + ToAscii(missing));
    } else {
        AppendStatusLine(reply, "552 no match");
    }
}

void DictGateway::AppendDatabases(std::string& reply) {
    std::string lines = BodiesOf(ReadWhole(local_), 110);
    const auto& results = pending_->Results();
    for (size_t at = 0; at < results.size(); ++at) {
        const auto* named = askedOf_[at];
        // The name stands in as the description, so an upstream that failed or does not list the
        // database still gets its row.
        std::string description = named->name;
        if (Answered(results[at])) {
            const std::string listed = BodiesOf(*results[at].reply, 110);
            std::string_view body = listed;
            while (!body.empty()) {
                const size_t end = body.find('\n');
                const auto parts = SplitCommandLine(body.substr(0, end));
                body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
                // An upstream may list many databases; only the row under its own name for this
                // one gives the description.
                if (parts && parts->size() == 2 &&
                    (*parts)[0] == named->database->Address().database) {
                    description = (*parts)[1];
                }
            }
        }
        lines += named->name + " ";
        AppendQuoted(description, lines);
        lines += "\n";
    }
    AppendStatusLine(reply, "110 " + std::to_string(LineCount(lines)) + " databases present");
    AppendTextBody(reply, lines, mime_ ? TextHeader::kMime : TextHeader::kNone);
    AppendStatusLine(reply, "250 ok");
}

void DictGateway::AppendInformation(std::string& reply) {
    // Ask was given a single database here, so the first result is the only one. Any final code
    // but 2yz, 552 included, becomes a 420.
    const UpstreamResult& result = pending_->Results().at(0);
    const std::string& name = askedOf_.at(0)->name;
    if (!Answered(result)) {
        AppendStatusLine(reply, "420 " + ToAscii(WhyNoAnswer(name, result)));
        return;
    }
    AppendStatusLine(reply, "112 information for " + name);
    AppendTextBody(reply, BodiesOf(*result.reply, 112),
                   mime_ ? TextHeader::kMime : TextHeader::kNone);
    AppendStatusLine(reply, "250 ok");
}

}  // namespace websterd
