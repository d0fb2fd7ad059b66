#pragma once

// IniDocument: the text of an INI file held line by line, so that a value can be looked up or
// replaced while every other byte of the file stays as it was. It knows the syntax only; it does
// not touch the disk (see profile_store.h) and gives no meaning to values (see profile_values.h).
//
// Syntax, as read:
// - A line whose first non-blank character is "[" and which holds a "]" opens a section; its name
//   is the text between them, without surrounding blanks.
// - A line whose first non-blank character is ";" or "#" is a comment.
// - Any other line holding "=" is a key line: the key is the text before the first "=", the value
//   the text after it, both without surrounding blanks. A value enclosed in double quotes loses
//   one pair of them, so that values beginning or ending with blanks can be stored.
// - Everything else, and key lines before the first section, is kept but means nothing.
// Section and key names compare without regard to ASCII letter case. The first matching key of
// the first sections with the name wins. A UTF-8 byte order mark at the start is passed over.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

class IniDocument {
  public:
    static IniDocument Parse(std::string_view bytes);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    struct KeyValue {
        std::string key;
        std::string value;
    };
    // Every key line of the sections with this name, in the order of the file, each as Find
    // would read it; a key that stands more than once is there each time, and Find gives the
    // first. One walk over the document, for readers of many keys.
    std::vector<KeyValue> KeysOf(std::string_view section) const;

    enum class SetResult {
        kChanged,
        kUnchanged,  // the key already reads as the value; nothing was touched
        kRejected,   // the names or the value cannot be stored as a line (see CanStore)
    };
    // Replaces the value of the key, keeping its line's spelling of the key and the text up to
    // the "="; or adds the key after the last key line of the section; or adds the section at the
    // end of the document. New names are written exactly as given.
    SetResult Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Serialize() const;

    // Whether a write of these names and value would read back the same: names must be
    // non-empty, without line breaks or surrounding blanks, a section name without "]", a key
    // without "=" that does not look like a section or a comment; a value without line breaks.
    static bool CanStore(std::string_view section, std::string_view key, std::string_view value);

  private:
    struct Line {
        std::string text;    // without its line ending
        std::string ending;  // "\n", "\r\n", or empty for a last line without one
    };
    struct KeyPosition {
        size_t line;
        bool found;  // false: line is where a new key line would go (npos: no such section)
    };

    KeyPosition Locate(std::string_view section, std::string_view key) const;
    std::string NewLineEnding() const;

    std::vector<Line> lines_;
};

}  // namespace profile
