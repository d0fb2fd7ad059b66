#include "server/webster/index_search.h"

#include <algorithm>

#include "server/text/headword_fold.h"

namespace websterd {
namespace {

struct ListedWord {
    std::string_view key;
    std::string_view spelled;
};

// Merges each database's list, in folded order already, into one in folded order, each key
// once with the spelling of the first database that has it, at most limit of them.
std::vector<std::string> MergeInOrder(const Databases::Index& index,
                                      const std::vector<std::vector<size_t>>& lists, size_t limit) {
    std::vector<ListedWord> words;
    for (size_t i = 0; i < lists.size(); ++i) {
        for (const size_t word : lists[i]) {
            words.push_back({index.dictionaries[i]->Key(word), index.dictionaries[i]->Word(word)});
        }
    }
    // Stable: among equal keys the first database's comes first and is the one kept.
    std::stable_sort(words.begin(), words.end(),
                     [](const ListedWord& a, const ListedWord& b) { return a.key < b.key; });
    std::vector<std::string> merged;
    for (size_t i = 0; i < words.size() && merged.size() < limit; ++i) {
        if (i == 0 || words[i].key != words[i - 1].key) {
            merged.emplace_back(words[i].spelled);
        }
    }
    return merged;
}

}  // namespace

std::optional<FoundHeadword> FindFirst(const Databases::Index& index, std::string_view word) {
    for (const Dictionary* dictionary : index.dictionaries) {
        if (const std::optional<size_t> found = dictionary->Find(word)) {
            return FoundHeadword{dictionary, *found};
        }
    }
    return std::nullopt;
}

std::vector<std::string> FindPatternMatches(const Databases::Index& index, std::string_view pattern,
                                            size_t limit) {
    std::vector<std::vector<size_t>> lists;
    for (const Dictionary* dictionary : index.dictionaries) {
        lists.push_back(FindPatternMatches(*dictionary, pattern, limit));
    }
    return MergeInOrder(index, lists, limit);
}

std::vector<std::string> FindEndings(const Databases::Index& index, std::string_view prefix,
                                     size_t limit) {
    std::vector<std::vector<size_t>> lists;
    for (const Dictionary* dictionary : index.dictionaries) {
        lists.push_back(FindEndings(*dictionary, prefix, limit));
    }
    return MergeInOrder(index, lists, limit);
}

std::vector<std::string> SuggestSpellings(const Databases::Index& index, std::string_view word,
                                          size_t limit) {
    struct Suggestion {
        unsigned edits;
        std::string_view key;
        std::string_view spelled;
    };
    std::vector<Suggestion> found;
    for (const Dictionary* dictionary : index.dictionaries) {
        for (const HeadwordTrie::Match& match : FindSpellings(*dictionary, word, limit)) {
            found.push_back(
                {match.edits, dictionary->Key(match.word), dictionary->Word(match.word)});
        }
    }
    // Each database's are nearest first already; a stable sort keeps their order among equals.
    std::stable_sort(found.begin(), found.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.edits < b.edits; });
    std::vector<std::string> suggestions;
    std::vector<std::string_view> keys;
    for (const Suggestion& suggestion : found) {
        if (suggestions.size() == limit) {
            break;
        }
        if (std::find(keys.begin(), keys.end(), suggestion.key) == keys.end()) {
            keys.push_back(suggestion.key);
            suggestions.emplace_back(suggestion.spelled);
        }
    }
    return suggestions;
}

Completion Complete(const Databases::Index& index, std::string_view prefix) {
    Completion completion;
    const std::string foldedPrefix = Fold(prefix);
    // What the first and the last of all the matches share, in folded order, is what all of
    // them share; each database gives its first and its last listed match.
    std::string_view firstKey;
    std::string_view firstSpelled;
    std::string_view lastKey;
    for (const Dictionary* dictionary : index.dictionaries) {
        auto [first, last] = dictionary->KeyRange(foldedPrefix);
        const size_t count = dictionary->ListedCount(first, last);
        if (count == 0) {
            continue;
        }
        while (!dictionary->IsListed(first)) {
            ++first;
        }
        do {
            --last;
        } while (!dictionary->IsListed(last));
        if (completion.matchCount == 0 || dictionary->Key(first) < firstKey) {
            firstKey = dictionary->Key(first);
            firstSpelled = dictionary->Word(first);
        }
        if (completion.matchCount == 0 || dictionary->Key(last) > lastKey) {
            lastKey = dictionary->Key(last);
        }
        completion.matchCount += count;
    }
    if (completion.matchCount == 0) {
        return completion;
    }
    if (firstKey == lastKey) {  // one headword, in one database or several
        completion.kind = Completion::Kind::kCompleted;
        completion.word = firstSpelled;
        return completion;
    }
    return CompletionBetween(foldedPrefix, completion.matchCount, firstKey, firstSpelled, lastKey);
}

}  // namespace websterd
