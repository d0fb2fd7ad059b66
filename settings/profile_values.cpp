#include "settings/profile_values.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace profile {

int ProfileIntFromText(std::string_view text) {
    // A value kept with blanks around it (quoted, so that they survive) still reads as the
    // number it holds.
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Unsigned arithmetic wraps as the 16-bit reading does, however many digits follow.
    uint16_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        magnitude = static_cast<uint16_t>(magnitude * 10u + static_cast<unsigned>(c - '0'));
    }
    const uint16_t bits = negative ? static_cast<uint16_t>(0u - magnitude) : magnitude;
    return static_cast<int16_t>(bits);
}

std::string_view ProfileTextForBuffer(std::string_view value, int bufferSize) {
    if (bufferSize <= 0) {
        return {};
    }
    value = value.substr(0, value.find('\0'));
    return value.substr(0, static_cast<size_t>(bufferSize) - 1);
}

int ReadProfileInt(const IniDocument& document, std::string_view section, std::string_view key,
                   int defaultValue) {
    const std::optional<std::string> value = document.Find(section, key);
    return value ? ProfileIntFromText(*value) : defaultValue;
}

std::string ReadProfileText(const IniDocument& document, std::string_view section,
                            std::string_view key, int bufferSize) {
    const std::optional<std::string> value = document.Find(section, key);
    return value ? std::string(ProfileTextForBuffer(*value, bufferSize)) : std::string();
}

namespace {

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace

ProfileSection::ProfileSection(const IniDocument& document, std::string_view section) {
    for (IniDocument::KeyValue& each : document.KeysOf(section)) {
        values_.try_emplace(LowerAscii(each.key), std::move(each.value));
    }
}

const std::string* ProfileSection::Find(std::string_view key) const {
    const auto found = values_.find(LowerAscii(key));
    return found == values_.end() ? nullptr : &found->second;
}

int ProfileSection::ReadInt(std::string_view key, int defaultValue) const {
    const std::string* value = Find(key);
    return value != nullptr ? ProfileIntFromText(*value) : defaultValue;
}

std::string ProfileSection::ReadText(std::string_view key, int bufferSize) const {
    const std::string* value = Find(key);
    return value != nullptr ? std::string(ProfileTextForBuffer(*value, bufferSize)) : std::string();
}

}  // namespace profile
