/*
 * Answers the lines of one DICT connection, appending each reply to a string the caller owns.
 * HandleLine clears the last outcome, lets Answer split the line and pass it to the method for its
 * command, then derives the result from the text that was added. DEFINE and MATCH first look for a
 * kept reply under a key and, failing that, build one and offer it for keeping. Between lines a
 * session carries its header choice, the set of databases it is bound to and the last outcome.
 */
#include "server/dict/dict_session.h"

#include <memory>
#include <optional>

#include "server/dict/command_line.h"
#include "server/dict/match_strategies.h"
#include "server/dict/reply_result.h"
#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"
#include "server/text/text_form.h"

namespace websterd {
namespace {

// A MATCH lists at most this many headwords in all, so that a prefix of one letter does not
// send a dictionary's every tenth headword.
constexpr size_t kMaxMatches = 2000;

constexpr std::string_view kHelpText =
    "DEFINE database word         -- look up word in database\n"
    "MATCH database strategy word -- match word in database using strategy\n"
    "SHOW DB                      -- list all accessible databases\n"
    "SHOW DATABASES               -- list all accessible databases\n"
    "SHOW STRAT                   -- list available matching strategies\n"
    "SHOW STRATEGIES              -- list available matching strategies\n"
    "SHOW INFO database           -- provide information about the database\n"
    "SHOW SERVER                  -- provide site-specific information\n"
    "OPTION MIME                  -- use MIME headers\n"
    "CLIENT info                  -- identify client to server\n"
    "STATUS                       -- display timing information\n"
    "HELP                         -- display this help information\n"
    "QUIT                         -- terminate connection\n"
    "\n"
    "A database is a name that SHOW DB lists, \"*\" for all of them or \"!\" for the first\n"
    "that has the word; a strategy is a name that SHOW STRAT lists, or \".\" for lev.\n";

enum class Command {
    kUnknown,
    kDefine,
    kMatch,
    kShow,
    kClient,
    kStatus,
    kHelp,
    kOption,
    kQuit,
    kAuthentication,
};

// The whole word has to match, in any case: "Define" is kDefine, but "def" is kUnknown. The three
// authentication words share one value because they get the same 502 reply.
Command CommandNamed(std::string_view word) {
    const std::string folded = FoldCase(word);
    if (folded == "define") {
        return Command::kDefine;
    }
    if (folded == "match") {
        return Command::kMatch;
    }
    if (folded == "show") {
        return Command::kShow;
    }
    if (folded == "client") {
        return Command::kClient;
    }
    if (folded == "status") {
        return Command::kStatus;
    }
    if (folded == "help") {
        return Command::kHelp;
    }
    if (folded == "option") {
        return Command::kOption;
    }
    if (folded == "quit") {
        return Command::kQuit;
    }
    if (folded == "auth" || folded == "saslauth" || folded == "saslresp") {
        return Command::kAuthentication;
    }
    return Command::kUnknown;
}

// Sorts a request for the outcome record, before its parameters are checked. "SHOW INFO" without a
// name is therefore recorded as kShowInformation although Show answers it with 501, and a SHOW
// with no or an unfamiliar subject becomes kShowOther.
DictRequest RequestOf(Command command, const std::vector<std::string>& parts) {
    switch (command) {
        case Command::kDefine:
            return DictRequest::kDefine;
        case Command::kMatch:
            return DictRequest::kMatch;
        case Command::kShow: {
            const std::string subject = parts.size() > 1 ? FoldCase(parts[1]) : std::string();
            if (subject == "db" || subject == "databases") {
                return DictRequest::kShowDatabases;
            }
            if (subject == "strat" || subject == "strategies") {
                return DictRequest::kShowStrategies;
            }
            if (subject == "info") {
                return DictRequest::kShowInformation;
            }
            return subject == "server" ? DictRequest::kShowServer : DictRequest::kShowOther;
        }
        case Command::kClient:
            return DictRequest::kClient;
        case Command::kStatus:
            return DictRequest::kStatus;
        case Command::kHelp:
            return DictRequest::kHelp;
        case Command::kOption:
            return DictRequest::kOption;
        case Command::kQuit:
            return DictRequest::kQuit;
        case Command::kAuthentication:
            return DictRequest::kAuthentication;
        case Command::kUnknown:
            break;
    }
    return DictRequest::kUnknown;
}

void AppendSyntaxError(std::string& reply) {
    AppendStatusLine(reply, "501 syntax error, illegal parameters");
}

void AppendInvalidDatabase(std::string& reply) {
    AppendStatusLine(reply, "550 invalid database, use \"SHOW DB\" for list of databases");
}

void AppendOk(std::string& reply) {
    AppendStatusLine(reply, "250 ok");
}

size_t ListedHeadwords(const Dictionary& dictionary) {
    return dictionary.ListedCount(0, dictionary.WordCount());
}

}  // namespace

// The session holds pointers to both arguments and owns neither: identity must outlive the
// session, and databases must last until Rebind puts another set in its place.
DictSession::DictSession(const Databases& databases, const DictServerIdentity& identity,
                         uint64_t connectionNumber)
    : databases_(&databases), identity_(&identity), connectionNumber_(connectionNumber) {
    Rebind(databases);
}

// With connection number 7, the greeting ends in "<7.stamp@host>", where stamp and host come from
// the identity.
void DictSession::AppendGreeting(std::string& reply) const {
    AppendStatusLine(reply, "220 " + identity_->hostName + ' ' + identity_->software + " <mime> <" +
                                std::to_string(connectionNumber_) + '.' + identity_->stamp + '@' +
                                identity_->hostName + '>');
}

// The header choice and connection number survive the change. Database indexes are selected anew
// for each request, so none from the old set is used on the new one. Call it between lines, not
// while one is being answered.
void DictSession::Rebind(const Databases& databases) {
    databases_ = &databases;
}

void DictSession::AppendRequestTooLong(std::string& reply) {
    AppendStatusLine(reply, "500 line too long");
}

// Whatever reply already holds is left in place, so answers to several lines can gather in one
// string. Only the part from start on is judged for the result, or an earlier answer would be
// taken for this one.
DictSession::After DictSession::HandleLine(std::string_view line, std::string& reply) {
    lastOutcome_ = {};
    const size_t start = reply.size();
    const After after = Answer(line, reply);
    lastOutcome_.result = DictResultOf(std::string_view(reply).substr(start));
    return after;
}

DictSession::After DictSession::Answer(std::string_view line, std::string& reply) {
    // Checked before the line is split, so that the work of parsing is bounded. This and QUIT are
    // the two cases that ask for the connection to be closed.
    if (line.size() > kMaxRequestLength) {
        lastOutcome_.request = DictRequest::kTooLong;
        AppendRequestTooLong(reply);
        return After::kClose;
    }
    const std::optional<std::vector<std::string>> parts = SplitCommandLine(line);
    // No command is known here, so the recorded request stays as HandleLine reset it. The
    // connection stays open, as the next line can be read on its own.
    if (!parts) {
        AppendSyntaxError(reply);
        return After::kKeepOpen;
    }
    // A line of blanks gives no parts, and front() on an empty vector is undefined. Such a line is
    // answered like an unknown command, with 500.
    const Command command = parts->empty() ? Command::kUnknown : CommandNamed(parts->front());
    lastOutcome_.request = RequestOf(command, *parts);
    // Without the test for empty, 0 - 1 would wrap round to the largest size_t.
    const size_t parameterCount = parts->empty() ? 0 : parts->size() - 1;
    switch (command) {
        case Command::kUnknown:
            AppendStatusLine(reply, "500 syntax error, command not recognized");
            break;
        case Command::kDefine:
            // A word of several parts has to come quoted: DEFINE web "ice cream" has two
            // parameters, while DEFINE web ice cream has three and gets 501.
            if (parameterCount != 2) {
                AppendSyntaxError(reply);
            } else {
                Define((*parts)[1], (*parts)[2], reply);
            }
            break;
        case Command::kMatch:
            if (parameterCount != 3) {
                AppendSyntaxError(reply);
            } else {
                Match((*parts)[1], (*parts)[2], (*parts)[3], reply);
            }
            break;
        case Command::kShow:
            Show(*parts, reply);
            break;
        case Command::kClient:
            // Accepted with any parameters or none; the text the client gives is not stored.
            AppendOk(reply);
            break;
        case Command::kStatus:
            AppendStatusLine(reply, "210 status ok");
            break;
        case Command::kHelp:
            AppendStatusLine(reply, "113 help text follows");
            AppendText(reply, kHelpText);
            AppendOk(reply);
            break;
        case Command::kOption:
            Option(*parts, reply);
            break;
        case Command::kQuit:
            AppendStatusLine(reply, "221 closing connection");
            return After::kClose;
        case Command::kAuthentication:
            AppendStatusLine(reply, "502 command not implemented");
            break;
    }
    return After::kKeepOpen;
}

// Appends indexes to selected, which callers pass in empty. "*" and "!" select the same databases
// in the same order; stopping at the first that answers is left to the caller's firstOnly. With no
// databases loaded they still return true and select nothing, so DEFINE and MATCH cannot count on
// a non-empty list. False means only that a plain name was not found.
bool DictSession::SelectDatabases(std::string_view name, std::vector<size_t>& selected) const {
    if (name == "*" || name == "!") {
        for (size_t database = 0; database < databases_->Count(); ++database) {
            selected.push_back(database);
        }
        return true;
    }
    for (size_t database = 0; database < databases_->Count(); ++database) {
        // Names are compared without regard to case, and the first that agrees wins, so of two
        // names differing only in case the later can be reached only through "*" or "!".
        if (FoldCase(databases_->NameAt(database)) == FoldCase(name)) {
            selected.push_back(database);
            return true;
        }
    }
    return false;
}

void DictSession::AppendText(std::string& reply, std::string_view text) const {
    AppendTextBody(reply, text, header_);
}

void DictSession::Define(std::string_view database, std::string_view word, std::string& reply) {
    std::vector<size_t> selected;
    if (!SelectDatabases(database, selected)) {
        AppendInvalidDatabase(reply);
        return;
    }
    // A DEFINE's reply depends on nothing but the databases named, the header and the word
    // folded, and a found word's costs most of the server's time: reading, rendering and
    // framing its text. Each is made once.
    const std::string asked = ToAscii(word);
    // The database goes into the key as the client named it, so "*" and "!" are told apart
    // although they select the same list. The header belongs there because it changes the bytes of
    // the reply. replyKey_ must stay untouched until OfferReply below uses it.
    databases_->MakeDictReplyKey("define", database, header_ == TextHeader::kMime, Fold(asked),
                                 replyKey_);
    if (databases_->AppendKeptReply(replyKey_, reply)) {
        lastOutcome_.keptReply = true;
        return;
    }
    const size_t start = reply.size();
    // False means that an entry could not be read. That 420 reply is not offered, or a passing
    // failure would be repeated from the store; a 552 is offered like any other answer.
    if (AppendDefinitions(selected, database == "!", asked, reply)) {
        databases_->OfferReply(replyKey_, std::string_view(reply).substr(start));
    }
}

// Definitions are gathered apart from reply because the 150 line before them needs their count. It
// also means that when the second of two databases cannot be read, the first one's text is thrown
// away and the client gets a lone 420, not a broken-off list. Returns false in that case alone.
bool DictSession::AppendDefinitions(const std::vector<size_t>& selected, bool firstOnly,
                                    std::string_view asked, std::string& reply) const {
    std::string definitions;
    size_t count = 0;
    EntryTexts entries;
    for (const size_t index : selected) {
        const Dictionary& dictionary = databases_->At(index);
        const std::optional<size_t> found = dictionary.Find(asked);
        if (!found) {
            continue;
        }
        if (!dictionary.ReadEntries(*found, entries)) {
            databases_->ReportUnreadable(dictionary, *found);
            AppendStatusLine(reply, "420 server temporarily unavailable");
            return false;
        }
        // Entries are counted, not headwords: a word with three entries in one database and one in
        // another gives "150 4 definitions retrieved". Each entry gets its own 151 line and its
        // own text body, so the chosen header goes with each.
        for (const std::string_view entry : entries.texts) {
            std::string line = "151 ";
            // The headword is sent as the dictionary spells it, which may differ from what was
            // asked, since Find was given the client's form.
            AppendQuoted(dictionary.Word(*found, TextForm::kUtf8), line);
            line += ' ';
            line += databases_->NameAt(index);
            line += ' ';
            AppendQuoted(databases_->All()[index].description, line);
            AppendStatusLine(definitions, line);
            AppendText(definitions, RenderedText(entry, dictionary.TextMarkup(), TextForm::kUtf8));
            ++count;
        }
        // Reached only when this database has the word, as the others were skipped above, so "!"
        // passes over databases without it.
        if (firstOnly) {
            break;
        }
    }
    if (count == 0) {
        AppendStatusLine(reply, "552 no match");
        return true;
    }
    AppendStatusLine(reply, "150 " + std::to_string(count) + " definitions retrieved");
    reply += definitions;
    AppendOk(reply);
    return true;
}

// The database is checked before the strategy, so a request with both wrong gets 550. Both checks
// come before the key is made, so neither error is ever offered for keeping.
void DictSession::Match(std::string_view database, std::string_view strategyName,
                        std::string_view word, std::string& reply) {
    std::vector<size_t> selected;
    if (!SelectDatabases(database, selected)) {
        AppendInvalidDatabase(reply);
        return;
    }
    const Strategy* strategy = FindStrategy(strategyName);
    if (strategy == nullptr) {
        AppendStatusLine(reply,
                         "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies");
        return;
    }
    // A MATCH's reply depends on nothing but its strategy, the databases named, the header and
    // the word as given (an expression's case can matter), and is kept as a DEFINE's is.
    databases_->MakeDictReplyKey(strategy->name, database, header_ == TextHeader::kMime, word,
                                 replyKey_);
    if (databases_->AppendKeptReply(replyKey_, reply)) {
        return;
    }
    const size_t start = reply.size();
    AppendMatches(selected, database == "!", *strategy, word, reply);
    databases_->OfferReply(replyKey_, std::string_view(reply).substr(start));
}

// Collects "database headword" lines until kMaxMatches is reached, the databases run out or, with
// firstOnly, one of them has given a match. As with definitions, the lines wait in a string of
// their own because their number is sent first.
void DictSession::AppendMatches(const std::vector<size_t>& selected, bool firstOnly,
                                const Strategy& strategy, std::string_view word,
                                std::string& reply) const {
    // An expression that cannot be read finds nothing, as with dictd, rather than a syntax
    // error: a client asked for a valid strategy, and takes 552 as "no such words".
    const std::unique_ptr<HeadwordMatcher> matcher = HeadwordMatcher::Make(strategy.kind, word);
    if (matcher == nullptr) {
        AppendStatusLine(reply, "552 no match");
        return;
    }
    std::string lines;
    size_t count = 0;
    std::vector<size_t> matches;
    for (const size_t index : selected) {
        // Stops before Find would be called with a limit of 0.
        if (count == kMaxMatches) {
            break;
        }
        const Dictionary& dictionary = databases_->At(index);
        matches.clear();
        // Each database starts with a full budget, so a costly search in one does not starve the
        // next; the most a MATCH over "*" can cost grows with the number of databases.
        uint64_t stepsLeft = kMatchStepBudget;
        // The limit is what is left of the total: after 1990 matches the next database may add 10.
        // Find has to keep to it, since a count beyond kMaxMatches would slip past the equality
        // test above and make this subtraction wrap.
        matcher->Find(dictionary, kMaxMatches - count, stepsLeft, matches);
        for (const size_t found : matches) {
            std::string line(databases_->NameAt(index));
            line += ' ';
            AppendQuoted(dictionary.Word(found, TextForm::kUtf8), line);
            lines += line;
            lines += '\n';
        }
        count += matches.size();
        if (firstOnly && count > 0) {
            break;
        }
    }
    if (count == 0) {
        AppendStatusLine(reply, "552 no match");
        return;
    }
    AppendStatusLine(reply, "152 " + std::to_string(count) + " matches found");
    AppendText(reply, lines);
    AppendOk(reply);
}

// The number of parts is checked together with the subject, so "SHOW DB extra" and "SHOW INFO"
// without a name both get 501, as does a bare SHOW, whose subject is empty.
void DictSession::Show(const std::vector<std::string>& parts, std::string& reply) {
    const std::string subject = parts.size() > 1 ? FoldCase(parts[1]) : std::string();
    if (parts.size() == 2 && (subject == "db" || subject == "databases")) {
        ShowDatabases(reply);
    } else if (parts.size() == 2 && (subject == "strat" || subject == "strategies")) {
        ShowStrategies(reply);
    } else if (parts.size() == 3 && subject == "info") {
        ShowInformation(parts[2], reply);
    } else if (parts.size() == 2 && subject == "server") {
        ShowServer(reply);
    } else {
        AppendSyntaxError(reply);
    }
}

void DictSession::ShowDatabases(std::string& reply) {
    // An empty set has a status of its own and no text body, so a client does not wait for a list.
    if (databases_->Count() == 0) {
        AppendStatusLine(reply, "554 no databases present");
        return;
    }
    std::string lines;
    for (size_t database = 0; database < databases_->Count(); ++database) {
        lines += databases_->NameAt(database);
        lines += ' ';
        // Descriptions are free text, so quotes and backslashes in them are escaped to keep each
        // line at two fields, name and description.
        AppendQuoted(databases_->All()[database].description, lines);
        lines += '\n';
    }
    AppendStatusLine(reply, "110 " + std::to_string(databases_->Count()) + " databases present");
    AppendText(reply, lines);
    AppendOk(reply);
}

void DictSession::ShowStrategies(std::string& reply) const {
    std::string lines;
    for (const Strategy& strategy : Strategies()) {
        lines += strategy.name;
        lines += ' ';
        AppendQuoted(strategy.description, lines);
        lines += '\n';
    }
    AppendStatusLine(reply, "111 " + std::to_string(Strategies().size()) + " strategies available");
    AppendText(reply, lines);
    AppendOk(reply);
}

void DictSession::ShowInformation(std::string_view database, std::string& reply) {
    std::vector<size_t> selected;
    // The information is about a single database, so "*" and "!" are turned away before
    // SelectDatabases, which would accept them. This also ensures that selected holds exactly one
    // index below; with "*" and no databases, front() would be called on an empty vector.
    if (database == "*" || database == "!" || !SelectDatabases(database, selected)) {
        AppendInvalidDatabase(reply);
        return;
    }
    const std::string_view name = databases_->NameAt(selected.front());
    const Dictionary& dictionary = databases_->At(selected.front());
    std::string text = DatabaseInfo(dictionary, TextForm::kUtf8);
    // A known database without information still gets a 112 reply with a sentence in it, so that
    // 550 keeps meaning that the name is wrong.
    if (text.empty()) {
        text = "No information is given for " + std::string(name) + ".\n";
    }
    AppendStatusLine(reply, "112 database information follows");
    AppendText(reply, text);
    AppendOk(reply);
}

// The headwords are counted at each request, so the figures follow the set given by the latest
// Rebind.
void DictSession::ShowServer(std::string& reply) const {
    std::string text = identity_->software + " on " + identity_->hostName + "\n\n";
    for (size_t database = 0; database < databases_->Count(); ++database) {
        text += databases_->NameAt(database);
        text += ": " + std::to_string(ListedHeadwords(databases_->At(database))) + " headwords\n";
    }
    AppendStatusLine(reply, "114 server information follows");
    AppendText(reply, text);
    AppendOk(reply);
}

void DictSession::Option(const std::vector<std::string>& parts, std::string& reply) {
    // A wrong number of parameters is a syntax error, 501; a single one that is not known gets
    // 503, which tells the client that the line itself was well formed.
    if (parts.size() != 2) {
        AppendSyntaxError(reply);
    } else if (FoldCase(parts[1]) == "mime") {
        // Holds for every text body from the next request on, and nothing here sets it back.
        // Replies kept without the header are not reused afterwards, since the choice is part of
        // their key.
        header_ = TextHeader::kMime;
        AppendStatusLine(reply, "250 ok - using MIME headers");
    } else {
        AppendStatusLine(reply, "503 command parameter not implemented");
    }
}

}  // namespace websterd
