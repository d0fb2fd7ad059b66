// Exposition: the text lines, numbers in the shortest form that reads back the same.

#include "server/metrics/exposition.h"

#include <charconv>
#include <cmath>

namespace websterd {
namespace {

// Builds a metrics page by appending to one string, text_, which Text then hands out. Family
// writes the HELP and TYPE lines, and the caller follows it with that family's samples; nothing
// here checks that order. Both Sample overloads go through SampleStart for the name and labels and
// then AppendNumber for the value, and Histogram is built from the same pieces.
void AppendNumber(std::string& text, double value) {
    if (std::isinf(value)) {
        text += value > 0 ? "+Inf" : "-Inf";
        return;
    }
    if (std::isnan(value)) {
        text += "NaN";
        return;
    }
    char digits[32];
    const auto [end, fault] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
}

// Integers have their own overload because a double cannot hold every count above 2^53. It also
// keeps plain digits, where the shortest form of the double 100000 is "1e+05".
void AppendNumber(std::string& text, uint64_t value) {
    char digits[24];
    const auto [end, fault] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
}

// Backslash, double quote and line feed are escaped in label values; in HELP text, the
// backslash and the line feed.
void AppendEscaped(std::string& text, std::string_view value, bool quotes) {
    for (const char c : value) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '"' && quotes) {
            text += "\\\"";
        } else {
            text += c;
        }
    }
}

std::string_view TypeName(Exposition::Type type) {
    switch (type) {
        case Exposition::Type::kCounter:
            return "counter";
        case Exposition::Type::kGauge:
            return "gauge";
        case Exposition::Type::kHistogram:
            return "histogram";
    }
    return "untyped";
}

}  // namespace

void Exposition::Family(std::string_view name, Type type, std::string_view help) {
    text_ += "# HELP ";
    text_ += name;
    text_ += ' ';
    AppendEscaped(text_, help, false);
    text_ += "\n# TYPE ";
    text_ += name;
    text_ += ' ';
    text_ += TypeName(type);
    text_ += '\n';
}

// Writes a line up to the space before its value. The extra label comes last and is left out when
// its name is empty; an empty value is still written.
void Exposition::SampleStart(std::string_view name, const MetricLabels& labels,
                             std::string_view extraLabel, std::string_view extraValue) {
    text_ += name;
    if (labels.empty() && extraLabel.empty()) {
        text_ += ' ';
        return;
    }
    // The separator doubles as the opening brace: the first label gets '{' and later ones ','.
    char separator = '{';
    const auto append = [&](std::string_view label, std::string_view value) {
        text_ += separator;
        text_ += label;
        text_ += "=\"";
        AppendEscaped(text_, value, true);
        text_ += '"';
        separator = ',';
    };
    for (const auto& [label, value] : labels) {
        append(label, value);
    }
    if (!extraLabel.empty()) {
        append(extraLabel, extraValue);
    }
    text_ += "} ";
}

void Exposition::Sample(std::string_view name, const MetricLabels& labels, double value) {
    SampleStart(name, labels);
    AppendNumber(text_, value);
    text_ += '\n';
}

void Exposition::Sample(std::string_view name, const MetricLabels& labels, uint64_t value) {
    SampleStart(name, labels);
    AppendNumber(text_, value);
    text_ += '\n';
}

void Exposition::Histogram(std::string_view name, const MetricLabels& labels,
                           const std::vector<double>& bounds, const std::vector<uint64_t>& counts,
                           double sum) {
    // Each line counts its own bucket and those below it. Bounds {0.1, 0.5} with counts {2, 3, 1}
    // give 2 for le="0.1", 5 for "0.5" and 6 for "+Inf", and _count repeats the 6.
    const std::string bucketName = std::string(name) + "_bucket";
    uint64_t cumulative = 0;
    for (size_t i = 0; i <= bounds.size() && i < counts.size(); ++i) {
        cumulative += counts[i];
        std::string bound;
        AppendNumber(bound, i < bounds.size() ? bounds[i] : INFINITY);
        SampleStart(bucketName, labels, "le", bound);
        AppendNumber(text_, cumulative);
        text_ += '\n';
    }
    Sample(std::string(name) + "_sum", labels, sum);
    Sample(std::string(name) + "_count", labels, cumulative);
}

}  // namespace websterd
