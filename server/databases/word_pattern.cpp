#include "server/databases/word_pattern.h"

namespace websterd {
namespace {

// Whether the piece (no '*' in it) matches word at the given place, which leaves room for it.
bool PieceMatchesAt(std::string_view piece, std::string_view word, size_t at) {
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '?' && piece[i] != word[at + i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

WordPattern::WordPattern(std::string_view foldedPattern) {
    const size_t firstStar = foldedPattern.find('*');
    hasStar_ = firstStar != std::string_view::npos;
    head_ = foldedPattern.substr(0, firstStar);
    if (hasStar_) {
        const size_t lastStar = foldedPattern.rfind('*');
        tail_ = foldedPattern.substr(lastStar + 1);
        // Splitting the part between the outer stars at every star drops the empty pieces
        // that a run of stars leaves, which is what collapsing the run means.
        const std::string_view between = foldedPattern.substr(firstStar, lastStar - firstStar);
        for (size_t at = 0; at < between.size();) {
            const size_t star = std::min(between.find('*', at), between.size());
            if (star > at) {
                middles_.emplace_back(between.substr(at, star - at));
            }
            at = star + 1;
        }
    }
    shortest_ = head_.size() + tail_.size();
    for (const std::string& middle : middles_) {
        shortest_ += middle.size();
    }
    literalPrefix_ = head_.substr(0, head_.find('?'));
    const std::string_view last = hasStar_ ? std::string_view(tail_) : std::string_view(head_);
    const size_t lastQuestion = last.rfind('?');
    literalSuffix_ = last.substr(lastQuestion == std::string_view::npos ? 0 : lastQuestion + 1);
}

bool WordPattern::Matches(std::string_view word, uint64_t& steps) const {
    ++steps;
    if (!hasStar_) {
        steps += head_.size();
        return word.size() == head_.size() && PieceMatchesAt(head_, word, 0);
    }
    if (word.size() < shortest_) {
        return false;
    }
    steps += head_.size() + tail_.size();
    if (!PieceMatchesAt(head_, word, 0) ||
        !PieceMatchesAt(tail_, word, word.size() - tail_.size())) {
        return false;
    }
    // Between the head and the tail, each middle piece taken at its first place after the one
    // before is as good as any later place: it leaves the most room for the rest.
    size_t at = head_.size();
    size_t roomLeft = word.size() - head_.size() - tail_.size();
    for (const std::string& middle : middles_) {
        bool found = false;
        while (middle.size() <= roomLeft) {
            steps += middle.size();
            if (PieceMatchesAt(middle, word, at)) {
                found = true;
                break;
            }
            ++at;
            --roomLeft;
        }
        if (!found) {
            return false;
        }
        at += middle.size();
        roomLeft -= middle.size();
    }
    return true;
}

}  // namespace websterd
