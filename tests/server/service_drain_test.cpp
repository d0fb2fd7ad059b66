// The drain on a stop signal, over real sockets: the listener closes at once, a request in
// progress is answered whole, a connection is closed once it has none, and what is left is cut
// by a second stop signal or the drain's time-out. And a stop is never held behind reloads.

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/service_server.h"
#include "tests/support/tiny_dictionary.h"

namespace websterd::test_support {
namespace {

using lexidor::test_support::DataFormat;
using lexidor::test_support::TinyEntry;
using lexidor::test_support::WriteTinyDictionary;

// A reply of some 22 KB; the replies to a pipeline of them pass what the socket buffers of a
// client that does not read can hold, even once the kernel has grown them to their largest.
std::string LongEntry() {
    std::string text = "saga\n";
    for (int line = 0; line < 500; ++line) {
        text += "   line " + std::to_string(line) + " of a long tale, told at length.\n";
    }
    return text;
}

constexpr int kLongReplies = 200;
constexpr int kSmallReceiveBuffer = 4096;

class DrainTest : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        sagaBase_ = WriteTinyDictionary(directory_.Path(), "saga", {{"saga", LongEntry()}},
                                        DataFormat::kPlain)
                        .string();
    }

    void StartDraining(const std::vector<std::string>& options = {}) {
        std::vector<std::string> all = {"--index", "saga=" + sagaBase_};
        all.insert(all.end(), options.begin(), options.end());
        StartServer(all);
    }

    // The requests of a slow reader, and the replies they must bring.
    static std::string Pipeline() {
        std::string requests;
        for (int i = 0; i < kLongReplies; ++i) {
            requests += "INDEX saga\r\nDEFINE saga\r\n";
        }
        return requests;
    }
    std::string PipelineReplies() const {
        std::string error;
        const std::unique_ptr<Databases> both =
            Databases::Load({{"dictionary", dictionaryBase_}, {"saga", sagaBase_}}, error);
        EXPECT_TRUE(both) << error;
        ReferenceSession session(*both);
        std::string replies;
        for (int i = 0; i < kLongReplies; ++i) {
            replies += session.Reply("INDEX saga");
            replies += session.Reply("DEFINE saga");
        }
        return replies;
    }

    // A client that has sent its requests and reads nothing yet, once the server has begun to
    // answer it: its replies are in progress.
    std::unique_ptr<TestClient> SlowReaderMidReply() {
        auto client = std::make_unique<TestClient>(port_, kSmallReceiveBuffer);
        EXPECT_TRUE(client->Send(Pipeline()));
        pollfd readable{client->Socket(), POLLIN, 0};
        EXPECT_EQ(::poll(&readable, 1, static_cast<int>(kWaitLimit.count())), 1);
        return client;
    }

    // Whether a new connection is refused, tried until it is or the tries run out: the loops
    // close their listeners as they see the drain.
    bool NewConnectionsRefused() const {
        for (int tries = 0; tries < 1000; ++tries) {
            TestClient probe(port_);
            if (!probe.Connected()) {
                return true;
            }
            std::string bytes;
            probe.ShutdownWrite();
            if (probe.ReadUntilClosed(bytes) && bytes.empty()) {
                continue;  // taken in from the backlog as the drain began, and closed in order
            }
        }
        return false;
    }

    std::string sagaBase_;
};

TEST_F(DrainTest, RequestsInProgressAreAnsweredWholeAndNewConnectionsRefused) {
    StartDraining();
    const std::unique_ptr<TestClient> slow = SlowReaderMidReply();
    TestClient idle(port_);
    ASSERT_TRUE(idle.Send("DEFINE pear\r\n"));
    ASSERT_EQ(idle.ReadReplies(1), ExpectedReplies({"DEFINE pear"}));

    server_->Signal(SIGTERM);
    ASSERT_TRUE(server_->WaitForStderr("stopping on SIGTERM: draining the connections"));
    EXPECT_TRUE(NewConnectionsRefused());
    std::string rest;
    EXPECT_TRUE(idle.ReadUntilClosed(rest));  // nothing in progress: closed at once
    EXPECT_EQ(rest, "");
    idle.Close();

    std::string replies;
    EXPECT_TRUE(slow->ReadUntilClosed(replies));
    EXPECT_EQ(replies, PipelineReplies());
    slow->Close();
    EXPECT_EQ(server_->WaitForExit(), 0);
    const std::string log = server_->Stderr();
    EXPECT_NE(log.find("(server stopping): " + std::to_string(2 * kLongReplies) + " requests"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("stopped: 2 connections drained, 0 cut"), std::string::npos) << log;
}

// A client that sends requests without end is answered what it had sent, and closed: it cannot
// hold the drain, which would end only at its time-out, long after the wait here.
TEST_F(DrainTest, ClientThatNeverStopsSendingDoesNotHoldTheDrain) {
    StartDraining({"--drain-timeout=600"});
    TestClient flood(port_);
    std::atomic<bool> closed{false};
    std::thread sender([&] {
        const std::string requests = [] {
            std::string many;
            for (int i = 0; i < 100; ++i) {
                many += "DEFINE pear\r\n";
            }
            return many;
        }();
        // Bounded in count; the server's close ends it sooner.
        for (int batch = 0; batch < 100'000 && !closed.load(); ++batch) {
            if (!flood.Send(requests)) {
                return;
            }
        }
    });
    std::string replies = flood.ReadReplies(1);
    EXPECT_GE(CountMarks(replies), 1u);  // it is being served
    server_->Signal(SIGTERM);
    std::string rest;
    const bool closedInOrder = flood.ReadUntilClosed(rest);
    replies += rest;
    closed.store(true);
    flood.ShutdownWrite();
    sender.join();
    EXPECT_TRUE(closedInOrder);
    EXPECT_EQ(server_->WaitForExit(), 0);
    // Whole replies only, each the one asked for.
    const std::string one = ExpectedReplies({"DEFINE pear"});
    std::string whole;
    while (whole.size() < replies.size()) {
        whole += one;
    }
    EXPECT_EQ(replies, whole);
    const std::string log = server_->Stderr();
    EXPECT_NE(log.find("stopped: 1 connections drained, 0 cut"), std::string::npos) << log;
}

// A reader that never reads holds the drain until something ends it.
TEST_F(DrainTest, WhatIsLeftIsCutBySecondSignalOrTimeOut) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int secondSignal;  // 0: none, the time-out ends the drain
        const char* said;
    };
    const Case cases[] = {
        {"second SIGINT", {}, SIGINT, "SIGINT while draining: stopping at once"},
        {"second SIGTERM", {}, SIGTERM, "SIGTERM while draining: stopping at once"},
        {"time-out",
         {"--drain-timeout=0.2"},
         0,
         "the drain time-out has passed: the connections left are cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDraining(c.options);
        const std::unique_ptr<TestClient> stuck = SlowReaderMidReply();
        server_->Signal(SIGTERM);
        ASSERT_TRUE(server_->WaitForStderr("stopping on SIGTERM: draining the connections"));
        if (c.secondSignal != 0) {
            server_->Signal(c.secondSignal);
        }
        EXPECT_EQ(server_->WaitForExit(), 0);
        const std::string log = server_->Stderr();
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_NE(log.find("closed (cut by the stop)"), std::string::npos) << log;
        EXPECT_NE(log.find("stopped: 0 connections drained, 1 cut"), std::string::npos) << log;
    }
}

size_t CountOf(const std::string& log, const std::string& text) {
    size_t found = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++found;
    }
    return found;
}

// A dictionary large enough that loading it takes longer than the pause between two SIGHUPs.
std::string WriteLargeDictionary(const std::filesystem::path& directory) {
    std::vector<TinyEntry> entries;
    constexpr int kWords = 200'000;
    entries.reserve(kWords);
    for (int i = 0; i < kWords; ++i) {
        const std::string word = "word" + std::to_string(1'000'000 + i);
        entries.push_back({word, word + "\n   entry " + std::to_string(i) + "\n"});
    }
    return WriteTinyDictionary(directory, "large", entries, DataFormat::kPlain).string();
}

// SIGTERM amid a SIGHUP every 20 ms: the stop is taken at once, and of the reloads asked for
// after it, none is made beyond the one running when it came.
TEST_F(ServiceTest, StopIsNotHeldBehindAStreamOfReloads) {
    StartServer({"--index", "large=" + WriteLargeDictionary(directory_.Path())});
    const std::string reloaded = "reloaded the databases on SIGHUP";
    size_t logAtStop = std::string::npos;  // how much had been logged when SIGTERM was sent
    std::thread sender([&] {
        // Bounded in count; the process cannot be reaped, and its number taken by another,
        // before this thread has been joined.
        constexpr int kMostSignals = 1500;
        for (int sent = 0; sent < kMostSignals; ++sent) {
            const std::string log = server_->Stderr();
            if (log.find("stopped: ") != std::string::npos) {
                return;
            }
            if (logAtStop == std::string::npos && CountOf(log, reloaded) >= 2) {
                logAtStop = log.size();
                server_->Signal(SIGTERM);
            }
            server_->Signal(SIGHUP);
            std::this_thread::sleep_for(milliseconds(20));  // the pace of the stream, not a wait
        }
    });
    sender.join();
    EXPECT_EQ(server_->WaitForExit(), 0);
    const std::string log = server_->Stderr();
    ASSERT_NE(logAtStop, std::string::npos) << log;
    EXPECT_LE(CountOf(log.substr(logAtStop), reloaded), 1u) << log;
}

}  // namespace
}  // namespace websterd::test_support
