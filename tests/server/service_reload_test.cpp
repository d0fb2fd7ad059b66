// Reload on SIGHUP: the databases are loaded anew and taken by every connection between two
// requests, open connections and half-received requests included; a reload that fails keeps
// the databases loaded before and says why. Over a large database: what a reload costs the
// other clients and the machine (no set held by an idle connection, no request held up by a
// build), and the work after loading ended with its set.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/server/service_server.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

const std::vector<TinyEntry> kMedical = {
    {"aspirin", "aspirin\n   A drug against pain.\n"},
};
const std::vector<TinyEntry> kMedicalUpdated = {
    {"aspirin", "aspirin\n   A drug against pain and fever.\n"},
    {"cherry", "cherry\n   Not a drug; a fruit.\n"},
};
const std::vector<TinyEntry> kDictionaryUpdated = {
    {"cherry", "cherry\n   A small red fruit with a stone.\n"},
    {"pear", "pear\n   The fruit of the pear tree, now juicier.\n"},
};

// A server that is sent SIGHUP.
class ReloadingTest : public ServiceTest {
  protected:
    // Sends SIGHUP and waits for one more of the log line that tells how the reload went.
    void Reload(const std::string& logLine = "websterd: reloaded the databases on SIGHUP\n") {
        const size_t before = Count(server_->Stderr(), logLine);
        server_->Signal(SIGHUP);
        for (int tries = 0; tries < 1000 && Count(server_->Stderr(), logLine) == before; ++tries) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_EQ(Count(server_->Stderr(), logLine), before + 1) << server_->Stderr();
    }

    static size_t Count(const std::string& log, const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    }
};

class ReloadTest : public ReloadingTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        medicalBase_ =
            WriteTinyDictionary(directory_.Path(), "medical", kMedical, DataFormat::kPlain)
                .string();
        StartServer({"--index", "medical=" + medicalBase_});
    }

    // Replaces a database's files the way a package update does: written beside them, then
    // renamed over them, so that a set still open keeps reading the files it opened.
    void Replace(const std::string& base, const std::vector<TinyEntry>& entries,
                 DataFormat format) {
        const std::filesystem::path fresh =
            WriteTinyDictionary(directory_.Path(), "fresh", entries, format);
        const char* dataSuffix = format == DataFormat::kDictzip ? ".dict.dz" : ".dict";
        for (const std::string suffix : {".index", dataSuffix}) {
            std::filesystem::rename(fresh.string() + suffix, base + suffix);
        }
    }

    // What a fresh session over the files as they are now answers.
    std::string RepliesNow(const std::vector<std::string>& requests) const {
        std::string error;
        const std::unique_ptr<Databases> now =
            Databases::Load({{"dictionary", dictionaryBase_}, {"medical", medicalBase_}}, error);
        EXPECT_TRUE(now) << error;
        ReferenceSession session(*now);
        std::string replies;
        for (const std::string& request : requests) {
            replies += session.Reply(request);
        }
        return replies;
    }

    std::string medicalBase_;
};

TEST_F(ReloadTest, OpenConnectionsAndNewOnesAnswerFromTheReloadedDatabases) {
    TestClient open(port_);
    // pear's reply, asked twice, is now kept with the databases; the new ones must not give it
    // again.
    ASSERT_TRUE(open.Send("DEFINE cherry\r\nDEFINE pear\r\nDEFINE pear\r\n"));
    const std::string before = open.ReadReplies(3);
    ASSERT_EQ(before, RepliesNow({"DEFINE cherry", "DEFINE pear", "DEFINE pear"}));
    ASSERT_TRUE(before.starts_with("SPELLING")) << before;
    // Half a request is in when the reload lands; the rest comes after it.
    ASSERT_TRUE(open.Send("DEFINE che"));

    Replace(dictionaryBase_, kDictionaryUpdated, DataFormat::kDictzip);
    Reload("websterd: reloaded the databases on SIGHUP\n");

    ASSERT_TRUE(open.Send("rry\r\nDEFINE pear\r\n"));
    const std::string after = open.ReadReplies(2);
    EXPECT_EQ(after, RepliesNow({"DEFINE cherry", "DEFINE pear"}));
    EXPECT_TRUE(after.starts_with("DEFINITION")) << after;
    EXPECT_NE(after.find("now juicier"), std::string::npos) << after;

    TestClient fresh(port_);
    ASSERT_TRUE(fresh.Send("DEFINE cherry\r\n"));
    EXPECT_EQ(fresh.ReadReplies(1), RepliesNow({"DEFINE cherry"}));
    EXPECT_EQ(server_->Stderr().find("closed ("), std::string::npos) << server_->Stderr();
}

// A connection keeps the index it chose; it does not fall back to "dictionary".
TEST_F(ReloadTest, ChosenIndexStaysChosen) {
    TestClient client(port_);
    ASSERT_TRUE(client.Send("INDEX medical\r\nDEFINE aspirin\r\n"));
    ASSERT_EQ(client.ReadReplies(2), RepliesNow({"INDEX medical", "DEFINE aspirin"}));

    Replace(medicalBase_, kMedicalUpdated, DataFormat::kPlain);
    Replace(dictionaryBase_, kDictionaryUpdated, DataFormat::kDictzip);
    Reload("websterd: reloaded the databases on SIGHUP\n");

    ASSERT_TRUE(client.Send("DEFINE cherry\r\n"));
    const std::string reply = client.ReadReplies(1);
    const std::string selected = RepliesNow({"INDEX medical"});
    EXPECT_EQ(reply, RepliesNow({"INDEX medical", "DEFINE cherry"}).substr(selected.size()));
    EXPECT_NE(reply.find("Not a drug"), std::string::npos) << reply;
}

// Replies keep coming, whole and in order, while the databases are swapped under them again
// and again; the sets replaced are let go only once no connection answers from them.
TEST_F(ReloadTest, RequestsInFlightAcrossReloadsAreAllAnswered) {
    constexpr int kRequests = 400;
    std::string requests;
    std::vector<std::string> lines;
    for (int i = 0; i < kRequests; ++i) {
        lines.push_back(i % 2 == 0 ? "DEFINE apple" : "ENDINGS ap");
        requests += lines.back() + "\r\n";
    }
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<TestClient>(port_));
        ASSERT_TRUE(clients.back()->Send(requests));
    }
    for (int reload = 0; reload < 3; ++reload) {
        Reload("websterd: reloaded the databases on SIGHUP\n");
    }
    for (const std::unique_ptr<TestClient>& client : clients) {
        EXPECT_EQ(client->ReadReplies(kRequests), RepliesNow(lines));
    }
}

TEST_F(ReloadTest, FailedReloadKeepsServingTheDatabasesLoadedBefore) {
    TestClient open(port_);
    ASSERT_TRUE(open.Send("DEFINE pear\r\n"));
    const std::string pear = open.ReadReplies(1);
    ASSERT_EQ(pear, ExpectedReplies({"DEFINE pear"}));

    // The first database would load anew; the second is gone, so nothing is replaced.
    Replace(dictionaryBase_, kDictionaryUpdated, DataFormat::kDictzip);
    std::filesystem::rename(medicalBase_ + ".index", medicalBase_ + ".gone");
    Reload("websterd: reload on SIGHUP failed, still serving the databases loaded before: ");
    EXPECT_NE(server_->Stderr().find(medicalBase_ + ".index"), std::string::npos)
        << server_->Stderr();

    TestClient fresh(port_);
    for (TestClient* client : {&open, &fresh}) {
        ASSERT_TRUE(client->Send("DEFINE pear\r\n"));
        EXPECT_EQ(client->ReadReplies(1), pear);
    }

    // Once the files are whole again, the next reload takes them.
    std::filesystem::rename(medicalBase_ + ".gone", medicalBase_ + ".index");
    Reload("websterd: reloaded the databases on SIGHUP\n");
    ASSERT_TRUE(open.Send("DEFINE pear\r\n"));
    EXPECT_EQ(open.ReadReplies(1), RepliesNow({"DEFINE pear"}));
}

// A database large enough for what a reload builds and holds to show: some 300,000 headwords
// of letters that share little, their text in small dictzip chunks, so that inflating it takes
// a while too.
class LargeReloadTest : public ReloadingTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        std::vector<TinyEntry> entries = {{"pear", "pear\n   A fruit.\n"}};
        uint64_t state = 2628;
        for (int i = 0; i < 300'000; ++i) {
            std::string word;
            for (int letters = 6 + i % 7; letters > 0; --letters) {
                state = state * 6364136223846793005u + 1442695040888963407u;
                word += static_cast<char>('a' + (state >> 33) % 26);
            }
            entries.push_back({word, word + "\n   One of many words, written for the test.\n"});
        }
        dictionaryBase_ =
            WriteTinyDictionary(directory_.Path(), "large", entries, DataFormat::kDictzip, 1024)
                .string();
        std::string error;
        databases_ = Databases::Load({{"dictionary", dictionaryBase_}}, error);
        ASSERT_TRUE(databases_) << error;
    }

    // How long the spelling trie of a set takes to build after it is loaded, here.
    milliseconds TrieBuildTime() const {
        std::string error;
        const auto loaded = Databases::Load({{"dictionary", dictionaryBase_}}, error);
        EXPECT_TRUE(loaded) << error;
        const auto start = std::chrono::steady_clock::now();
        loaded->At(0).Trie();
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    }

    size_t ResidentBytes() const { return ResidentBytesOf(server_->Pid()); }

    static size_t ResidentBytesOf(int pid) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("VmRSS:")) {
                return std::stoul(line.substr(6)) * 1024;
            }
        }
        ADD_FAILURE() << "no VmRSS";
        return 0;
    }

    // The time from sending request to its whole reply.
    static milliseconds Answered(TestClient& client, const std::string& request) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.Send(request + "\r\n"));
        EXPECT_FALSE(client.ReadReplies(1).empty()) << request;
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    }
};

// Each reload leaves a connection idle, as a client between two lookups does; it holds none of
// the sets it answered from, so they are freed as the next comes in. The connections are
// spread over several loops, each of which waits with nothing to do after its one request, and
// a reload wakes them so that none keeps the set of its last request.
TEST_F(LargeReloadTest, IdleConnectionsHoldNoSetOfDatabases) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "AddressSanitizer holds freed memory back, so the memory held shows no set freed";
#endif
    StartServer({"--threads", "4"});
    Reload();  // the set measured is one built whole, as every later one
    TestClient first(port_);
    Answered(first, "DEFINE pear");
    const size_t start = ResidentBytes();
    // What one set takes: this server beside one over the tiny dictionary.
    WebsterdProcess tiny({"--port", "0", "--threads", "2", "--index",
                          "dictionary=" + (directory_.Path() / "tiny").string()});
    tiny.WaitUntilListening();
    const size_t set = start - ResidentBytesOf(tiny.Pid());
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int reload = 0; reload < 15; ++reload) {
        idle.push_back(std::make_unique<TestClient>(port_));
        Answered(*idle.back(), "DEFINE pear");
        Reload();
    }
    const size_t end = ResidentBytes();
    EXPECT_LE(end, start + 2 * set) << "resident " << start / 1024 << " KB at the start, "
                                    << end / 1024 << " KB after, a set " << set / 1024 << " KB";
}

// The first misspelled word after a reload on a one-loop server costs what any other does: the
// spelling trie was built before the set was swapped in, so a COMPLETE beside it is not held
// up by its build.
TEST_F(LargeReloadTest, TheFirstRequestsAfterAReloadWaitForNoBuild) {
    const milliseconds build = TrieBuildTime();
    StartServer({"--threads", "1", "--reply-cache", "0"});
    Reload();
    TestClient costly(port_);
    TestClient complete(port_);
    ASSERT_TRUE(costly.Send("DEFINE zqxjkvbw\r\n"));
    const milliseconds waited = Answered(complete, "COMPLETE pea");
    EXPECT_TRUE(costly.ReadReplies(1).starts_with("SPELLING"));
    // Held up by the build, it would wait about as long as the build takes (here, measured
    // just now, so a loaded machine stretches both alike); a misspelled word searched in a
    // built trie takes a fraction of a millisecond.
    EXPECT_LE(waited, std::max(milliseconds(10), build / 3))
        << "the trie takes " << build.count() << " ms to build";
}

// The text is still being inflated into memory when the stop comes, or when a reload drops
// the set it was for: the work ends with the set, and the server with its usual status.
TEST_F(LargeReloadTest, TheWorkAfterLoadingEndsWithItsSet) {
    // A reload at once drops the first set; then a stop at once.
    for (const bool reload : {true, false}) {
        StartServer();
        if (reload) {
            Reload();
            TestClient client(port_);
            ASSERT_TRUE(client.Send("DEFINE pear\r\n"));
            EXPECT_EQ(client.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));
        }
        server_->Signal(SIGTERM);
        EXPECT_EQ(server_->WaitForExit(), 0) << server_->Stderr();
        EXPECT_NE(server_->Stderr().find("stopping on SIGTERM"), std::string::npos)
            << server_->Stderr();
    }
}

}  // namespace
}  // namespace websterd::test_support
