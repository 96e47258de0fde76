#include "platform/emergency_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// More copies than anyone keeps; past this the directory counts as refusing.
constexpr int MaxCopyNumber = 999;
// A name has at most 255 bytes; a longer one is cut to leave room for ".save.999".
constexpr std::size_t MaxName = 255;
constexpr std::size_t CopyEndRoom = 9;

// Taken concerns one name and leads to the next number; Refused ends the attempts in that
// directory.
enum class Attempt { Written, Taken, Refused };

struct Outcome {
    Attempt attempt;
    int error;
};

Outcome writeNew(const std::string& path, const std::string& content) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {errno == EEXIST || errno == ELOOP ? Attempt::Taken : Attempt::Refused, errno};
    // The umask may have taken bits away; the copy is the user's alone either way.
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    // Kept now, since close and unlink below may overwrite errno.
    int error = written ? 0 : errno;
    // A write error may be reported only at close, so a failure here also discards the copy.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return {Attempt::Written, 0};
    ::unlink(path.c_str());  // a partial copy would pass for a whole one
    return {Attempt::Refused, error != 0 ? error : EIO};
}

std::string copyName(const std::string& base, int number) {
    std::string name = directoryOf(base) + shortenedLeaf(leafOf(base), MaxName - CopyEndRoom);
    name.append(".save");
    if (number > 0) {
        name.push_back('.');
        name.append(std::to_string(number));
    }
    return name;
}

// The path written, or empty with error set.
std::string writeBeside(const std::string& base, const std::string& content, int& error) {
    for (int number = 0; number <= MaxCopyNumber; ++number) {
        std::string path = copyName(base, number);
        Outcome outcome = writeNew(path, content);
        switch (outcome.attempt) {
            case Attempt::Written:
                return path;
            case Attempt::Taken:
                continue;
            case Attempt::Refused:
                error = outcome.error;
                return std::string();
        }
    }
    error = EEXIST;
    return std::string();
}

}  // namespace

EmergencyCopy writeEmergencyCopy(const std::string& base, const std::string& content,
                                 const std::vector<std::string>& fallbackDirectories) {
    EmergencyCopy copy;
    std::vector<std::string> bases = {base};
    for (std::string directory : fallbackDirectories) {
        if (directory.empty()) continue;
        if (directory.back() != '/') directory += '/';
        // Only the last part of base moves along: "/w/A.KGB" with the fallback "/tmp" becomes
        // "/tmp/A.KGB".
        bases.push_back(directory + leafOf(base));
    }
    for (const std::string& tried : bases) {
        int error = 0;
        copy.written = writeBeside(tried, content, error);
        if (!copy.written.empty()) break;
        // Recorded under the unnumbered name, even when a numbered one met the error.
        copy.refused.push_back({copyName(tried, 0), error});
    }
    return copy;
}

std::string homeDirectory() {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) return std::string();
    return entry->pw_dir;
}

std::string temporaryDirectory() { return P_tmpdir; }

}  // namespace platform
