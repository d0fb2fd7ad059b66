// Cuts the bytes a client sends into request lines. A line ends in LF, with or without a CR
// before it; a request that comes in many pieces is joined, and several in one piece are
// given out in order. The bytes held never pass one unfinished line of the longest allowed
// length plus what has been appended since the last lines were taken. It does not know what
// a request means.
#pragma once

#include <string>
#include <string_view>

namespace websterd {

class RequestLines {
  public:
    // maxLineLength: the longest request line the protocol allows, its line end not counted.
    explicit RequestLines(size_t maxLineLength) : maxLineLength_(maxLineLength) {}

    void Append(std::string_view bytes);

    enum class Next { kLine, kIncomplete, kTooLong };
    // kLine: line holds the next request without its line end, valid until the next
    // call of Append or TakeLine.
    // kTooLong: the next request is, or has already grown, longer than the longest allowed; the
    // connection cannot be kept in step and is to be closed.
    Next TakeLine(std::string_view& line);

    // Bytes held that have not been given out as lines; once TakeLine has answered
    // kIncomplete, those of a request not yet ended.
    bool HoldsPartialLine() const { return taken_ < held_.size(); }
    // Whether TakeLine would answer other than kIncomplete: a line, or one too long.
    bool HasNext() const;

  private:
    size_t maxLineLength_;
    std::string held_;
    size_t taken_ = 0;  // bytes of held_ already given out as lines
};

}  // namespace websterd
