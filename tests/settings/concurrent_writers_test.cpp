// Several processes sharing one settings file: no write may be lost, and no reader may see a
// part of a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "tests/support/scratch_folder.h"

namespace lexidor {
namespace {

using test_support::ScratchFolder;
using test_support::WriteFile;

constexpr int kWriters = 4;
constexpr int kWritesEach = 40;

// Starts one child process per body, lets them all go at once, and returns how many of them
// reported success.
int RunTogether(const std::vector<std::function<bool()>>& bodies) {
    int gate[2];
    if (pipe(gate) != 0) {
        return 0;
    }
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        const pid_t child = fork();
        if (child == 0) {
            close(gate[1]);
            char ignored;
            (void)!read(gate[0], &ignored, 1);  // returns at end of file, when the gate opens
            _exit(body() ? 0 : 1);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    int succeeded = 0;
    for (const pid_t child : children) {
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            ++succeeded;
        }
    }
    return succeeded;
}

// Writers of different settings at the same moment: each change is made to the file as it is
// then, so none of them takes back what another wrote. Two of the writers add servers, so that a
// change lost to any writer shows in the count.
TEST(ConcurrentWriters, DifferentKeysAreAllKept) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    const auto addServers = [&path](const char* stem) {
        return [&path, stem] {
            for (int i = 0; i < kWritesEach; ++i) {
                const std::string address = stem + std::to_string(i);
                if (!AddServerEntry(path.c_str(), address.c_str(), "2628")) {
                    return false;
                }
            }
            return true;
        };
    };
    const std::vector<std::function<bool()>> writers = {
        addServers("a"),
        addServers("b"),
        [&path] {
            for (int i = 0; i < kWritesEach; ++i) {
                if (!WriteWindowPosition(path.c_str(), {i, -i})) {
                    return false;
                }
            }
            return true;
        },
        [&path] {
            for (int i = 0; i < kWritesEach; ++i) {
                if (!WriteWordHistory(path.c_str(), {"word" + std::to_string(i), "kept"})) {
                    return false;
                }
            }
            return true;
        },
    };
    ASSERT_EQ(RunTogether(writers), static_cast<int>(writers.size()));
    const ServerEntries servers = ReadServerEntries(path.c_str());
    ASSERT_EQ(servers.count, 2 * kWritesEach);
    std::set<std::string> expected;
    for (int i = 0; i < kWritesEach; ++i) {
        expected.insert("a" + std::to_string(i));
        expected.insert("b" + std::to_string(i));
    }
    EXPECT_EQ(std::set<std::string>(servers.addresses.begin(), servers.addresses.end()), expected);
    EXPECT_EQ(ReadWindowPosition(path.c_str()), (WindowPosition{kWritesEach - 1, 1 - kWritesEach}));
    EXPECT_EQ(ReadWordHistory(path.c_str()),
              (std::vector<std::string>{"word" + std::to_string(kWritesEach - 1), "kept"}));
}

// Add reads the count and writes at it in one step, so servers added at the same moment by
// several instances get indices of their own.
TEST(ConcurrentWriters, ServersAddedTogetherAllCount) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    std::vector<std::function<bool()>> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back([&path, w] {
            for (int i = 0; i < kWritesEach; ++i) {
                const std::string address = "host" + std::to_string(w) + "-" + std::to_string(i);
                EXPECT_TRUE(
                    AddServerEntry(path.c_str(), address.c_str(), std::to_string(w).c_str()));
            }
            return true;
        });
    }
    ASSERT_EQ(RunTogether(writers), kWriters);
    ASSERT_EQ(ReadServerCount(path.c_str()), kWriters * kWritesEach);
    std::set<std::string> addresses;
    for (int n = 0; n < kWriters * kWritesEach; ++n) {
        const std::string address = ReadServerAddress(path.c_str(), n);
        ASSERT_EQ(ReadServerPort(path.c_str(), n), address[4] - '0') << address;
        addresses.insert(address);
    }
    EXPECT_EQ(addresses.size(), static_cast<size_t>(kWriters * kWritesEach));
}

// The last lines of the file stay in place while a writer adds keys above them; a reader that
// ever saw a part of a file would miss them.
TEST(ConcurrentWriters, ReadersSeeWholeFiles) {
    ScratchFolder dir;
    const std::string path = dir.Path("lexidor.ini");
    WriteFile(path, "[Lexidor]\nxpos=0\n\n[LexidorWords]\nnWords=1\nw0=here\n");
    const std::string done = dir.Path("writers-done");
    std::vector<std::function<bool()>> processes;
    processes.push_back([&] {
        for (int i = 0; i < kWritesEach * 2; ++i) {
            const std::string address = "host" + std::to_string(i);
            if (!AddServerEntry(path.c_str(), address.c_str(), "2628")) {
                return false;
            }
        }
        close(open(done.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        return true;
    });
    processes.push_back([&] {
        // Bounded, in case the writer died before saying it was done.
        for (int i = 0; i < 200000 && access(done.c_str(), F_OK) != 0; ++i) {
            if (ReadWordHistory(path.c_str()) != std::vector<std::string>{"here"}) {
                return false;
            }
        }
        return true;
    });
    EXPECT_EQ(RunTogether(processes), 2);
}

}  // namespace
}  // namespace lexidor
