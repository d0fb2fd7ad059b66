// Arbitrary bytes as the text of a settings file: parsing, reading every key the program reads,
// and writing a value must neither overrun nor lose the value written.
//
// The first bytes choose the key to write and the value; the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ini_document.h"
#include "settings/profile_values.h"

namespace {

constexpr std::string_view kSections[] = {"Lexidor", "LexidorWords", "lexidor", "[x]", ""};
constexpr std::string_view kKeys[] = {"nServers", "server0", "port0", "xpos", "noINDEX",
                                      "nWords",   "w0",      "W49",   "=",    " padded "};

void ReadAsTheProgramDoes(const profile::IniDocument& document) {
    for (std::string_view section : kSections) {
        for (std::string_view key : kKeys) {
            profile::ReadProfileInt(document, section, key, -7);
            std::string text = profile::ReadProfileText(document, section, key, 512);
            if (text.size() > 511)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    std::string_view section = kSections[data[0] % std::size(kSections)];
    std::string_view key = kKeys[data[1] % std::size(kKeys)];
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    size_t valueLength = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]) % 40;
    valueLength = valueLength < rest.size() ? valueLength : rest.size();
    std::string_view value = rest.substr(0, valueLength);
    std::string_view file = rest.substr(valueLength);

    profile::IniDocument document = profile::IniDocument::Parse(file);
    ReadAsTheProgramDoes(document);

    if (document.Set(section, key, value) == profile::IniDocument::SetResult::kRejected)
        return 0;
    // What was written reads back, also after the file is written out and read again.
    profile::IniDocument reread = profile::IniDocument::Parse(document.Serialize());
    if (document.Find(section, key) != std::string(value))
        std::abort();
    if (reread.Find(section, key) != std::string(value))
        std::abort();
    ReadAsTheProgramDoes(reread);
    return 0;
}
