#include "settings/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"
#include "settings/profile_write_faults.h"

namespace profile {
namespace {

WriteFaults writeFaults;

// Returns true when the fault set for this step is due, ending the process first if the fault
// stands for a crash.
bool FaultAt(WriteStep step) {
    if (writeFaults.step != step) {
        return false;
    }
    if (writeFaults.crash) {
        _exit(kCrashExitStatus);
    }
    errno = EIO;  // what a failing disk would say; a step may name a more telling error
    return true;
}

enum class ReadStatus { kRead, kMissing, kFailed };

struct FileContents {
    ReadStatus status = ReadStatus::kFailed;
    std::string bytes;
    mode_t mode = 0;
};

FileContents ReadWholeFile(const std::string& path) {
    FileContents contents;
    // Without waiting: a pipe put where the file should be would hold the open until a writer
    // came; it is turned away below like any file that is not regular.
    const base::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid()) {
        contents.status = errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
        return contents;
    }
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) {
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return contents;
    }
    contents.mode = info.st_mode & 07777;
    char chunk[8192];
    for (;;) {
        const ssize_t got = read(file.Get(), chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return contents;
        }
        contents.bytes.append(chunk, static_cast<size_t>(got));
    }
    contents.status = ReadStatus::kRead;
    return contents;
}

// Whether the file's mode lets the running user replace it. The mode is taken at its word for
// root too, who may write anything: a file marked read-only for everyone stays as it is.
bool ModeAllowsWrite(const std::string& path, mode_t mode) {
    if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    return access(path.c_str(), W_OK) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        size_t length = bytes.size() - written;
        if (writeFaults.step == WriteStep::kWrite) {
            if (written >= writeFaults.bytesBeforeFault && FaultAt(WriteStep::kWrite)) {
                errno = ENOSPC;
                return false;
            }
            length = std::min(length, writeFaults.bytesBeforeFault - written);
        }
        const ssize_t put = write(fd, bytes.data() + written, length);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(put);
    }
    return true;
}

// Creates a temporary file beside target that no other writer uses, and returns its name.
std::optional<std::string> CreateTemporary(const std::string& target, base::FileDescriptor& file) {
    static std::atomic<unsigned> serial{0};
    if (FaultAt(WriteStep::kCreateTemporary)) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + "." + std::to_string(getpid()) + "." +
                           std::to_string(serial.fetch_add(1)) + ".tmp";
        file.Reset(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.Valid()) {
            return name;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ReplaceFile(const std::string& target, std::string_view bytes,
                 std::optional<mode_t> keepMode) {
    base::FileDescriptor file;
    const std::optional<std::string> temporary = CreateTemporary(target, file);
    if (!temporary) {
        return false;
    }
    const bool written = (!keepMode || fchmod(file.Get(), *keepMode) == 0) &&
                         WriteAll(file.Get(), bytes) && !FaultAt(WriteStep::kSync) &&
                         fsync(file.Get()) == 0;
    if (!file.Close() || !written || FaultAt(WriteStep::kRename) ||
        rename(temporary->c_str(), target.c_str()) != 0) {
        const int error = errno;  // the step's reason, not the clean-up's
        unlink(temporary->c_str());
        errno = error;
        return false;
    }
    return true;
}

// An exclusive lock on the lock file that belongs to a settings path, held for its lifetime.
class ProfileLock {
  public:
    explicit ProfileLock(const std::string& path)
        : file_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)) {
        if (!file_.Valid()) {
            return;
        }
        int result;
        do {
            result = flock(file_.Get(), LOCK_EX);
        } while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    // Closing the lock file releases the lock.
    bool held() const { return held_; }

  private:
    base::FileDescriptor file_;
    bool held_ = false;
};

}  // namespace

void SetWriteFaultsForTesting(const WriteFaults& faults) {
    writeFaults = faults;
}

std::optional<std::string> FollowedSettingsPath(const char* path) {
    struct stat info {};
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) {
        return path;  // dangling: nothing to reach through it
    }
    if (stat(resolved, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        errno = EPERM;
        return std::nullopt;
    }
    return resolved;
}

IniDocument LoadProfile(const char* path) {
    if (path == nullptr || *path == '\0') {
        return IniDocument::Parse({});
    }
    const std::optional<std::string> followed = FollowedSettingsPath(path);
    if (!followed) {
        return IniDocument::Parse({});
    }
    const FileContents contents = ReadWholeFile(*followed);
    return IniDocument::Parse(contents.status == ReadStatus::kRead ? contents.bytes
                                                                   : std::string());
}

bool UpdateProfile(const char* path, const std::function<bool(IniDocument&)>& change) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return false;
    }
    const ProfileLock lock(path);
    if (!lock.held()) {
        return false;
    }
    const std::optional<std::string> followed = FollowedSettingsPath(path);
    if (!followed) {
        return false;
    }
    const std::string& target = *followed;
    // Only a missing file may start afresh: one that exists but cannot be read must not be
    // replaced by a file holding nothing but this change.
    const FileContents current = ReadWholeFile(target);
    if (current.status == ReadStatus::kFailed ||
        (current.status == ReadStatus::kRead && !ModeAllowsWrite(target, current.mode))) {
        return false;
    }
    IniDocument document = IniDocument::Parse(current.bytes);
    if (!change(document)) {
        errno = EINVAL;  // the change cannot be stored as it is
        return false;
    }
    const std::string bytes = document.Serialize();
    if (current.status == ReadStatus::kRead && bytes == current.bytes) {
        return true;
    }
    return ReplaceFile(
        target, bytes,
        current.status == ReadStatus::kRead ? std::optional(current.mode) : std::nullopt);
}

}  // namespace profile
