/*
 * Makes a folder with a random name under TMPDIR, or under /tmp when that is unset or empty, and
 * deletes it in the destructor. The path mkdtemp fills in is kept, and put, get and the destructor
 * all build their paths on it. Reading goes through readWholeFile, which also serves paths outside
 * such a folder.
 */
#include "platform/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/file_io.h"

namespace platform {

ScratchFolder::ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/karel-server-XXXXXX";
    // mkdtemp writes over the XXXXXX in place, so it needs a writable buffer ending in a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw std::runtime_error("no temporary folder can be made");
    folder = name.data();
}

ScratchFolder::~ScratchFolder() {
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") ::unlink(joinPath(folder, n).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(folder.c_str());
}

std::string ScratchFolder::put(const std::string& name, const std::string& bytes) {
    const std::string path = joinPath(folder, name);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return "";
    const bool written = writeAll(fd, bytes);
    // An error in writing may show only at close, so close runs whatever writeAll returned.
    return ::close(fd) == 0 && written ? path : "";
}

bool ScratchFolder::get(const std::string& name, std::string& bytes, std::size_t maxBytes) const {
    return readWholeFile(joinPath(folder, name), bytes, maxBytes);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = readAll(fd, bytes, maxBytes);
    ::close(fd);
    return read;
}

}  // namespace platform
