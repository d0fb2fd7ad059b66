// ServiceTest: the tiny dictionary, the server process and the reference replies.

#include "tests/server/service_server.h"

#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {

// Writes a small dictionary to disk and loads the same files into this process, so that replies
// worked out here can be compared with those a websterd sends. SetUp has to come first:
// StartServer hands dictionaryBase_ to the server, and ExpectedReplies dereferences databases_.
// Both sides register the files under the name "dictionary".
void ServiceTest::SetUp() {
    using lexidor::test_support::TinyEntry;
    const std::vector<TinyEntry> entries = {
        {"apple", "apple\n   The fruit of the {apple tree}; see also {pear}.\n"},
        {"apple tree", "apple tree\n   A tree of the genus Malus.\n"},
        {"apply", "apply\n   To put to use.\n"},
        {"banana", "banana\n   A long yellow fruit.\n"},
        {"pear", "pear\n   The fruit of a tree of the genus Pyrus.\n"},
    };
    dictionaryBase_ =
        lexidor::test_support::WriteTinyDictionary(directory_.Path(), "tiny", entries,
                                                   lexidor::test_support::DataFormat::kDictzip)
            .string();
    std::string error;
    databases_ = Databases::Load({{"dictionary", dictionaryBase_}}, error);
    ASSERT_TRUE(databases_) << error;
}

// Port 0 lets the kernel pick a free port, which WaitUntilListening then reports; 0 from it means
// the server never came up, and its stderr is shown. The caller's options follow the defaults.
void ServiceTest::StartServer(const std::vector<std::string>& options,
                              StderrReading stderrReading) {
    std::vector<std::string> arguments = {"--port", "0",       "--threads",
                                          "2",      "--index", "dictionary=" + dictionaryBase_};
    arguments.insert(arguments.end(), options.begin(), options.end());
    Launch launch;
    launch.stderrReading = stderrReading;
    server_ = std::make_unique<WebsterdProcess>(arguments, launch);
    port_ = server_->WaitUntilListening();
    ASSERT_NE(port_, 0) << server_->Stderr();
}

// One session answers all the requests in order, so an INDEX request affects the ones after it.
std::string ServiceTest::ExpectedReplies(const std::vector<std::string>& requests) const {
    ReferenceSession session(*databases_);
    std::string replies;
    for (const std::string& request : requests) {
        replies += session.Reply(request);
    }
    return replies;
}

}  // namespace websterd::test_support
