#pragma once

// A host that takes every window operation and keeps nothing but a count of the transcript
// pieces, so that a benchmark's figures are those of the protocol code alone. The word box
// holds the word it is given.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "protocol/host.h"

namespace lexidor::bench {

class QuietHost : public Host {
  public:
    explicit QuietHost(std::string word = "", bool noIndexChecked = false)
        : word_(std::move(word)), noIndexChecked_(noIndexChecked) {}

    void AppendText(const char* piece) override {
        benchmark::DoNotOptimize(piece);
        ++piecesAppended;
    }
    void SetStatusText(const char* text) override { benchmark::DoNotOptimize(text); }
    void SetWordBoxText(const char* text) override { benchmark::DoNotOptimize(text); }
    void SetCaption(const char* text) override { benchmark::DoNotOptimize(text); }
    void AlertBeep() override {}
    void ResetWordList() override {}
    void AddCandidateWord(const char* word) override { benchmark::DoNotOptimize(word); }
    int GetWordBoxText(char* buffer, int size) override { return CopyText(word_, buffer, size); }
    bool IsNoIndexChecked() override { return noIndexChecked_; }
    int HistoryCount() override { return 0; }
    int GetHistoryItem(int, char* buffer, int size) override { return CopyText("", buffer, size); }
    void InsertHistoryItem(int, const char*) override {}
    int GetServerListSelection() override { return -1; }

    long piecesAppended = 0;

  private:
    static int CopyText(const std::string& text, char* buffer, int size) {
        if (size <= 0) {
            return 0;
        }
        const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
        return static_cast<int>(length);
    }

    std::string word_;
    bool noIndexChecked_;
};

}  // namespace lexidor::bench
