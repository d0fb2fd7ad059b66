/*
 * Gives each test its own directory on disk and moves whole files in and out as raw bytes. The
 * constructor creates the directory under the system's temporary path and the destructor deletes
 * the tree, so paths taken from an object are of use only while it lives.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace lexidor::test_support {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lexidor-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place and creates the folder, so pattern holds the
    // real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder: " + std::string(strerror(errno)));
    }
    root_ = pattern;
    // Open to everyone for reading: a websterd started by a test run as root serves as an
    // unprivileged user and must still read the dictionaries written here.
    namespace fs = std::filesystem;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string ScratchFolder::Path(std::string_view name) const {
    return root_ / name;
}

std::set<std::string> ScratchFolder::FileNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        names.insert(entry.path().filename());
    }
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only then, on a full disk say, is
    // still caught by the check below.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lexidor::test_support
