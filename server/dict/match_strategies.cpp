/*
 * Turns the word of a MATCH into a prepared matcher and runs it over a dictionary's folded keys.
 * Make does the work that depends on the word alone: it folds it, reduces it to a sound code or
 * compiles it as an expression. Find then picks the narrowest source of candidates that the
 * strategy allows, be it a single lookup, a key range, the endings index or the spelling trie, and
 * FindInRange puts the keys it walks to KeyMatches. The searches share the caller's step budget
 * and result vector, so both limits apply across whatever the caller has already gathered there.
 */
#include "server/dict/match_strategies.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "server/databases/headword_trie.h"
#include "server/dict/regex_translation.h"
#include "server/text/ascii_text.h"
#include "server/text/headword_fold.h"

namespace websterd {
namespace {

// FindStrategy compares these names as they stand with the case-folded request, so a name added
// here must already be in folded form.
constexpr std::array kStrategies = {
    Strategy{"exact", "Match headwords exactly", StrategyKind::kExact},
    Strategy{"prefix", "Match prefixes", StrategyKind::kPrefix},
    Strategy{"suffix", "Match suffixes", StrategyKind::kSuffix},
    Strategy{"substring", "Match a substring anywhere in a headword", StrategyKind::kSubstring},
    Strategy{"word", "Match a separate word within headwords", StrategyKind::kWord},
    Strategy{"first", "Match the first word of headwords", StrategyKind::kFirst},
    Strategy{"last", "Match the last word of headwords", StrategyKind::kLast},
    Strategy{"soundex", "Match by the Soundex code", StrategyKind::kSoundex},
    Strategy{"lev", "Match headwords within one edit", StrategyKind::kLevenshtein},
    Strategy{"re", "POSIX extended regular expressions", StrategyKind::kExtendedRegex},
    Strategy{"regexp", "POSIX basic regular expressions", StrategyKind::kBasicRegex},
};
// Must be one of the names in the table, or "." would find no strategy.
constexpr std::string_view kDefaultStrategyName = "lev";

// A regular expression's program is bounded in memory too, so that a long expression such as
// "(a{1,1000}){1,1000}" is refused rather than built.
constexpr int64_t kMaxExpressionMemory = 1 << 20;

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether part, found in key at at, stands as a word of its own there.
bool IsWholeWordAt(std::string_view key, size_t at, size_t length) {
    // Needs at + length to be no more than key.size(). "cat" at 0 stands alone in "cat flap",
    // where a space follows, but not in "catalog", where key[3] is 'a'.
    return (at == 0 || !IsWordCharacter(key[at - 1])) &&
           (at + length == key.size() || !IsWordCharacter(key[at + length]));
}

char SoundexDigit(char letter) {
    switch (letter) {
        case 'b':
        case 'f':
        case 'p':
        case 'v':
            return '1';
        case 'c':
        case 'g':
        case 'j':
        case 'k':
        case 'q':
        case 's':
        case 'x':
        case 'z':
            return '2';
        case 'd':
        case 't':
            return '3';
        case 'l':
            return '4';
        case 'm':
        case 'n':
            return '5';
        case 'r':
            return '6';
        default:
            return '0';  // a vowel, or 'h', 'w', 'y'
    }
}

std::unique_ptr<re2::RE2> CompileExpression(std::string_view word, RegexSyntax syntax) {
    // Headwords are compared folded, 7-bit and without case; the expression is taken the same
    // way, except that its case is ignored rather than folded, so that an escape keeps its
    // meaning.
    const std::optional<std::string> translated = TranslateToRe2(ToAscii(word), syntax);
    // Null is the one sign of failure here, and Make passes it on, so callers must test for it
    // before searching.
    if (!translated) {
        return nullptr;
    }
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    options.set_posix_syntax(true);
    options.set_case_sensitive(false);
    // The expression comes from a client, and RE2 would otherwise log an error for each one it
    // cannot parse.
    options.set_log_errors(false);
    options.set_max_mem(kMaxExpressionMemory);
    auto compiled = std::make_unique<re2::RE2>(*translated, options);
    // RE2 reports bad syntax and a program over the memory bound through ok() rather than by
    // throwing, so both end here.
    if (!compiled->ok()) {
        return nullptr;
    }
    return compiled;
}

// What every key that the expression can match begins with ("cat" for "^cat"), so that only
// those keys are read.
std::string CommonStart(const re2::RE2& expression) {
    std::string least;
    std::string most;
    if (!expression.PossibleMatchRange(&least, &most, 32)) {
        return {};
    }
    // Strings sorted between two bounds share whatever start the bounds share: "car" and "cat"
    // give "ca". Keys outside that start are not read, so a start that is too long would lose
    // matches, while one that is too short only costs steps.
    const auto [end, unused] = std::mismatch(least.begin(), least.end(), most.begin(), most.end());
    return Fold(std::string(least.begin(), end));
}

}  // namespace

std::span<const Strategy> Strategies() {
    return kStrategies;
}

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free. Names must match in full; "pre" does not find "prefix".
const Strategy* FindStrategy(std::string_view name) {
    if (name == ".") {
        name = kDefaultStrategyName;
    }
    const std::string folded = FoldCase(name);
    for (const Strategy& strategy : kStrategies) {
        if (strategy.name == folded) {
            return &strategy;
        }
    }
    return nullptr;
}

std::string SoundexCode(std::string_view folded) {
    std::string code;
    char previous = 0;
    for (const char c : folded) {
        // Skipped without touching previous, so a space does not part equal codes: "black cat"
        // gives "b423", the 'c' after the space being dropped like the 'k' before it.
        if (c < 'a' || c > 'z') {
            continue;
        }
        const char digit = SoundexDigit(c);
        // The first letter is kept as a letter, yet its digit still becomes previous, so the 'f'
        // of "pfister" is dropped and the code is "p236".
        if (code.empty()) {
            code += c;
        } else if (digit != '0' && digit != previous) {
            code += digit;
            if (code.size() == 4) {
                return code;
            }
        }
        // 'h' and 'w' do not part two letters of the same code; a vowel does.
        if (c != 'h' && c != 'w') {
            // In "ashcraft" the 'h' leaves previous at '2', so the 'c' after the 's' adds nothing
            // and the code is "a261".
            previous = digit;
        }
    }
    // Short codes are padded, "lee" to "l000", but a word without letters keeps an empty code,
    // which Find takes as nothing to look for.
    if (!code.empty()) {
        code.resize(4, '0');
    }
    return code;
}

HeadwordMatcher::HeadwordMatcher(StrategyKind kind, std::string folded)
    : kind_(kind), folded_(std::move(folded)) {}

// Defined here because the header only declares RE2, and destroying the unique_ptr needs the
// complete type.
HeadwordMatcher::~HeadwordMatcher() = default;

std::unique_ptr<HeadwordMatcher> HeadwordMatcher::Make(StrategyKind kind, std::string_view word) {
    if (kind == StrategyKind::kExtendedRegex || kind == StrategyKind::kBasicRegex) {
        auto expression = CompileExpression(
            word, kind == StrategyKind::kBasicRegex ? RegexSyntax::kBasic : RegexSyntax::kExtended);
        if (expression == nullptr) {
            return nullptr;
        }
        // The constructor is private, out of make_unique's reach. An expression's matcher leaves
        // folded_ empty and works from expression_ and rangePrefix_ instead.
        std::unique_ptr<HeadwordMatcher> matcher(new HeadwordMatcher(kind, {}));
        // Must come before the move below, which leaves expression null.
        matcher->rangePrefix_ = CommonStart(*expression);
        matcher->expression_ = std::move(expression);
        return matcher;
    }
    std::string folded = Fold(ToAscii(word));
    if (kind == StrategyKind::kSoundex) {
        folded = SoundexCode(folded);
    }
    return std::unique_ptr<HeadwordMatcher>(new HeadwordMatcher(kind, std::move(folded)));
}

void HeadwordMatcher::Find(const Dictionary& dictionary, size_t limit, uint64_t& stepsLeft,
                           std::vector<size_t>& matches) const {
    switch (kind_) {
        case StrategyKind::kExact:
            if (stepsLeft > 0 && matches.size() < limit) {
                --stepsLeft;
                const std::optional<size_t> found = dictionary.Find(folded_);
                if (found && dictionary.IsListed(*found)) {
                    matches.push_back(*found);
                }
            }
            return;
        case StrategyKind::kPrefix:
        case StrategyKind::kFirst: {
            // A key whose first word is the one asked for also begins with it, so both strategies
            // walk the same range; KeyMatches then drops "catalog" from a "first" search for
            // "cat".
            const auto [first, last] = dictionary.KeyRange(folded_);
            FindInRange(dictionary, first, last, limit, stepsLeft, matches);
            return;
        }
        case StrategyKind::kSuffix:
        case StrategyKind::kLast:
            FindAmongEndings(dictionary, limit, stepsLeft, matches);
            return;
        case StrategyKind::kSoundex: {
            // An empty code would equal the code of any key without letters, so the search ends
            // before comparing.
            if (folded_.empty()) {
                return;
            }
            // A code starts with its word's own first letter, so that letter is enough to narrow
            // the walk.
            const auto [first, last] = dictionary.KeyRange(folded_.substr(0, 1));
            FindInRange(dictionary, first, last, limit, stepsLeft, matches);
            return;
        }
        case StrategyKind::kLevenshtein:
            FindWithinOneEdit(dictionary, limit, stepsLeft, matches);
            return;
        case StrategyKind::kExtendedRegex:
        case StrategyKind::kBasicRegex: {
            const auto [first, last] = dictionary.KeyRange(rangePrefix_);
            FindInRange(dictionary, first, last, limit, stepsLeft, matches);
            return;
        }
        case StrategyKind::kSubstring:
        case StrategyKind::kWord:
            // The match may lie anywhere in a key, so no range can be ruled out and all the keys
            // are candidates.
            FindInRange(dictionary, 0, dictionary.WordCount(), limit, stepsLeft, matches);
            return;
    }
}

bool HeadwordMatcher::KeyMatches(std::string_view key) const {
    switch (kind_) {
        case StrategyKind::kPrefix:
            return true;  // the range holds only keys that begin so
        case StrategyKind::kFirst:
            return IsWholeWordAt(key, 0, folded_.size());
        case StrategyKind::kSubstring:
            return key.find(folded_) != std::string_view::npos;
        case StrategyKind::kWord:
            // A failed occurrence does not settle the key: in "catalog cat" the "cat" at 0 runs on
            // into 'a', but the one at 8 stands alone.
            for (size_t at = key.find(folded_); at != std::string_view::npos;
                 at = key.find(folded_, at + 1)) {
                if (IsWholeWordAt(key, at, folded_.size())) {
                    return true;
                }
            }
            return false;
        case StrategyKind::kSoundex:
            return SoundexCode(key) == folded_;
        case StrategyKind::kExtendedRegex:
        case StrategyKind::kBasicRegex:
            // Matches anywhere in the key unless the expression anchors itself.
            return re2::RE2::PartialMatch(key, *expression_);
        default:
            return false;
    }
}

void HeadwordMatcher::FindInRange(const Dictionary& dictionary, size_t first, size_t last,
                                  size_t limit, uint64_t& stepsLeft,
                                  std::vector<size_t>& matches) const {
    // A key costs a step for being looked at and one for each of its characters read, except
    // for a prefix, where being in the range is the match.
    const bool readsKeys = kind_ != StrategyKind::kPrefix;
    for (size_t word = first; word < last && matches.size() < limit && stepsLeft > 0; ++word) {
        const std::string_view key = dictionary.Key(word);
        const uint64_t cost = 1 + (readsKeys ? key.size() : 0);
        // Taking no more than is left keeps the unsigned count from wrapping round. With 3 steps
        // left, "robot" costs 6 and brings the count to 0; that key is still tested, and then the
        // loop ends.
        stepsLeft -= std::min(stepsLeft, cost);
        if (dictionary.IsListed(word) && KeyMatches(key)) {
            matches.push_back(word);
        }
    }
}

void HeadwordMatcher::FindAmongEndings(const Dictionary& dictionary, size_t limit,
                                       uint64_t& stepsLeft, std::vector<size_t>& matches) const {
    const std::span<const uint32_t> endings = dictionary.EndingWith(folded_);
    // matches may already hold earlier results, so only what is appended from here on is sorted
    // below.
    const size_t start = matches.size();
    for (const uint32_t word : endings) {
        if (stepsLeft == 0 || matches.size() == limit) {
            break;
        }
        --stepsLeft;
        if (!dictionary.IsListed(word)) {
            continue;
        }
        const std::string_view key = dictionary.Key(word);
        // The subtraction relies on each key from EndingWith being at least as long as folded_.
        // For "cat", "tomcat" passes as a suffix but not as a last word, since 'm' comes before
        // it; "wild cat" passes as both.
        if (kind_ == StrategyKind::kSuffix ||
            IsWholeWordAt(key, key.size() - folded_.size(), folded_.size())) {
            matches.push_back(word);
        }
    }
    // Sorting comes after the cut, so when the limit or the budget stops the loop, the words kept
    // are the first in the index's order, not the lowest numbered.
    std::sort(matches.begin() + static_cast<std::ptrdiff_t>(start), matches.end());
}

void HeadwordMatcher::FindWithinOneEdit(const Dictionary& dictionary, size_t limit,
                                        uint64_t& stepsLeft, std::vector<size_t>& matches) const {
    if (folded_.empty() || stepsLeft == 0) {
        return;
    }
    std::vector<HeadwordTrie::Match> found;
    // The walk looks at about as many nodes as its budget; what it spent is not told, so the
    // whole of what was left counts as spent.
    dictionary.Trie().FindWithin(folded_, 1, found, stepsLeft);
    // A caller must set a fresh budget before the next dictionary, or the search there finds
    // nothing.
    stepsLeft = 0;
    for (const HeadwordTrie::Match& match : found) {
        // The limit is applied only after the walk, so it bounds what is kept and not the work
        // done.
        if (matches.size() == limit) {
            break;
        }
        if (dictionary.IsListed(match.word)) {
            matches.push_back(match.word);
        }
    }
}

}  // namespace websterd
