// Arbitrary index files over a fixed data file: loading must pass over what it cannot read,
// and whatever loads must answer every kind of request within the wire's rules.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/server_reply_check.h"
#include "server/webster/webster_session.h"
#include "tests/support/scratch_folder.h"

namespace {

// A directory holding the fixed data file and each run's index, removed at exit.
class ScratchDatabase {
  public:
    ScratchDatabase() {
        std::ofstream(BasePath() + ".dict", std::ios::binary)
            << "apple {fruit}\n\xC3\xA9\x80 text {a\nb} more {c}{d}\n"
            << std::string(600, 'x');
    }

    std::string BasePath() const { return (directory_.Path() / "fuzz").string(); }

  private:
    lexidor::test_support::ScratchFolder directory_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchDatabase scratch;
    const std::string base = scratch.BasePath();
    std::ofstream(base + ".index", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    const auto databases = websterd::Databases::Load({{"dictionary", base}}, error);
    if (!databases) {
        return 0;
    }
    const websterd::Dictionary& dictionary = *databases->Find("dictionary")->dictionaries.front();
    websterd::WebsterSession session(*databases);
    for (size_t word = 0; word < dictionary.WordCount() && word < 20; ++word) {
        const std::string headword(dictionary.Word(word));
        for (const char* request : {"DEFINE ", "COMPLETE ", "ENDINGS "}) {
            std::string reply;
            session.HandleLine(request + headword, reply);
            websterd::fuzzing::CheckReply(reply);
        }
    }
    for (const char* request : {"DEFINE *", "DEFINE a?", "DEFINE zzzz", "COMPLETE a"}) {
        std::string reply;
        session.HandleLine(request, reply);
        websterd::fuzzing::CheckReply(reply);
    }
    return 0;
}
