/*
 * Serves single INI values to callers that work with C strings. Both readers share one lookup,
 * which loads the file each time, and then turn the text found into a number or a bounded copy.
 * The writer hands its change to UpdateProfile, so that it applies to the file as it stands under
 * the lock.
 */
#include "settings/private_profile.h"

#include <cstring>
#include <optional>
#include <string>

#include "settings/profile_store.h"
#include "settings/profile_values.h"

namespace profile {
namespace {

std::optional<std::string> FindValue(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr) {
        return std::nullopt;
    }
    return LoadProfile(path).Find(section, key);
}

}  // namespace

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
    const std::optional<std::string> value = FindValue(section, key, path);
    return value ? ProfileIntFromText(*value) : defaultValue;
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* path) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const std::optional<std::string> value = FindValue(section, key, path);
    const std::string_view text = ProfileTextForBuffer(
        value ? std::string_view(*value) : std::string_view(defaultValue ? defaultValue : ""),
        size);
    // The text is at most size - 1 bytes long, which leaves room for the NUL: with size 4, "12345"
    // is copied as "123" and 3 is returned.
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size());
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr) {
        return false;
    }
    return UpdateProfile(path, [&](IniDocument& document) {
        return document.Set(section, key, value) != IniDocument::SetResult::kRejected;
    });
}

}  // namespace profile
