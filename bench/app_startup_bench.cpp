// Start-up to the window shown: the program beside a bare Qt program that shows one empty
// window, in the same run. Each is started as a fresh process, alternately, and reports when
// its window is exposed; the time runs from just before the process is spawned. Prints the
// median and the fastest of each and the ratio of the medians (goal: at most 1.5). A third
// program, the bare window with one line of text, shows what the first use of the fonts costs
// any window that shows text.
//
// Usage: app_startup_bench BARE_PROGRAM LEXIDOR_PROGRAM [RUNS]. The platform is offscreen
// unless QT_QPA_PLATFORM says otherwise.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Milliseconds from the spawn to the exposure the child reports; negative on failure.
double TimeToWindowShown(std::vector<std::string> arguments) {
    int output[2];
    if (pipe(output) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const long long start = MonotonicNanoseconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return -1;
    }
    std::string reported;
    char buffer[64];
    ssize_t count = 0;
    while ((count = read(output[0], buffer, sizeof buffer)) > 0) {
        reported.append(buffer, static_cast<size_t>(count));
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reported.empty()) {
        return -1;
    }
    return static_cast<double>(std::atoll(reported.c_str()) - start) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BARE_PROGRAM LEXIDOR_PROGRAM [RUNS]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexidor-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string settings = (folder / "lexidor.ini").string();
    std::ofstream(settings) << "[Lexidor]\nnServers=1\nserver0=127.0.0.1\nport0=2628\n";

    std::vector<double> bare;
    std::vector<double> bareWithText;
    std::vector<double> lexidor;
    for (int run = 0; run < runs; ++run) {
        const double bareTime = TimeToWindowShown({argv[1]});
        const double bareWithTextTime = TimeToWindowShown({argv[1], "--text"});
        const double lexidorTime = TimeToWindowShown({argv[2], settings});
        if (bareTime < 0 || bareWithTextTime < 0 || lexidorTime < 0) {
            std::fprintf(stderr, "a program did not show its window\n");
            std::filesystem::remove_all(folder);
            return 1;
        }
        bare.push_back(bareTime);
        bareWithText.push_back(bareWithTextTime);
        lexidor.push_back(lexidorTime);
    }
    std::filesystem::remove_all(folder);

    std::printf("start-up to window shown, %d runs each\n", runs);
    std::printf("  bare, empty:    median %7.2f ms, fastest %7.2f ms\n", Median(bare),
                *std::min_element(bare.begin(), bare.end()));
    std::printf("  bare, a label:  median %7.2f ms, fastest %7.2f ms\n", Median(bareWithText),
                *std::min_element(bareWithText.begin(), bareWithText.end()));
    std::printf("  Lexidor:        median %7.2f ms, fastest %7.2f ms\n", Median(lexidor),
                *std::min_element(lexidor.begin(), lexidor.end()));
    std::printf("  ratio of the medians, Lexidor to the empty window: %.2f (goal at most 1.50)\n",
                Median(lexidor) / Median(bare));
    std::printf("  ratio of the medians, Lexidor to the window with a label: %.2f\n",
                Median(lexidor) / Median(bareWithText));
    return 0;
}
