/*
 * Turns the server's reply lines into window operations, one line per call, and keeps between
 * calls what the next line is expected to be. A line read as a header is matched against a table
 * of keywords, and either is dealt with at once or opens a word list, a run of cross references or
 * a definition's text. Cross references give way to the definition's text when their count runs
 * out, and a null line, which marks the end of a reply, brings the state back to the header. The
 * handlers share one message buffer, so a text built in it must be handed to the host before the
 * next is built.
 */
#include "protocol/response_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "protocol/reply_fields.h"
#include "protocol/transcript.h"

namespace lexidor {
namespace {

enum class Header {
    kAmbiguous,
    kCompletion,
    kNoMatches,
    kMatches,
    kNoSpelling,
    kSpelling,
    kNoWild,
    kWild,
    kDefinition,
    kRecoverableError,
    kFatalError,
    kUnknown,
};

struct HeaderTest {
    std::string_view text;
    Header header;
};

// Tried in this order; the first whose whole text begins the line decides. A text ending in
// "\n" thus takes only a line that is exactly its keyword: "MATCHS 0\n" is tried before
// "MATCHS\n", and neither takes "MATCHS 3" or "MATCHS \n".
constexpr HeaderTest kHeaderTests[] = {
    {"AMBIGUOUS ", Header::kAmbiguous},    {"COMPLETION ", Header::kCompletion},
    {"MATCHS 0\n", Header::kNoMatches},    {"MATCHS\n", Header::kMatches},
    {"SPELLING 0\n", Header::kNoSpelling}, {"SPELLING\n", Header::kSpelling},
    {"WILD 0\n", Header::kNoWild},         {"WILD\n", Header::kWild},
    {"DEFINITION ", Header::kDefinition},  {"ERROR RECOVERABLE", Header::kRecoverableError},
    {"ERROR FATAL", Header::kFatalError},
};

// The rest points into the caller's line, so it is good no longer than that line is.
struct Classified {
    Header header;
    const char* rest;  // the line after the test text
};

// The comparison stops at the line's NUL, so a line shorter than a keyword is not read past its
// end. "DEFINITION 2\n" gives kDefinition with "2\n" as the rest; a line that no test takes comes
// back whole.
Classified ClassifyHeader(const char* line) {
    for (const HeaderTest& test : kHeaderTests) {
        if (std::strncmp(line, test.text.data(), test.text.size()) == 0) {
            return {test.header, line + test.text.size()};
        }
    }
    return {Header::kUnknown, line};
}

// A bound as the transcript line that reports it gives it: a figure and its unit.
struct BoundText {
    unsigned figure;
    const char* unit;
};

BoundText TextOf(ReplyBound bound) {
    switch (bound) {
        case ReplyBound::kBytes:
            return {ReplyBounds::kMaxBytes / (1024 * 1024), "MB"};
        case ReplyBound::kLines:
            return {ReplyBounds::kMaxLines, "lines"};
        case ReplyBound::kWords:
            return {ReplyBounds::kMaxWords, "words"};
    }
    return {0, "?"};
}

// Clamps before narrowing: 70000 becomes 32767, where a bare cast would wrap it to 4464.
int16_t ToCount(int value) {
    return static_cast<int16_t>(std::clamp<int>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

// The three references are kept, so their objects must outlive the interpreter.
ResponseInterpreter::ResponseInterpreter(Host& host, ServerLink& link,
                                         const RequestRecord& requests)
    : host_(host), link_(link), requests_(requests) {}

void ResponseInterpreter::HandleServerLine(const char* line) {
    switch (responseState_) {
        case RS_HEADER:
            HandleHeader(line);
            return;
        case RS_WORDLIST:
            HandleWordLine(line);
            return;
        case RS_CROSSREF:
            HandleCrossReference(line);
            return;
        case RS_DEFINITION:
            HandleDefinitionText(line);
            return;
    }
    HandleUnknownState();
}

// Tells whether the next line would go to the word list. The answer can change with every line
// handled, so ask before handing the line over.
bool ResponseInterpreter::ExpectsCandidateWord() const {
    return responseState_ == RS_WORDLIST || responseState_ == RS_CROSSREF;
}

void ResponseInterpreter::ReplyTooLong(ReplyBound bound) {
    const BoundText text = TextOf(bound);
    PrintOutput(host_, "Webster server reply too long (over %u %s); the rest of it was dropped.\n",
                text.figure, text.unit);
    // Without this the next line handled would be taken as a continuation of the dropped reply.
    EnterState(RS_HEADER);
    link_.CloseServer();
}

void ResponseInterpreter::EnterState(ResponseState next) {
    responseState_ = next;
}

void ResponseInterpreter::Beep(int times) {
    for (int i = 0; i < times; ++i) {
        host_.AlertBeep();
    }
}

void ResponseInterpreter::HandleHeader(const char* line) {
    if (line == nullptr) {
        host_.ResetWordList();  // a reply that ends while a header is expected leaves no list
        return;
    }
    const Classified classified = ClassifyHeader(line);
    switch (classified.header) {
        case Header::kAmbiguous: {
            // ReadNumber leaves its output alone when there are no digits, so a header without a
            // number reports 0.
            int others = 0;
            ReadNumber(classified.rest, others);
            std::snprintf(messageBuffer_, sizeof messageBuffer_,
                          "Ambiguous! Matches %d other words.", others);
            host_.SetStatusText(messageBuffer_);
            Beep(1);
            return;
        }
        case Header::kCompletion:
            // A completion with no word leaves the word box as it was, but the status is still
            // cleared.
            if (ReadRestOfLine(classified.rest, messageBuffer_, sizeof messageBuffer_)) {
                host_.SetWordBoxText(messageBuffer_);
            }
            host_.SetStatusText("");
            return;
        case Header::kNoMatches:
            Beep(1);
            host_.SetStatusText("No matching words!");
            return;
        case Header::kMatches:
        case Header::kWild:
            OpenCandidateList("Choose a word:");
            return;
        case Header::kNoSpelling:
            host_.SetStatusText("No such word!");
            Beep(1);
            return;
        case Header::kSpelling:
            OpenCandidateList("Word not in dictionary. Do you mean:");
            return;
        case Header::kNoWild:
            host_.SetStatusText("No Match!");
            Beep(1);
            return;
        case Header::kDefinition:
            OnDefinitionHeader(classified.rest);
            return;
        case Header::kRecoverableError:
            host_.SetStatusText("Error:");
            PrintOutput(host_, "%s", line);
            Beep(2);
            return;
        case Header::kFatalError:
            Beep(4);
            // The line is passed as an argument, not as the format, so a percent sign from the
            // server prints as itself.
            PrintOutput(host_, "%s", line);
            link_.CloseServer();
            return;
        case Header::kUnknown:
            // Cut to the buffer: a long line loses its end, and with it its line feed.
            std::snprintf(messageBuffer_, sizeof messageBuffer_, "unknown server message: %s",
                          line);
            host_.SetStatusText(messageBuffer_);
            Beep(2);
            return;
    }
}

void ResponseInterpreter::OpenCandidateList(const char* statusText) {
    host_.SetStatusText(statusText);
    // Lets the next run of definitions show its cross-reference heading again.
    crossRefsShown_ = 0;
    EnterState(RS_WORDLIST);
}

// The count says how many lines after the header are cross references: with "DEFINITION 2\n" two
// lines go to the word list and the third is definition text. A count of 0, or none at all, goes
// straight to the text.
void ResponseInterpreter::OnDefinitionHeader(const char* countText) {
    int count = 0;
    ReadNumber(countText, count);
    crossRefCount_ = ToCount(count);
    if (crossRefCount_ == 0) {
        if (requests_.requestSent() != 0) {
            host_.SetStatusText("");
        }
        EnterState(RS_DEFINITION);
        return;
    }
    // Without a request of our own, the heading is shown once for a run of definitions.
    if (requests_.requestSent() != 0 || crossRefsShown_ == 0) {
        host_.SetStatusText("Cross References:");
    }
    crossRefsShown_ = 1;
    EnterState(RS_CROSSREF);
}

void ResponseInterpreter::AddWordFrom(const char* line) {
    if (ReadWordLine(line, messageBuffer_, sizeof messageBuffer_)) {
        host_.AddCandidateWord(messageBuffer_);
    }
}

void ResponseInterpreter::HandleWordLine(const char* line) {
    if (line == nullptr) {
        EnterState(RS_HEADER);
        return;
    }
    AddWordFrom(line);
}

void ResponseInterpreter::HandleCrossReference(const char* line) {
    if (line == nullptr) {
        EnterState(RS_HEADER);  // crossRefCount_ keeps what is left until the next DEFINITION
        return;
    }
    // A line without a number or a word adds nothing to the list but is still counted, since the
    // count is of lines, not of words added.
    AddWordFrom(line);
    // 16-bit arithmetic: a negative count runs down and wraps like the counter it stands for.
    crossRefCount_ = static_cast<int16_t>(crossRefCount_ - 1);
    // Tested after the decrement: a count of 2 becomes 1, then 0, and the line that brings it to 0
    // is still a cross reference. From -1 it would take 65535 lines to get here.
    if (crossRefCount_ == 0) {
        EnterState(RS_DEFINITION);
    }
}

void ResponseInterpreter::HandleDefinitionText(const char* line) {
    if (line == nullptr) {
        EnterState(RS_HEADER);
        return;
    }
    PrintOutput(host_, "%s", line);
}

// The line that met the unknown state is dropped; going back to the header lets the next one be
// handled normally.
void ResponseInterpreter::HandleUnknownState() {
    Beep(1);
    host_.SetStatusText("error -- Lexidor programmer goofed");
    EnterState(RS_HEADER);
}

}  // namespace lexidor
