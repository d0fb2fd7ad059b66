// Arbitrary request lines against a small dictionary whose entries hold every awkward thing:
// cross references, bytes outside ASCII, long lines. The input is cut at LF into lines.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/server_reply_check.h"
#include "server/webster/webster_session.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tiny_dictionary.h"

namespace {

const websterd::Databases& SharedDatabases() {
    // The first call builds the dictionary and later inputs reuse it. The scratch folder object is
    // destroyed when the lambda returns, so the loaded databases outlive it.
    static const std::unique_ptr<websterd::Databases> databases = [] {
        const lexidor::test_support::ScratchFolder directory;
        const std::vector<lexidor::test_support::TinyEntry> entries = {
            {"apple", "apple\n   A {fruit}; see {Pyrus\n   malus} and {apple}.\n"},
            {"Apple", "Apple\n   {unclosed and }stray} braces {}\n"},
            {"caf\xC3\xA9", "caf\xC3\xA9 \xE2\x80\x94 na\xEFve\x80\x00\x01\n"},
            {"ice cream", std::string(700, 'i') + "\n" + std::string(300, 'c') + " x\n"},
            {"ice water", "ice water\n"},
            {"00-database-info", "info\n"},
        };
        const auto base = lexidor::test_support::WriteTinyDictionary(
            directory.Path(), "fuzz", entries, lexidor::test_support::DataFormat::kDictzip, 50);
        std::string error;
        // Both names load the same base path, so a request meets the same entries under either.
        auto loaded = websterd::Databases::Load(
            {{"dictionary", base.string()}, {"thesaurus", base.string()}}, error);
        if (!loaded) {
            abort();
        }
        return loaded;
    }();
    return *databases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The session is new for each input, so one input's requests cannot affect the next through
    // it.
    websterd::WebsterSession session(SharedDatabases());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    // The bound includes the size so that an empty last line is sent too: "a\n" gives "a" at 0,
    // then an empty line at 2, and ends with at = 3.
    while (at <= input.size()) {
        // Without another LF, find returns npos and min picks the input's end.
        const size_t end = std::min(input.find('\n', at), input.size());
        std::string reply;
        const auto after = session.HandleLine(input.substr(at, end - at), reply);
        websterd::fuzzing::CheckReply(reply);
        // The closing line's reply has been checked by now; later lines are not sent.
        if (after == websterd::WebsterSession::After::kClose) {
            break;
        }
        at = end + 1;
    }
    return 0;
}
