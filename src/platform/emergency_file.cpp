#include "platform/emergency_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// More copies than anyone keeps; past this the directory counts as refusing.
constexpr int MaxCopyNumber = 999;

enum class Attempt { Written, Taken, Refused };

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

Attempt writeNew(const std::string& path, const std::string& content) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == EEXIST || errno == ELOOP ? Attempt::Taken : Attempt::Refused;
    // The umask may have taken bits away; the copy is the user's alone either way.
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, content);
    written = ::close(fd) == 0 && written;
    if (written) return Attempt::Written;
    ::unlink(path.c_str());  // a partial copy would pass for a whole one
    return Attempt::Refused;
}

std::string copyName(const std::string& base, int number) {
    std::string name = base;
    name.append(".save");
    if (number > 0) {
        name.push_back('.');
        name.append(std::to_string(number));
    }
    return name;
}

bool writeBeside(const std::string& base, const std::string& content, std::string& written) {
    for (int number = 0; number <= MaxCopyNumber; ++number) {
        std::string path = copyName(base, number);
        switch (writeNew(path, content)) {
            case Attempt::Written:
                written = path;
                return true;
            case Attempt::Taken:
                continue;
            case Attempt::Refused:
                return false;
        }
    }
    return false;
}

std::string leafOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string writeEmergencyCopy(const std::string& base, const std::string& content,
                               const std::string& fallbackDirectory) {
    std::string written;
    if (writeBeside(base, content, written)) return written;
    if (fallbackDirectory.empty()) return std::string();
    std::string fallback = fallbackDirectory;
    if (fallback.back() != '/') fallback += '/';
    if (writeBeside(fallback + leafOf(base), content, written)) return written;
    return std::string();
}

std::string homeDirectory() {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) return std::string();
    return entry->pw_dir;
}

}  // namespace platform
