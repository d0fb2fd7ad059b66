#pragma once

// ScratchFolder: a fresh folder for one test's files, removed with everything in it when the
// object goes, and two helpers that write and read a whole file. It knows nothing of any test
// framework: a folder or a file that cannot be made throws, which the frameworks report as a
// failure of the test that asked.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace lexidor::test_support {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return root_; }
    // The full path of a file in the folder (which need not exist).
    std::string Path(std::string_view name) const;
    // The names of the files in the folder, so that a test sees what a write left behind.
    std::set<std::string> FileNames() const;

  private:
    std::filesystem::path root_;
};

// Replaces the whole file with bytes.
void WriteFile(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string ReadFile(const std::string& path);

}  // namespace lexidor::test_support
