#pragma once

// TempDir: a fresh folder for one test's settings files, removed with everything in it when the
// test ends. Small helpers read and write whole files in it.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace lexidor::test_support {

class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    // The full path of a file in the folder.
    std::string Path(std::string_view name) const;
    // The names of the files in the folder, so that a test sees what a write left behind.
    std::set<std::string> FileNames() const;

  private:
    std::filesystem::path root_;
};

void WriteFile(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be opened.
std::string ReadFile(const std::string& path);

}  // namespace lexidor::test_support
