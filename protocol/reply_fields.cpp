#include "protocol/reply_fields.h"

#include <algorithm>
#include <climits>

namespace lexidor {
namespace {

// The blanks that scanf skips: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) {
        ++p;
    }
    return p;
}

const char* SkipSign(const char* p) {
    return (*p == '+' || *p == '-') ? p + 1 : p;
}

// Steps over an optionally signed run of digits; returns nullptr when there are no digits.
const char* SkipNumber(const char* p) {
    p = SkipSign(p);
    if (!IsDigit(*p)) {
        return nullptr;
    }
    while (IsDigit(*p)) {
        ++p;
    }
    return p;
}

// Copies [begin, end) into word, cut to size - 1 characters.
void CopyField(const char* begin, const char* end, char* word, size_t size) {
    size_t length = static_cast<size_t>(end - begin);
    if (length > size - 1) {
        length = size - 1;
    }
    for (size_t i = 0; i < length; ++i) {
        word[i] = begin[i];
    }
    word[length] = '\0';
}

}  // namespace

bool ReadWordLine(const char* line, char* word, size_t size) {
    const char* p = SkipNumber(SkipBlanks(line));
    if (p == nullptr || size == 0) {
        return false;
    }
    const char* begin = SkipBlanks(p);
    const char* end = begin;
    while (*end != '\0' && *end != '\n') {
        ++end;
    }
    if (end == begin) {
        return false;
    }
    CopyField(begin, end, word, size);
    return true;
}

bool ReadNumber(const char* text, int& value) {
    const char* p = SkipBlanks(text);
    const bool negative = *p == '-';
    p = SkipSign(p);
    if (!IsDigit(*p)) {
        return false;
    }
    // Past this magnitude every value is clamped alike, so more digits need not be gathered.
    constexpr long long kBeyondRange = static_cast<long long>(INT_MAX) + 2;
    long long magnitude = 0;
    for (; IsDigit(*p); ++p) {
        magnitude = std::min(magnitude * 10 + (*p - '0'), kBeyondRange);
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX) {
        signedValue = INT_MAX;
    } else if (signedValue < INT_MIN) {
        signedValue = INT_MIN;
    }
    value = static_cast<int>(signedValue);
    return true;
}

bool ReadRestOfLine(const char* text, char* field, size_t size) {
    const char* begin = SkipBlanks(text);
    const char* end = begin;
    while (*end != '\0' && *end != '\n') {
        ++end;
    }
    while (end != begin && IsBlank(end[-1])) {
        --end;
    }
    if (end == begin || size == 0) {
        return false;
    }
    CopyField(begin, end, field, size);
    return true;
}

}  // namespace lexidor
