// Reload on SIGHUP: the databases are loaded anew and taken by every connection between two
// requests, open connections and half-received requests included; a reload that fails keeps
// the databases loaded before and says why.

#include <signal.h>

#include <filesystem>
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

class ReloadTest : public ServiceTest {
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

    // Sends SIGHUP and waits for one more of the log line that tells how the reload went.
    void Reload(const std::string& logLine) {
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
    // pear's reply is now kept with the databases; the new ones must not give it again.
    ASSERT_TRUE(open.Send("DEFINE cherry\r\nDEFINE pear\r\n"));
    const std::string before = open.ReadReplies(2);
    ASSERT_EQ(before, RepliesNow({"DEFINE cherry", "DEFINE pear"}));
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

}  // namespace
}  // namespace websterd::test_support
