// RequestLines: line ends and the length bound.

#include "server/loop/connection_request_lines.h"

namespace websterd {
namespace {

// The length of a request line as the bound counts it: without a CR at its end, which may be
// the first half of its line end.
size_t CountedLength(std::string_view line) {
    return line.ends_with('\r') ? line.size() - 1 : line.size();
}

}  // namespace

void RequestLines::Append(std::string_view bytes) {
    // Lines already given out are let go first, so that the bytes held stay bounded.
    held_.erase(0, taken_);
    taken_ = 0;
    held_.append(bytes);
}

bool RequestLines::HasNext() const {
    const std::string_view rest = std::string_view(held_).substr(taken_);
    return rest.find('\n') != std::string_view::npos || CountedLength(rest) > maxLineLength_;
}

RequestLines::Next RequestLines::TakeLine(std::string_view& line) {
    const std::string_view rest = std::string_view(held_).substr(taken_);
    const size_t lineFeed = rest.find('\n');
    if (lineFeed == std::string_view::npos) {
        return CountedLength(rest) > maxLineLength_ ? Next::kTooLong : Next::kIncomplete;
    }
    line = rest.substr(0, lineFeed);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (line.size() > maxLineLength_) {
        return Next::kTooLong;
    }
    taken_ += lineFeed + 1;
    return Next::kLine;
}

}  // namespace websterd
