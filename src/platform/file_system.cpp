#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/syscall.h>
#include <time.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <utility>

#include "platform/cp437.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/file_save.h"
#include "platform/shared_folder.h"

namespace platform {

namespace {

constexpr std::size_t ReadChunk = 4096;
constexpr std::size_t SkipChunk = 1 << 16;
constexpr char CtrlZ = 0x1A;
constexpr int MaxLinkDepth = 40;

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

// The OS path of a file name, or an errno value.
int resolveName(const std::string& name, Names names, std::string& path) {
    if (name.empty()) return ENOENT;
    if (names == Names::Os) {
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

std::vector<DirectoryEntry> collectEntries(const std::string& pattern) {
    std::vector<DirectoryEntry> entries;
    std::size_t split = lastSeparator(pattern);
    std::string namePattern = pattern;
    std::string directory;
    if (split != std::string::npos) {
        namePattern = pattern.substr(split + 1);
        directory = resolveCase(toOsPath(pattern.substr(0, split + 1)));
    }
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return entries;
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
    return entries;
}

}  // namespace

void ignoreWriteSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

bool changedOnDisk(const FileStamp& stamp, const std::string& name) {
    std::string path;
    if (!stamp.known || resolveName(name, Names::Typed, path) != 0 || followLinks(path) != 0)
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;  // nothing there to lose
    bool sameFile = static_cast<std::uint64_t>(st.st_dev) == stamp.device &&
                    static_cast<std::uint64_t>(st.st_ino) == stamp.inode;
    if (!sameFile && canonicalPath(path) != stamp.path) return false;
    return !sameFile || st.st_size != stamp.size || st.st_mtim.tv_sec != stamp.modifiedSeconds ||
           st.st_mtim.tv_nsec != stamp.modifiedNanoseconds;
}

bool osPathOf(const std::string& name, std::string& path) {
    return resolveName(name, Names::Typed, path) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::string pathA;
    std::string pathB;
    struct stat stA;
    struct stat stB;
    return resolveName(a, Names::Typed, pathA) == 0 && resolveName(b, Names::Typed, pathB) == 0 &&
           ::stat(pathA.c_str(), &stA) == 0 && ::stat(pathB.c_str(), &stB) == 0 &&
           stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

Result<FileReader> FileReader::open(const std::string& name, Deadline deadline, Names names) {
    refreshSharedFolder();
    std::string path;
    if (int error = resolveName(name, names, path)) return Failure{error};
    // What is not a plain file is not even opened: opening a device or a named pipe may wait,
    // or do something.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Failure{errno};
    if (int error = plainFileError(st)) return Failure{error};
    // Not blocking: should a named pipe take the file's place meanwhile, it fails below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failure{errno};
    int error = ::fstat(fd, &st) != 0 ? errno : plainFileError(st);
    if (error != 0) {
        ::close(fd);
        return Failure{error};
    }
    // A stamp from the status just taken. Karel compares its path with a later save's, so it
    // names the file itself, links followed; karel-check only finds a file's leftovers by it,
    // and takes the name as given (no more calls for each of a class's files).
    std::string itself = path;
    if (names == Names::Typed) {
        followLinks(itself);
        itself = canonicalPath(itself);
    }
    return FileReader(fd, deadline, stampOf(st, itself));
}

FileReader::FileReader(int fd, Deadline until, FileStamp stamp)
    : descriptor(fd), deadline(until), opened(std::move(stamp)) {}

namespace {

#ifndef __EMSCRIPTEN__
// The signal that interrupts a read at its deadline; its handler does nothing, and it is set
// without SA_RESTART, so that the read returns EINTR. Only a process that reads with a
// deadline (karel-check with --timeout) ever sets it.
constexpr int ReadAlarmSignal = SIGALRM;

void ignoreAlarm(int) {}

bool alarmHandled() {
    static const bool handled = [] {
        struct sigaction action {};
        action.sa_handler = ignoreAlarm;
        sigemptyset(&action.sa_mask);
        return ::sigaction(ReadAlarmSignal, &action, nullptr) == 0;
    }();
    return handled;
}

// A timer that sends the signal to the calling thread alone; false when there is none.
bool makeAlarm(void*& made) {
    if (!alarmHandled()) return false;
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = ReadAlarmSignal;
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    timer_t timer;
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return false;
    made = timer;
    return true;
}

// Armed at the deadline and every 10 ms after it: a signal that comes just before the read
// begins is followed by another.
void armAlarm(void* timer, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration(std::chrono::microseconds(1)));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    struct itimerspec when {};
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    when.it_interval.tv_nsec = 10'000'000;
    ::timer_settime(static_cast<timer_t>(timer), 0, &when, nullptr);
}

void disarmAlarm(void* timer) {
    struct itimerspec never {};
    ::timer_settime(static_cast<timer_t>(timer), 0, &never, nullptr);
}

void deleteAlarm(void* timer) { ::timer_delete(static_cast<timer_t>(timer)); }
#else
// The page reads its files from memory: nothing there waits.
bool makeAlarm(void*&) { return false; }
void armAlarm(void*, std::chrono::steady_clock::time_point) {}
void disarmAlarm(void*) {}
void deleteAlarm(void*) {}
#endif

}  // namespace

FileReader::FileReader(FileReader&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)),
      deadline(other.deadline),
      opened(std::move(other.opened)),
      buffer(std::move(other.buffer)),
      bufferPosition(other.bufferPosition),
      physicalEnd(other.physicalEnd),
      skippedBytes(other.skippedBytes),
      stoppedSkipping(other.stoppedSkipping),
      hasAlarm(std::exchange(other.hasAlarm, false)),
      alarm(other.alarm) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = std::exchange(other.descriptor, -1);
        deadline = other.deadline;
        opened = std::move(other.opened);
        buffer = std::move(other.buffer);
        bufferPosition = other.bufferPosition;
        physicalEnd = other.physicalEnd;
        skippedBytes = other.skippedBytes;
        stoppedSkipping = other.stoppedSkipping;
        if (hasAlarm) deleteAlarm(alarm);
        hasAlarm = std::exchange(other.hasAlarm, false);
        alarm = other.alarm;
    }
    return *this;
}

FileReader::~FileReader() {
    if (descriptor >= 0) ::close(descriptor);
    if (hasAlarm) deleteAlarm(alarm);
}

// One read into the buffer; with a deadline, one that is still waiting then is interrupted
// and fails with ETIMEDOUT.
ssize_t FileReader::readWithinDeadline(std::size_t chunk) {
    if (!deadline) {
        ssize_t n;
        do {
            n = readFileBytes(descriptor, buffer.data(), chunk);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    if (!hasAlarm) hasAlarm = makeAlarm(alarm);
    for (;;) {
        if (std::chrono::steady_clock::now() >= *deadline) {
            errno = ETIMEDOUT;
            return -1;
        }
        if (hasAlarm) armAlarm(alarm, *deadline);
        ssize_t n = readFileBytes(descriptor, buffer.data(), chunk);
        const int error = errno;
        if (hasAlarm) disarmAlarm(alarm);
        if (n >= 0 || error != EINTR) {
            errno = error;
            return n;
        }
    }
}

// Reads the next chunk into the buffer; filled tells whether there is anything in it.
int FileReader::refill(std::size_t chunk, bool& filled) {
    filled = false;
    if (physicalEnd) return 0;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
        physicalEnd = true;
        buffer.clear();
        return ETIMEDOUT;
    }
    buffer.resize(chunk);
    bufferPosition = 0;
    const ssize_t n = readWithinDeadline(chunk);
    const int error = n < 0 ? errno : 0;
    if (n <= 0) {
        physicalEnd = true;
        buffer.clear();
        return error;
    }
    buffer.resize(static_cast<std::size_t>(n));
    filled = true;
    return 0;
}

// The rest of a line that is already long enough: a line end or Ctrl+Z is looked for in the
// whole buffer at once, and a hole in a sparse file (zero bytes, none of which ends a line) is
// passed over without reading it. Stops before the byte that ends the line, or where the bytes
// passed over in this file reach MaxSkippedBytes: the file then counts as ended there.
int FileReader::skipLineRest() {
    for (;;) {
        auto from = buffer.begin() + static_cast<long>(bufferPosition);
        auto stop = std::find_if(from, buffer.end(),
                                 [](char c) { return c == '\r' || c == '\n' || c == CtrlZ; });
        skippedBytes += static_cast<std::size_t>(stop - from);
        bufferPosition = static_cast<std::size_t>(stop - buffer.begin());
        if (stop != buffer.end() || physicalEnd) return 0;
        if (skippedBytes >= MaxSkippedBytes) {
            stoppedSkipping = true;
            physicalEnd = true;
            buffer.clear();
            bufferPosition = 0;
            return 0;
        }
        off_t here = ::lseek(descriptor, 0, SEEK_CUR);
        if (here >= 0 && ::lseek(descriptor, here, SEEK_DATA) < 0 && errno == ENXIO) {
            physicalEnd = true;  // nothing but a hole up to the end
            buffer.clear();
            bufferPosition = 0;
            return 0;
        }
        bool filled = false;
        if (int error = refill(SkipChunk, filled)) return error;
        if (!filled) return 0;
    }
}

// The next byte without taking it; got is false at the physical end.
int FileReader::peek(char& c, bool& got) {
    got = false;
    if (bufferPosition >= buffer.size()) {
        bool filled = false;
        if (int error = refill(ReadChunk, filled)) return error;
        if (!filled) return 0;
    }
    c = buffer[bufferPosition];
    got = true;
    return 0;
}

Result<bool> FileReader::atEndOfText() {
    char c = 0;
    bool got = false;
    if (int error = peek(c, got)) return Failure{error};
    return !got || c == CtrlZ;
}

Result<bool> FileReader::skipIfNext(std::string_view bytes) {
    char c = 0;
    bool got = false;
    if (int error = peek(c, got)) return Failure{error};
    if (!got || buffer.size() - bufferPosition < bytes.size() ||
        std::string_view(buffer.data() + bufferPosition, bytes.size()) != bytes)
        return false;
    bufferPosition += bytes.size();
    return true;
}

Result<std::string> FileReader::readTextLine(std::size_t maxLength) {
    std::string line;
    char c = 0;
    bool got = false;
    for (;;) {
        if (int error = peek(c, got)) return Failure{error};
        if (!got || c == CtrlZ) break;
        ++bufferPosition;
        if (c == '\r') {
            if (int error = peek(c, got)) return Failure{error};
            if (got && c == '\n') ++bufferPosition;
            break;
        }
        if (c == '\n') break;
        if (line.size() < maxLength) {
            line += c;
        } else if (int error = skipLineRest()) {
            return Failure{error};
        }
    }
    return line;
}

int FileReader::readRecord(void* record, std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) {
        if (bufferPosition >= buffer.size()) {
            bool filled = false;
            if (int error = refill(size - bytes.size(), filled)) return error;
            if (!filled) break;
        }
        std::size_t take = std::min(size - bytes.size(), buffer.size() - bufferPosition);
        bytes.append(buffer.data() + bufferPosition, take);
        bufferPosition += take;
    }
    if (bytes.size() < size) return ENODATA;
    std::memcpy(record, bytes.data(), size);
    return 0;
}

// The OS path that saving name writes: symbolic links followed, the directory there; 0 or the
// errno value that fails the save at once (a file the user may not write among them).
int pathToWrite(const std::string& name, Names names, std::string& path) {
    if (int error = resolveName(name, names, path)) return error;
    if (int error = followLinks(path)) return error;
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (int error = plainFileError(st)) return error;
        // The old file is opened as it is to be changed, and closed at once: a file the user
        // may not write stays as it is, whether or not its directory would take a new one.
        int old = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (old < 0) return errno;
        ::close(old);
    } else {
        const std::string directory = directoryOf(path);
        struct stat dir;
        if (::stat(directory.empty() ? "." : directory.c_str(), &dir) != 0) return errno;
        if (!S_ISDIR(dir.st_mode)) return ENOTDIR;
    }
    path = canonicalPath(path);
    return 0;
}

WriteResult writeWholeFile(const std::string& name, const std::string& bytes, Names names) {
    refreshSharedFolder();
    std::string path;
    if (int error = pathToWrite(name, names, path)) {
        WriteResult failed;
        failed.error = error;
        return failed;
    }
    return saveFile(path, bytes);
}

// Weak: the tests link a definition of their own.
[[gnu::weak]] ssize_t readFileBytes(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

std::vector<DirectoryEntry> matchingEntries(const std::string& pattern) {
    refreshSharedFolder();
    if (hasDrive(pattern)) return {};
    return collectEntries(pattern);
}

bool matchesWildcards(const std::string& pattern, const std::string& name) {
    auto [patternName, patternExtension] = nameAndExtension(pattern);
    auto [baseName, extension] = nameAndExtension(name);
    return matchesPart(patternName, baseName) && matchesPart(patternExtension, extension);
}

}  // namespace platform
