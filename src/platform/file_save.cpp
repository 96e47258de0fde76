#include "platform/file_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "platform/emergency_file.h"
#include "platform/file_io.h"
#include "platform/shared_folder.h"

namespace platform {

namespace {

// A longer name is cut, so that the name with its decoration stays within the 255 bytes a
// name may have.
constexpr std::size_t MaxLeaf = 200;
// A save in place holds the old content in memory for its backup. A file larger than this is
// not a program or a world, and is left as it is.
constexpr std::size_t MaxBackupBytes = std::size_t{64} << 20;
const std::string Mark = ".karel-";
const std::string BackupEnd = ".backup";

std::string leafPart(const std::string& path) { return leafOf(path).substr(0, MaxLeaf); }

// ".karel-PID-N": the process that made the file, and the attempt that found the name free.
std::string processTag(int attempt) {
    return Mark + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// A new file by the first of makeName's names (one for each attempt) that is free, which
// nobody else has opened, never through a symbolic link.
int createUnique(const std::function<std::string(int)>& makeName, mode_t mode, std::string& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = makeName(attempt);
        int fd;
        do {
            fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// --- Extended attributes (access control lists among them: system.posix_acl_access) ---

#ifdef __EMSCRIPTEN__

// The page's files keep no attributes, and its C library has no calls for them.
int copyAttributes(const std::string&, int) { return 0; }

#else

// The names of a file's attributes; a file system that keeps none has none. 0 or an errno
// value.
int attributeNames(const std::function<ssize_t(char*, std::size_t)>& list,
                   std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
        std::string all(static_cast<std::size_t>(size), '\0');
        ssize_t got = size > 0 ? list(all.data(), all.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;  // grew in between
        if (got < 0) return errno;
        all.resize(static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < all.size();) {
            std::size_t end = all.find('\0', at);
            if (end == std::string::npos) end = all.size();
            if (end > at) names.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return 0;
    }
}

int attributeValue(const std::string& path, const std::string& name, std::string& value) {
    for (;;) {
        ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.assign(static_cast<std::size_t>(size), '\0');
        ssize_t got =
            size > 0 ? ::getxattr(path.c_str(), name.c_str(), value.data(), value.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno;
        value.resize(static_cast<std::size_t>(got));
        return 0;
    }
}

// The file open at to gets exactly the attributes of the file at from: those it got by being
// made (a directory's default access control list) go, the old file's come. 0 or an errno
// value.
int copyAttributes(const std::string& from, int to) {
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (int error = attributeNames(
            [&](char* list, std::size_t size) { return ::listxattr(from.c_str(), list, size); },
            wanted))
        return error;
    if (int error = attributeNames(
            [&](char* list, std::size_t size) { return ::flistxattr(to, list, size); }, present))
        return error;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            return errno;
    std::string value;
    for (const std::string& name : wanted) {
        if (int error = attributeValue(from, name, value)) return error;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
    }
    return 0;
}

#endif

// --- The replacement: a new file takes the old one's place ---

enum class Way { Done, InPlace };

Way replace(const std::string& path, const std::string& bytes, const struct stat* old,
            WriteResult& result) {
    std::string temporary;
    // The user's alone until it has the old file's permissions.
    int fd = createUnique(
        [&](int attempt) { return directoryOf(path) + "." + leafPart(path) + processTag(attempt); },
        old != nullptr ? 0600 : 0666, temporary);
    if (fd < 0) {
        // Where the directory takes no new file, the old one is overwritten.
        if (old != nullptr && (errno == EACCES || errno == EPERM)) return Way::InPlace;
        result.error = errno;
        return Way::Done;
    }
    auto drop = [&] {
        ::close(fd);
        ::unlink(temporary.c_str());
    };
    auto fail = [&](int error) {
        drop();
        result.error = error;
        return Way::Done;
    };
    if (int injected = saveFault(SaveStep::TemporaryCreated)) return fail(injected);
    if (old != nullptr) {
        // The owner first: a change of owner clears the set-id bits. Who may not give the new
        // file that owner, or one of the old file's attributes, writes in place.
        struct stat made;
        if (::fstat(fd, &made) != 0) return fail(errno);
        if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            drop();
            return Way::InPlace;
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) return fail(errno);
        // After the mode: an access control list sets the group bits of the mode (its mask).
        if (copyAttributes(path, fd) != 0) {
            drop();
            return Way::InPlace;
        }
    }
    if (!writeAll(fd, bytes)) return fail(errno);
    if (int injected = saveFault(SaveStep::TemporaryWritten)) return fail(injected);
    if (::fsync(fd) != 0) return fail(errno);
    result.stamp = stampOf(fd, path);
    if (::close(fd) != 0) {
        result.error = errno;
        ::unlink(temporary.c_str());
        return Way::Done;
    }
    int injected = saveFault(SaveStep::Replacing);
    if (injected != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        result.error = injected != 0 ? injected : errno;
        ::unlink(temporary.c_str());
        return Way::Done;
    }
    syncDirectoryOf(path);
    return Way::Done;
}

// --- The write in place, with a backup ---

// The places a backup may go, in order: beside the file, then where the emergency copies go.
std::vector<std::string> backupPlaces(const std::string& path) {
    std::vector<std::string> places = {directoryOf(path)};
    for (const std::string& place : {homeDirectory(), temporaryDirectory()})
        if (!place.empty()) places.push_back(place);
    return places;
}

// The old content, whole, in a new file of the user's alone; 0 and its name in backup, or the
// errno value of the first place's failure.
int writeBackup(const std::string& path, const std::string& before, std::string& backup) {
    int firstError = 0;
    for (const std::string& place : backupPlaces(path)) {
        std::string made;
        int fd = createUnique(
            [&](int attempt) {
                return joinPath(place, leafPart(path) + processTag(attempt) + BackupEnd);
            },
            0600, made);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            // The umask may have taken bits away, never added them; 0600 either way.
            if (::fchmod(fd, 0600) != 0 || !writeAll(fd, before)) error = errno;
            if (error == 0) error = saveFault(SaveStep::BackupWritten);
            if (error == 0 && ::fsync(fd) != 0) error = errno;
            if (::close(fd) != 0 && error == 0) error = errno;
            if (error == 0) {
                syncDirectoryOf(made);
                backup = made;
                return 0;
            }
            ::unlink(made.c_str());
        }
        if (firstError == 0) firstError = error;
    }
    return firstError;
}

// Overwrites the file at path with bytes. touched tells whether a byte of it may have changed.
int overwrite(const std::string& path, const std::string& bytes, bool& touched, FileStamp* stamp) {
    touched = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const auto size = static_cast<off_t>(bytes.size());
    int error = 0;
    // The room first, beyond the end and without changing the file: a full disk fails here.
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        error = errno;
    if (error == 0) {
        touched = true;
        if (!writeAll(fd, bytes)) error = errno;
    }
    if (error == 0 && stamp != nullptr) error = saveFault(SaveStep::InPlaceWritten);
    if (error == 0 && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)) error = errno;
    if (error == 0 && stamp != nullptr) *stamp = stampOf(fd, path);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

void saveInPlace(const std::string& path, const std::string& bytes, WriteResult& result) {
    std::string before;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return;
    }
    bool gotOld;
    try {
        gotOld = readAll(fd, before, MaxBackupBytes);
    } catch (const std::bad_alloc&) {
        gotOld = false;
        errno = ENOMEM;
    }
    int error = gotOld ? 0 : errno;
    ::close(fd);
    std::string backup;
    if (error == 0) error = writeBackup(path, before, backup);
    if (error != 0) {
        result.error = error;
        return;
    }
    bool touched = false;
    result.error = overwrite(path, bytes, touched, &result.stamp);
    if (result.error == 0) saveFault(SaveStep::InPlaceDone);
    // After a failure the old content goes back where it was; only if that fails too does
    // the backup stay, for the user to find.
    auto restored = [&] {
        if (saveFault(SaveStep::Restoring) != 0) return false;
        bool again = false;
        return overwrite(path, before, again, nullptr) == 0;
    };
    bool whole = result.error == 0 || !touched || restored();
    if (whole) {
        ::unlink(backup.c_str());
        syncDirectoryOf(backup);
    } else {
        result.keptBackup = backup;
    }
}

// --- What killed saves left ---

// The process id in "<leaf>.karel-PID-N<end>", or 0 when name is not such a name.
long leftoverProcess(const std::string& name, const std::string& start, const std::string& end) {
    if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return 0;
    const std::string middle = name.substr(start.size(), name.size() - start.size() - end.size());
    std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return 0;
    auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string pid = middle.substr(0, dash);
    if (pid.size() > 9 || !digits(pid) || !digits(middle.substr(dash + 1))) return 0;
    return std::strtol(pid.c_str(), nullptr, 10);
}

bool processGone(long pid) {
    return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
           errno == ESRCH;
}

// Removes from directory the files named by start and end whose process no longer exists;
// where ownOnly, only the user's own.
void removeLeftovers(const std::string& directory, const std::string& start, const std::string& end,
                     bool ownOnly) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> gone;
    while (const dirent* e = ::readdir(dir))
        if (processGone(leftoverProcess(e->d_name, start, end))) gone.push_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : gone) {
        const std::string leftover = joinPath(directory, name);
        struct stat st;
        if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            (!ownOnly || st.st_uid == ::geteuid()))
            ::unlink(leftover.c_str());
    }
}

void removeLeftoversOf(const std::string& path) {
    const std::string leaf = leafPart(path);
    removeLeftovers(directoryOf(path), "." + leaf + Mark, "", false);
    const std::vector<std::string> places = backupPlaces(path);
    for (std::size_t i = 0; i < places.size(); ++i)
        removeLeftovers(places[i], leaf + Mark, BackupEnd, i > 0);
}

}  // namespace

FileStamp stampOf(int descriptor, const std::string& path) {
    FileStamp stamp;
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return stamp;
    stamp.known = true;
    stamp.path = path;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

WriteResult saveFile(const std::string& path, const std::string& bytes) {
    WriteResult result;
    struct stat old;
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        result.error = errno;
        return result;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        result.error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return result;
    }
    // Where other writers share the folder (the page's tabs), its storage takes the content
    // first: when it refuses, the file here stays as it was, as the others see it.
    if (int error = keepInSharedFolder(path, bytes)) {
        result.error = error;
        return result;
    }
    // Every name of a file with hard links must see the new content, so it is written in place.
    bool inPlace = exists && old.st_nlink > 1;
    if (!inPlace) inPlace = replace(path, bytes, exists ? &old : nullptr, result) == Way::InPlace;
    if (inPlace) saveInPlace(path, bytes, result);
    if (result.error == 0) removeLeftoversOf(path);
    return result;
}

// Weak: the tests link a definition of their own.
[[gnu::weak]] int saveFault(SaveStep) { return 0; }

}  // namespace platform
