#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/cp437.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/file_save.h"
#include "platform/shared_folder.h"

namespace platform {

namespace {

// One pending error per thread: threads that read files of their own (programs graded side by
// side) never take or keep each other's errors.
thread_local int pendingError = 0;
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

// The path with its directory part made absolute and free of links, so that two spellings of
// one place compare equal; as it stands where the directory cannot be resolved.
std::string canonicalPath(const std::string& path) {
    const std::string directory = directoryOf(path);
    char* real = ::realpath(directory.empty() ? "." : directory.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string canonical = joinPath(real, leafOf(path));
    std::free(real);
    return canonical;
}

// What a name that is not a plain file fails with.
int plainFileError(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

bool refill(FileHandle& file, std::size_t chunk = ReadChunk) {
    if (file.physicalEnd) return false;
    if (file.deadline && std::chrono::steady_clock::now() >= *file.deadline) {
        fail(ETIMEDOUT);
        file.physicalEnd = true;
        file.buffer.clear();
        return false;
    }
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
// passed over without reading it. Stops before the byte that ends the line, or where the bytes
// passed over in this file reach MaxSkippedBytes: the file then counts as ended there.
void skipLineRest(FileHandle& file) {
    for (;;) {
        auto from = file.buffer.begin() + static_cast<long>(file.bufferPosition);
        auto stop = std::find_if(from, file.buffer.end(),
                                 [](char c) { return c == '\r' || c == '\n' || c == CtrlZ; });
        file.skipped += static_cast<std::size_t>(stop - from);
        file.bufferPosition = static_cast<std::size_t>(stop - file.buffer.begin());
        if (stop != file.buffer.end() || file.physicalEnd) return;
        if (file.skipped >= MaxSkippedBytes) {
            file.restNotRead = true;
            file.physicalEnd = true;
            file.buffer.clear();
            file.bufferPosition = 0;
            return;
        }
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

bool writable(const FileHandle& file) { return pendingError == 0 && file.writing; }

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

void ignoreWriteSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool changedOnDisk(const FileStamp& stamp, const std::string& name) {
    std::string path;
    if (!stamp.known || resolveName(name, path) != 0 || followLinks(path) != 0) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;  // nothing there to lose
    bool sameFile = static_cast<std::uint64_t>(st.st_dev) == stamp.device &&
                    static_cast<std::uint64_t>(st.st_ino) == stamp.inode;
    if (!sameFile && canonicalPath(path) != stamp.path) return false;
    return !sameFile || st.st_size != stamp.size || st.st_mtim.tv_sec != stamp.modifiedSeconds ||
           st.st_mtim.tv_nsec != stamp.modifiedNanoseconds;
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

bool openForReading(FileHandle& file, const std::string& name, Deadline deadline) {
    file = FileHandle{};
    if (pendingError != 0) return false;
    refreshSharedFolder();
    std::string path;
    if (int error = resolveName(name, path)) return fail(error);
    // What is not a plain file is not even opened: opening a device or a named pipe may wait,
    // or do something.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fail(errno);
    if (int error = plainFileError(st)) return fail(error);
    // Not blocking: should a named pipe take the file's place meanwhile, it fails below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int error = ::fstat(fd, &st) != 0 ? errno : plainFileError(st);
    if (error != 0) {
        ::close(fd);
        return fail(error);
    }
    file.descriptor = fd;
    file.deadline = deadline;
    std::string itself = path;
    followLinks(itself);
    file.stamp = stampOf(fd, canonicalPath(itself));
    return true;
}

bool createForWriting(FileHandle& file, const std::string& name) {
    // A file-size limit must fail the write like a full disk, not end the program unsaved.
    ignoreWriteSignals();
    file = FileHandle{};
    if (pendingError != 0) return false;
    refreshSharedFolder();
    std::string path;
    if (int error = resolveName(name, path)) return fail(error);
    if (int error = followLinks(path)) return fail(error);
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return fail(errno);
    if (exists) {
        if (int error = plainFileError(st)) return fail(error);
        // The old file is opened as it is to be changed, and closed at once: a file the user
        // may not write stays as it is, whether or not its directory would take a new one.
        int old = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (old < 0) return fail(errno);
        ::close(old);
    } else {
        const std::string directory = directoryOf(path);
        struct stat dir;
        if (::stat(directory.empty() ? "." : directory.c_str(), &dir) != 0) return fail(errno);
        if (!S_ISDIR(dir.st_mode)) return fail(ENOTDIR);
    }
    file.writing = true;
    file.path = canonicalPath(path);
    return true;
}

void closeFile(FileHandle& file) {
    if (file.writing && pendingError == 0) {
        WriteResult written = saveFile(file.path, file.content);
        if (written.error != 0) fail(written.error);
    }
    if (file.descriptor >= 0) ::close(file.descriptor);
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

WriteResult writeWholeFile(const std::string& name, const std::string& bytes) {
    FileHandle file;
    WriteResult written;
    if (createForWriting(file, name))
        written = saveFile(file.path, bytes);
    else
        written.error = takeFileError();
    return written;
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
