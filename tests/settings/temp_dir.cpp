/*
 * Makes a uniquely named folder under the system's temporary directory; the path kept at
 * construction is the base for file names, listing and removal. The free functions take full paths
 * and know nothing of the folder.
 */
#include "tests/settings/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace lexidor::test_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexidor-settings-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
    }
    // mkdtemp writes the final name over the X's in pattern, so the path is taken only after the
    // call.
    root_ = pattern;
}

TempDir::~TempDir() {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::Path(std::string_view name) const {
    return root_ / name;
}

std::set<std::string> TempDir::FileNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        names.insert(entry.path().filename());
    }
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lexidor::test_support
