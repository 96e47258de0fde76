/*
 * Gives bytes a path that opens like a file's, and reads a file back into bytes.
 */
#include "platform/byte_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/file_io.h"

namespace platform {

MemoryFile::MemoryFile(const std::string& bytes) : fd(::memfd_create("karel", MFD_CLOEXEC)) {
    if (fd < 0 || !writeAll(fd, bytes)) {
        // A constructor that throws gets no destructor call, so the descriptor is closed here.
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no file in memory can be made");
    }
    // Each open of this path starts at offset 0, wherever writing left fd.
    name = "/proc/self/fd/" + std::to_string(fd);
}

MemoryFile::~MemoryFile() { ::close(fd); }

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The result waits so that a failed read closes fd too.
    const bool read = readAll(fd, bytes, maxBytes);
    ::close(fd);
    return read;
}

}  // namespace platform
