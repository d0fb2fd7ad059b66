#include "server/dict/regex_translation.h"

#include <cctype>

namespace websterd {
namespace {

bool IsAlphanumeric(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Copies the bracket expression that starts at expression[at] ('['), and moves at past it.
// False when it is not closed or uses a form RE2 lacks.
bool TranslateBrackets(std::string_view expression, size_t& at, std::string& out) {
    out += '[';
    ++at;
    if (at < expression.size() && expression[at] == '^') {
        out += '^';
        ++at;
    }
    // A ']' first is a member, not the end.
    if (at < expression.size() && expression[at] == ']') {
        out += "\\]";
        ++at;
    }
    while (at < expression.size()) {
        const char c = expression[at];
        if (c == ']') {
            out += ']';
            ++at;
            return true;
        }
        if (c == '[' && at + 1 < expression.size()) {
            const char kind = expression[at + 1];
            if (kind == '=' || kind == '.') {
                return false;
            }
            if (kind == ':') {
                const size_t end = expression.find(":]", at + 2);
                if (end == std::string_view::npos) {
                    return false;
                }
                out += expression.substr(at, end + 2 - at);
                at = end + 2;
                continue;
            }
        }
        if (c == '\\' || c == '[') {
            out += '\\';
        }
        out += c;
        ++at;
    }
    return false;
}

// Whether a basic expression's '*' at at stands where nothing can be repeated: at the start, or
// just after the start of a group, an alternation or an anchoring '^'.
bool StartsBasicExpression(std::string_view expression, size_t at) {
    const std::string_view before = expression.substr(0, at);
    return before.empty() || before == "^" || before.ends_with("\\(") || before.ends_with("\\|") ||
           before.ends_with("\\(^") || before.ends_with("\\|^");
}

// Whether a basic expression's '$' at at ends it, or ends a group or an alternative.
bool EndsBasicExpression(std::string_view expression, size_t at) {
    const std::string_view after = expression.substr(at + 1);
    return after.empty() || after.starts_with("\\)") || after.starts_with("\\|");
}

// The escape at expression[at] ('\'), in either syntax; at moves past it.
bool TranslateEscape(std::string_view expression, size_t& at, RegexSyntax syntax,
                     std::string& out) {
    if (at + 1 == expression.size()) {
        return false;
    }
    const char c = expression[at + 1];
    at += 2;
    if (IsAlphanumeric(c) || static_cast<unsigned char>(c) >= 0x80) {
        return false;  // a back-reference, or an escape POSIX leaves undefined
    }
    if (syntax == RegexSyntax::kBasic &&
        std::string_view("(){}|+?").find(c) != std::string_view::npos) {
        out += c;
        return true;
    }
    out += '\\';
    out += c;
    return true;
}

}  // namespace

std::optional<std::string> TranslateToRe2(std::string_view expression, RegexSyntax syntax) {
    std::string out;
    out.reserve(expression.size() * 2);
    size_t at = 0;
    while (at < expression.size()) {
        const char c = expression[at];
        if (c == '[') {
            if (!TranslateBrackets(expression, at, out)) {
                return std::nullopt;
            }
            continue;
        }
        if (c == '\\') {
            if (!TranslateEscape(expression, at, syntax, out)) {
                return std::nullopt;
            }
            continue;
        }
        if (syntax == RegexSyntax::kBasic) {
            const bool literal = std::string_view("(){}|+?").find(c) != std::string_view::npos ||
                                 (c == '*' && StartsBasicExpression(expression, at)) ||
                                 (c == '^' && at != 0 && !StartsBasicExpression(expression, at)) ||
                                 (c == '$' && !EndsBasicExpression(expression, at));
            if (literal) {
                out += '\\';
            }
        }
        out += c;
        ++at;
    }
    return out;
}

}  // namespace websterd
