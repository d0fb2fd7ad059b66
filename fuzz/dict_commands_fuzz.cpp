// Arbitrary DICT command lines against a small dictionary whose entries hold every awkward
// thing: lines that open with a period, lines past the DICT limit, bytes outside ASCII and
// control characters. The input is cut at LF into lines. Every reply must read as DICT frames
// it: status lines and text bodies, each line at most 1,024 octets with its CR LF, no NUL and
// no bare CR or LF, a period that opens a line of text doubled, and one status line that is
// not a preliminary one (1yz) at the end. Every word the command grammar reads, quoted again,
// reads back the same.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/dict/command_line.h"
#include "server/dict/dict_session.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace {

const websterd::Databases& SharedDatabases() {
    static const std::unique_ptr<websterd::Databases> databases = [] {
        const lexidor::test_support::ScratchFolder directory;
        const std::vector<lexidor::test_support::TinyEntry> entries = {
            {"00-database-short", "00-database-short\n   Fuzz \"words\"\n"},
            {"00-database-info", "00-database-info\n.info\n"},
            {"apple", "apple\n.\n..\n.apple\n"},
            {"Apple", "Apple\n   {unclosed and }stray} braces {}\n"},
            {"caf\xC3\xA9", "caf\xC3\xA9 \xE2\x80\x94 na\xEFve\x80\x00\x01\r\n"},
            {"ice cream", std::string(1500, 'i') + "\n." + std::string(1030, 'c') + " x"},
            {"ice water", "ice water\n"},
            {"say \"hi\"", "say \"hi\"\n"},
        };
        const auto base = lexidor::test_support::WriteTinyDictionary(
            directory.Path(), "fuzz", entries, lexidor::test_support::DataFormat::kDictzip, 50);
        std::string error;
        auto loaded = websterd::Databases::Load({{"wn", base.string()}, {"gcide", base.string()}},
                                                error);
        if (!loaded) {
            abort();
        }
        return loaded;
    }();
    return *databases;
}

bool TextFollows(std::string_view code) {
    return code == "110" || code == "111" || code == "112" || code == "113" || code == "114" ||
           code == "151" || code == "152";
}

void CheckReply(std::string_view reply) {
    bool inText = false;
    std::string_view last;
    while (!reply.empty()) {
        const size_t end = reply.find("\r\n");
        if (end == std::string_view::npos || end + 2 > websterd::kMaxDictLineLength) {
            abort();
        }
        const std::string_view line = reply.substr(0, end);
        if (line.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
            abort();
        }
        reply.remove_prefix(end + 2);
        if (inText) {
            if (line == ".") {
                inText = false;
            } else if (line.starts_with('.') && !line.starts_with("..")) {
                abort();
            }
            continue;
        }
        if (line.size() < 3 || line[0] < '1' || line[0] > '5') {
            abort();
        }
        last = line.substr(0, 3);
        inText = TextFollows(last);
    }
    if (inText || last.empty() || last[0] == '1') {
        abort();
    }
}

void CheckQuotingReadsBack(std::string_view line) {
    const auto parts = websterd::SplitCommandLine(line);
    if (!parts || parts->empty()) {
        return;
    }
    std::string quoted;
    for (const std::string& part : *parts) {
        websterd::AppendQuoted(part, quoted);
        quoted += ' ';
    }
    if (websterd::SplitCommandLine(quoted) != parts) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const websterd::DictServerIdentity identity{"fuzzhost", "websterd", "1.2"};
    websterd::DictSession session(SharedDatabases(), identity, 1);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string greeting;
    session.AppendGreeting(greeting);
    CheckReply(greeting);
    size_t at = 0;
    while (at <= input.size()) {
        const size_t end = std::min(input.find('\n', at), input.size());
        const std::string_view line = input.substr(at, end - at);
        CheckQuotingReadsBack(line);
        std::string reply;
        const auto after = session.HandleLine(line, reply);
        CheckReply(reply);
        if (after == websterd::DictSession::After::kClose) {
            break;
        }
        at = end + 1;
    }
    return 0;
}
