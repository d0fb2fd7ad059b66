#pragma once

// SettingsFile: the program's settings file for one test, in a scratch folder of its own that
// goes with the object. The file does not exist until the test writes it. Only whole texts are
// written and read here; what the program makes of them is for the tests to check.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace lexidor::test_support {

class SettingsFile {
  public:
    const std::string& Path() const { return path_; }
    // Replaces the whole file with text.
    void Write(const std::string& text) const { WriteFile(path_, text); }
    // The whole file; "<missing>" when there is none.
    std::string Read() const { return ReadFile(path_); }

    // Writes section Lexidor with nServers and one server%d/port%d pair per entry.
    struct Entry {
        std::string address;
        std::string port;
    };
    void WriteServers(const std::vector<Entry>& entries) const;

  private:
    ScratchFolder folder_;
    std::string path_ = folder_.Path("lexidor.ini");
};

// A settings file text naming one server at 127.0.0.1 on port, and nothing else.
std::string OneServer(uint16_t port);

}  // namespace lexidor::test_support
