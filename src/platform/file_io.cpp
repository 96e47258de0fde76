/*
 * Splits and joins paths as plain strings, without asking the file system, and moves whole
 * contents through descriptors that the caller opens and closes. Both transfer loops go on after
 * short or interrupted calls and leave the cause of a failure in errno, to be read before another
 * call changes it.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string leafOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::string shortenedLeaf(const std::string& leaf, std::size_t room) {
    constexpr std::size_t HashPart = 9;  // "~" and eight hex digits
    constexpr std::size_t LongestExtension = 16;
    if (leaf.size() <= room) return leaf;
    // The extension stays, so that the name still tells what kind of file it is.
    const std::size_t dot = leaf.rfind('.');
    // A dot in first place starts a hidden name, not an extension; the limit of 16 bytes counts
    // the dot.
    const std::string extension =
        dot != std::string::npos && dot > 0 && leaf.size() - dot <= LongestExtension
            ? leaf.substr(dot)
            : std::string();
    if (room <= HashPart + extension.size()) return leaf.substr(0, room);
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : leaf) hash = (hash ^ c) * 16777619u;
    // With room 200 and ".KGB", keep is 200 - 9 - 4 = 187. The leaf is longer than room, so
    // leaf[keep] below is within it.
    std::size_t keep = room - HashPart - extension.size();
    // A continuation byte (10xxxxxx) would begin the cut-off rest of a character.
    while (keep > 0 && (static_cast<unsigned char>(leaf[keep]) & 0xC0) == 0x80) --keep;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = leaf.substr(0, keep) + "~";
    for (int shift = 28; shift >= 0; shift -= 4) out += Hex[(hash >> shift) & 0xF];
    return out + extension;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The offset is given outright, so the descriptor's own position neither matters nor
        // moves. Nothing is truncated: over a longer file the old tail stays until the caller cuts
        // it.
        ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& bytes, std::size_t maxBytes) {
    constexpr std::size_t Chunk = 1 << 14;
    bytes.clear();
    for (;;) {
        // Read straight into the string: no buffer on a stack that may be small.
        const std::size_t had = bytes.size();
        bytes.resize(had + Chunk);
        ssize_t n = ::read(fd, bytes.data() + had, Chunk);
        // Trimmed back to what arrived; after an error that is the old length, so a retry leaves
        // no gap.
        bytes.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // Checked after each chunk: exactly maxBytes passes, and a refused file leaves its first
        // part in bytes.
        if (bytes.size() > maxBytes) {
            errno = EFBIG;
            return false;
        }
    }
}

void syncDirectoryOf(const std::string& path) {
    std::string directory = directoryOf(path);
    // A bare name has an empty directory part, which stands for the current directory.
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform
