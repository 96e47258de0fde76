#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "platform/cp437.h"
#include "platform/file_names.h"
#include "platform/shared_folder.h"

namespace platform {

namespace {

int pendingError = 0;
bool osNames = false;

constexpr std::size_t ReadChunk = 4096;
constexpr std::size_t SkipChunk = 1 << 16;
constexpr char CtrlZ = 0x1A;
constexpr int MaxLinkDepth = 40;

bool fail(int error) {
    if (pendingError == 0) pendingError = error;
    return false;
}

std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(foldCase(static_cast<std::uint8_t>(c)));
    return out;
}

std::string toOsPath(const std::string& cp437) {
    std::string slashes = cp437;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    return cp437ToUtf8(slashes);
}

// The CP437 form of a name from the disk; false when CP437 cannot show it exactly, so that
// the name could not be typed back.
bool fromOsName(const std::string& utf8, std::string& cp437) {
    cp437 = utf8ToCp437(utf8);
    return cp437ToUtf8(cp437) == utf8;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The directory part of an OS path with its final "/", or empty.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The one entry of directory whose name equals name apart from case, if there is exactly one.
bool uniqueCaseMatch(const std::string& directory, const std::string& name, std::string& match) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return false;
    const std::string wanted = folded(utf8ToCp437(name));
    int count = 0;
    while (const dirent* e = ::readdir(dir)) {
        std::string shown;
        if (!fromOsName(e->d_name, shown) || folded(shown) != wanted) continue;
        match = e->d_name;
        ++count;
    }
    ::closedir(dir);
    return count == 1;
}

// Each part of the path that does not exist as written but exists once with other case is
// replaced by that entry, as on a file system that ignores case.
std::string resolveCase(const std::string& osPath) {
    std::string resolved = !osPath.empty() && osPath[0] == '/' ? "/" : "";
    std::size_t start = 0;
    while (start <= osPath.size()) {
        std::size_t end = osPath.find('/', start);
        if (end == std::string::npos) end = osPath.size();
        std::string part = osPath.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::string candidate = joinPath(resolved, part);
        struct stat st;
        std::string match;
        if (part != "." && part != ".." && ::lstat(candidate.c_str(), &st) != 0 &&
            uniqueCaseMatch(resolved, part, match))
            candidate = joinPath(resolved, match);
        resolved = candidate;
    }
    return resolved;
}

// The OS path of a file name typed by the user, or an errno value.
int resolveName(const std::string& name, std::string& path) {
    if (name.empty()) return ENOENT;
    if (osNames) {
        path = name;
        return 0;
    }
    if (hasDrive(name)) return ENODEV;
    if (name.find_first_of("*?") != std::string::npos) return EINVAL;
    if (isSeparator(name.back())) return EISDIR;
    path = resolveCase(toOsPath(name));
    return 0;
}

// Follows symbolic links to the file that is to be written; a missing file ends the chain.
int followLinks(std::string& path) {
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
        ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        target.resize(static_cast<std::size_t>(length));
        path = target[0] == '/' ? target : directoryOf(path) + target;
    }
    return ELOOP;
}

// A new, empty file beside path, hidden from the listing, that nobody else has opened.
int createTemporary(const std::string& path, std::string& temporary) {
    static unsigned counter = 0;
    const std::string base = path.substr(directoryOf(path).size()).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = directoryOf(path) + "." + base + ".karel-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter++);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n =
            ::pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a file system that cannot sync a directory has nothing
// more to offer, so its refusal is not an error.
void syncDirectory(const std::string& path) {
    std::string directory = directoryOf(path);
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The new file goes to the disk in full, then takes the old one's place in one step.
int writeAndReplace(FileHandle& file) {
    int error = 0;
    if (!writeAll(file.descriptor, file.content) || ::fsync(file.descriptor) != 0) error = errno;
    if (::close(file.descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(file.temporary.c_str(), file.path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(file.temporary.c_str());
        return error;
    }
    syncDirectory(file.path);
    return 0;
}

// Where no new file can be made, the old one is overwritten; the room is reserved first, so a
// full disk fails before any byte changes.
int writeInPlace(FileHandle& file) {
    int fd = file.descriptor;
    const auto size = static_cast<off_t>(file.content.size());
    int error = 0;
    if (size > 0 && ::fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        error = errno;
    if (error == 0 &&
        (!writeAll(fd, file.content) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

bool keepOpenInPlace(FileHandle& file, int fd) {
    file.descriptor = fd;
    file.inPlace = true;
    return true;
}

void finishWriting(FileHandle& file) {
    if (pendingError != 0) {
        ::close(file.descriptor);
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
        return;
    }
    int error = file.inPlace ? writeInPlace(file) : writeAndReplace(file);
    if (error == 0) error = keepInSharedFolder(file.path);
    if (error != 0) fail(error);
}

bool refill(FileHandle& file, std::size_t chunk = ReadChunk) {
    if (file.physicalEnd) return false;
    file.buffer.resize(chunk);
    file.bufferPosition = 0;
    ssize_t n;
    do {
        n = ::read(file.descriptor, file.buffer.data(), file.buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(errno);
    if (n <= 0) {
        file.physicalEnd = true;
        file.buffer.clear();
        return false;
    }
    file.buffer.resize(static_cast<std::size_t>(n));
    return true;
}

// The rest of a line that is already long enough: a line end or Ctrl+Z is looked for in the
// whole buffer at once, and a hole in a sparse file (zero bytes, none of which ends a line) is
// passed over without reading it. Stops before the byte that ends the line.
void skipLineRest(FileHandle& file) {
    for (;;) {
        auto from = file.buffer.begin() + static_cast<long>(file.bufferPosition);
        auto stop = std::find_if(from, file.buffer.end(),
                                 [](char c) { return c == '\r' || c == '\n' || c == CtrlZ; });
        file.bufferPosition = static_cast<std::size_t>(stop - file.buffer.begin());
        if (stop != file.buffer.end() || file.physicalEnd) return;
        off_t here = ::lseek(file.descriptor, 0, SEEK_CUR);
        if (here >= 0 && ::lseek(file.descriptor, here, SEEK_DATA) < 0 && errno == ENXIO) {
            file.physicalEnd = true;  // nothing but a hole up to the end
            file.buffer.clear();
            file.bufferPosition = 0;
            return;
        }
        if (!refill(file, SkipChunk)) return;
    }
}

bool peek(FileHandle& file, char& c) {
    if (file.bufferPosition >= file.buffer.size() && !refill(file)) return false;
    c = file.buffer[file.bufferPosition];
    return true;
}

bool readable(const FileHandle& file) {
    return pendingError == 0 && file.descriptor >= 0 && !file.writing;
}

bool writable(const FileHandle& file) {
    return pendingError == 0 && file.descriptor >= 0 && file.writing;
}

// Splits a name for DOS matching: "." and ".." have no extension.
std::pair<std::string, std::string> nameAndExtension(const std::string& s) {
    std::size_t dot = s.rfind('.');
    if (s == "." || s == ".." || dot == std::string::npos) return {s, ""};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

bool matchesPart(const std::string& pattern, const std::string& name) {
    std::size_t n = 0;
    for (char p : pattern) {
        if (p == '*') return true;
        if (p == '?') {
            if (n < name.size()) ++n;
            continue;
        }
        if (n >= name.size() ||
            foldCase(static_cast<std::uint8_t>(p)) != foldCase(static_cast<std::uint8_t>(name[n])))
            return false;
        ++n;
    }
    return n == name.size();
}

bool isDirectory(const std::string& directory, const dirent& e) {
    if (e.d_type == DT_DIR) return true;
    if (e.d_type != DT_LNK && e.d_type != DT_UNKNOWN) return false;
    struct stat st;
    return ::stat(joinPath(directory, e.d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "." and ".." first, then descending by name without regard to case.
bool searchOrder(const DirectoryEntry& a, const DirectoryEntry& b) {
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
    return std::make_tuple(folded(a.name), a.name) > std::make_tuple(folded(b.name), b.name);
}

void collectEntries(std::vector<DirectoryEntry>& entries, const std::string& pattern) {
    std::size_t split = lastSeparator(pattern);
    std::string namePattern = pattern;
    std::string directory;
    if (split != std::string::npos) {
        namePattern = pattern.substr(split + 1);
        directory = resolveCase(toOsPath(pattern.substr(0, split + 1)));
    }
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = ::readdir(dir)) {
        DirectoryEntry entry;
        if (!fromOsName(e->d_name, entry.name)) continue;
        bool hidden = entry.name[0] == '.' && entry.name != "." && entry.name != "..";
        if (hidden || !matchesWildcards(namePattern, entry.name)) continue;
        entry.directory = isDirectory(directory, *e);
        entries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), searchOrder);
}

}  // namespace

int takeFileError() {
    int error = pendingError;
    pendingError = 0;
    return error;
}

void setOsNames(bool on) { osNames = on; }

bool osPathOf(const std::string& name, std::string& path) { return resolveName(name, path) == 0; }

bool sameFile(const std::string& a, const std::string& b) {
    std::string pathA;
    std::string pathB;
    struct stat stA;
    struct stat stB;
    return resolveName(a, pathA) == 0 && resolveName(b, pathB) == 0 &&
           ::stat(pathA.c_str(), &stA) == 0 && ::stat(pathB.c_str(), &stB) == 0 &&
           stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

bool openForReading(FileHandle& file, const std::string& name) {
    file = FileHandle{};
    if (pendingError != 0) return false;
    refreshSharedFolder();
    std::string path;
    if (int error = resolveName(name, path)) return fail(error);
    // Not blocking: a named pipe must fail like any other file that is not a plain file.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat st;
    int error = ::fstat(fd, &st) != 0 ? errno
                : S_ISDIR(st.st_mode) ? EISDIR
                : S_ISREG(st.st_mode) ? 0
                                      : EINVAL;
    if (error != 0) {
        ::close(fd);
        return fail(error);
    }
    file.descriptor = fd;
    return true;
}

bool createForWriting(FileHandle& file, const std::string& name) {
    // A file-size limit must fail the write like a full disk, not end the program unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    file = FileHandle{};
    if (pendingError != 0) return false;
    refreshSharedFolder();
    std::string path;
    if (int error = resolveName(name, path)) return fail(error);
    if (int error = followLinks(path)) return fail(error);
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists && !S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    file.writing = true;
    file.path = path;
    // The old file is opened as it is to be changed: a file the user may not write stays as
    // it is, whether or not its directory would take a new one.
    int old = -1;
    if (exists) {
        old = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (old < 0) {
            int error = errno;
            file = FileHandle{};
            return fail(error);
        }
    }
    // Every name of a file with hard links must see the new content, so it is written in place.
    if (exists && st.st_nlink > 1) return keepOpenInPlace(file, old);
    int fd = createTemporary(path, file.temporary);
    if (fd < 0) {
        int error = errno;
        file.temporary.clear();
        // Where the directory takes no new file, the old one is overwritten.
        if (exists && (error == EACCES || error == EPERM)) return keepOpenInPlace(file, old);
        if (old >= 0) ::close(old);
        file = FileHandle{};
        return fail(error);
    }
    if (!exists) {
        file.descriptor = fd;
        return true;
    }
    // The new file takes the old one's owner, group and permission bits (the owner first: a
    // change of owner clears the set-id bits). Who may not give it that owner writes in place.
    struct stat made;
    bool sameOwner =
        (::fstat(fd, &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid) ||
        ::fchown(fd, st.st_uid, st.st_gid) == 0;
    if (!sameOwner) {
        ::close(fd);
        ::unlink(file.temporary.c_str());
        file.temporary.clear();
        return keepOpenInPlace(file, old);
    }
    ::close(old);
    file.descriptor = fd;
    if (::fchmod(fd, st.st_mode & 07777) == 0) return true;
    int error = errno;
    ::close(fd);
    ::unlink(file.temporary.c_str());
    file = FileHandle{};
    return fail(error);
}

void closeFile(FileHandle& file) {
    if (file.descriptor >= 0) {
        if (file.writing)
            finishWriting(file);
        else
            ::close(file.descriptor);
    }
    file = FileHandle{};
}

bool endOfText(FileHandle& file) {
    char c;
    return !readable(file) || !peek(file, c) || c == CtrlZ;
}

bool readTextLine(FileHandle& file, std::string& line, std::size_t maxLength) {
    line.clear();
    if (endOfText(file)) return false;
    char c;
    while (peek(file, c) && c != CtrlZ) {
        ++file.bufferPosition;
        if (c == '\r') {
            if (peek(file, c) && c == '\n') ++file.bufferPosition;
            break;
        }
        if (c == '\n') break;
        if (line.size() < maxLength)
            line += c;
        else
            skipLineRest(file);
    }
    return pendingError == 0;
}

void writeTextLine(FileHandle& file, const std::string& line) {
    if (!writable(file)) return;
    file.content += line;
    file.content += "\r\n";
}

bool readRecord(FileHandle& file, void* record, std::size_t size) {
    if (!readable(file)) return false;
    std::string bytes;
    // Nothing beyond the record is read: a world file with more in it is read no further.
    while (bytes.size() < size) {
        if (file.bufferPosition >= file.buffer.size() && !refill(file, size - bytes.size())) break;
        std::size_t take = std::min(size - bytes.size(), file.buffer.size() - file.bufferPosition);
        bytes.append(file.buffer.data() + file.bufferPosition, take);
        file.bufferPosition += take;
    }
    if (bytes.size() < size) return fail(pendingError != 0 ? pendingError : ENODATA);
    std::memcpy(record, bytes.data(), size);
    return true;
}

void writeRecord(FileHandle& file, const void* record, std::size_t size) {
    if (!writable(file)) return;
    file.content.append(static_cast<const char*>(record), size);
}

int writeWholeFile(const std::string& name, const std::string& bytes) {
    FileHandle file;
    createForWriting(file, name);
    writeRecord(file, bytes.data(), bytes.size());
    closeFile(file);
    return takeFileError();
}

bool findFirst(DirectorySearch& search, const std::string& pattern, DirectoryEntry& entry) {
    search = DirectorySearch{};
    refreshSharedFolder();
    if (!hasDrive(pattern)) collectEntries(search.entries, pattern);
    return findNext(search, entry);
}

bool findNext(DirectorySearch& search, DirectoryEntry& entry) {
    if (search.next >= search.entries.size()) return false;
    entry = search.entries[search.next++];
    return true;
}

bool matchesWildcards(const std::string& pattern, const std::string& name) {
    auto [patternName, patternExtension] = nameAndExtension(pattern);
    auto [baseName, extension] = nameAndExtension(name);
    return matchesPart(patternName, baseName) && matchesPart(patternExtension, extension);
}

}  // namespace platform
