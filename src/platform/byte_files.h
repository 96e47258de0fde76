#pragma once
// Bytes as files and files as bytes, for the server: a hand-in's world, goal and program given
// to the same file readers as Karel's own without putting them on a disk (so that a worker
// killed in the middle leaves nothing behind), and a whole file read at once.

#include <cstddef>
#include <string>

namespace platform {

// An anonymous file in memory holding the bytes, opened by its path while the object lives.
class MemoryFile {
  public:
    // Throws std::runtime_error when no such file can be made.
    explicit MemoryFile(const std::string& bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // "/proc/self/fd/N": what open() takes for it in this process.
    const std::string& path() const { return name; }

  private:
    int fd = -1;
    std::string name;
};

// Reads a whole file (at most maxBytes); false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes);

}  // namespace platform
