#include "platform/file_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifndef __EMSCRIPTEN__
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "platform/emergency_file.h"
#include "platform/file_io.h"
#include "platform/shared_folder.h"

namespace platform {

namespace {

// A longer name is cut (shortenedLeaf), so that the name with its decoration stays within the
// 255 bytes a name may have.
constexpr std::size_t MaxLeaf = 200;
// A save in place holds the old content in memory for its backup. A file larger than this is
// not a program or a world, and is left as it is.
constexpr std::size_t MaxBackupBytes = std::size_t{64} << 20;
const std::string Mark = ".karel-";
const std::string BackupEnd = ".backup";

std::string leafPart(const std::string& path) { return shortenedLeaf(leafOf(path), MaxLeaf); }

// ".karel-PID-N" of a temporary file: the process that made it (for whoever reads the name;
// whether it still runs is told by its lock), and the attempt that found the name free.
std::string processTag(int attempt) {
    return Mark + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// ".karel-DEVICE-INODE-N" of a backup: the file whose old content it holds, which a write in
// place keeps, so that a backup in a folder that many files share is never taken for another
// file's of the same name.
std::string identityTag(const struct stat& file, int attempt) {
    auto hex = [](std::uint64_t n) {
        static constexpr char Digits[] = "0123456789abcdef";
        std::string out;
        do {
            out.insert(out.begin(), Digits[n & 0xF]);
            n >>= 4;
        } while (n != 0);
        return out;
    };
    return Mark + hex(static_cast<std::uint64_t>(file.st_dev)) + "-" +
           hex(static_cast<std::uint64_t>(file.st_ino)) + "-" + std::to_string(attempt);
}

// --- Locks: a writer holds one on each file it makes while it lives ---
//
// Whether the writer of a leftover still runs is told by the lock alone: the system lets it go
// when the writer ends, however it ends, and a lock holds across process-id namespaces,
// containers and (as a lock of the network file system) hosts, where a process id names
// nobody. A cleaner takes a shared lock and a writer an exclusive one, so that the two never
// both hold the file: a writer that finds the file locked, or already removed, makes another.

#ifdef __EMSCRIPTEN__
// The page's files are a tab's own while it saves, and its C library has no locks.
bool tryLock(int, int) { return true; }
#else
bool tryLock(int fd, int how) { return ::flock(fd, how | LOCK_NB) == 0; }
#endif

// True when the file open at fd, just made under name, is locked for its writer and still
// stands there.
bool lockAsWriter(int fd, const std::string& name) {
    if (!tryLock(fd, LOCK_EX)) return false;
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// A new file by the first of makeName's names (one for each attempt) that is free, which
// nobody else has opened, never through a symbolic link; locked for its writer.
int createUnique(const std::function<std::string(int)>& makeName, mode_t mode, std::string& made) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = makeName(attempt);
        int fd;
        do {
            fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) return fd;
        if (fd < 0) continue;
        if (lockAsWriter(fd, made)) return fd;
        // A cleaner took it between the creation and the lock: it goes, and so does this name.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Calls whenGone with the leftover at path and its status, while holding it, when its writer
// is gone and it is a plain file (where ownOnly, the user's own); the lock is held until
// whenGone has returned, so no writer can take the name in between. A backup not yet whole
// is write-only, so it is opened for writing where reading is refused (which changes nothing).
void ifWriterGone(const std::string& path, bool ownOnly,
                  const std::function<void(const struct stat&)>& whenGone) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;  // not ours to judge
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        (!ownOnly || opened.st_uid == ::geteuid()) && tryLock(fd, LOCK_SH) &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        whenGone(opened);
    ::close(fd);
}

// --- Extended attributes (access control lists among them: system.posix_acl_access) ---

#ifdef __EMSCRIPTEN__

// The page's files keep no attributes, and its C library has no calls for them.
int copyAttributes(const std::string&, int) { return 0; }
bool mayHoldHiddenAttributes(const std::string&) { return false; }
int userFlagsOf(const std::string&, unsigned& flags) {
    flags = 0;
    return 0;
}
int giveInodeFlags(int, unsigned) { return 0; }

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

// Attributes of the trusted namespace are listed only to a process with CAP_SYS_ADMIN; for
// anyone else the file at path may hold some that a new file would not get, unless its file
// system keeps no attributes at all.
bool mayHoldHiddenAttributes(const std::string& path) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3]{};
    const bool admin = ::syscall(SYS_capget, &header, caps) == 0 &&
                       (caps[CAP_SYS_ADMIN / 32].effective & (1u << (CAP_SYS_ADMIN % 32))) != 0;
    if (admin) return false;
    return ::listxattr(path.c_str(), nullptr, 0) >= 0 || (errno != ENOTSUP && errno != ENOSYS);
}

// The inode flags a user sets with chattr (d, A, S, c, C, s, u …): what the file system sets
// by itself (extents, inline data, encryption, verity) is not the user's, and the immutable and
// append-only files are never written at all.
constexpr unsigned UserFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                               FS_NOATIME_FL | FS_NOCOW_FL | FS_NOCOMP_FL | FS_PROJINHERIT_FL |
                               FS_DIRSYNC_FL | FS_TOPDIR_FL;

// The user's inode flags of the file at path (0 where its file system keeps none): 0, or the
// errno value of a failure to look.
int userFlagsOf(const std::string& path, unsigned& flags) {
    flags = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    int all = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &all) == 0;
    ::close(fd);
    if (known) flags = static_cast<unsigned>(all) & UserFlags;
    return 0;
}

// The file open at fd gets the user's inode flags wanted: 0, or an errno value when they
// cannot be given (and a write in place keeps them instead).
int giveInodeFlags(int fd, unsigned wanted) {
    if (wanted == 0) return 0;
    int made = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &made) != 0) return errno;
    int given = static_cast<int>((static_cast<unsigned>(made) & ~UserFlags) | wanted);
    if (::ioctl(fd, FS_IOC_SETFLAGS, &given) != 0) return errno;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &made) != 0) return errno;
    return (static_cast<unsigned>(made) & UserFlags) == wanted ? 0 : EOPNOTSUPP;
}

#endif

// --- The replacement: a new file takes the old one's place ---

enum class Way { Done, InPlace };

Way replace(const std::string& path, const std::string& bytes, const struct stat* old,
            WriteResult& result) {
    // What cannot be seen cannot be carried over: the old file keeps it, written in place.
    if (old != nullptr && mayHoldHiddenAttributes(path)) return Way::InPlace;
    // Looked at before the new file is made, so that a save never holds two descriptors.
    unsigned flags = 0;
    if (old != nullptr) {
        if (int error = userFlagsOf(path, flags)) {
            result.error = error;
            return Way::Done;
        }
    }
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
        if (copyAttributes(path, fd) != 0 || giveInodeFlags(fd, flags) != 0) {
            drop();
            return Way::InPlace;
        }
    }
    if (!writeAll(fd, bytes)) return fail(errno);
    if (int injected = saveFault(SaveStep::TemporaryWritten)) return fail(injected);
    if (::fsync(fd) != 0) return fail(errno);
    result.stamp = stampOf(fd, path);
    // Renamed while still open, so that its lock keeps cleaners away until it has the name.
    int injected = saveFault(SaveStep::Replacing);
    if (injected != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(injected != 0 ? injected : errno);
    if (::close(fd) != 0) result.error = errno;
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

// A backup is write-only while it is written and the user's to read once it is whole on the
// disk: a cut save whose backup is not yet whole had not touched its file.
constexpr mode_t PartialBackupMode = 0200;
constexpr mode_t WholeBackupMode = 0600;

// The old content of file, whole, in a new file of the user's alone, locked while this save
// lasts; its descriptor and its name in backup, or -1 with the errno value of the first
// place's failure in error.
int writeBackup(const std::string& path, const struct stat& file, const std::string& before,
                std::string& backup, int& error) {
    int firstError = 0;
    for (const std::string& place : backupPlaces(path)) {
        std::string made;
        int fd = createUnique(
            [&](int attempt) {
                return joinPath(place, leafPart(path) + identityTag(file, attempt) + BackupEnd);
            },
            PartialBackupMode, made);
        int failure = fd < 0 ? errno : 0;
        if (fd >= 0) {
            // The umask may have taken bits away, never added them; set either way.
            if (::fchmod(fd, PartialBackupMode) != 0 || !writeAll(fd, before)) failure = errno;
            if (failure == 0) failure = saveFault(SaveStep::BackupWritten);
            if (failure == 0 && ::fsync(fd) != 0) failure = errno;
            // Whole: marked so, and the mark itself on the disk before the file is touched.
            if (failure == 0 && (::fchmod(fd, WholeBackupMode) != 0 || ::fsync(fd) != 0))
                failure = errno;
            if (failure == 0) {
                syncDirectoryOf(made);
                backup = made;
                return fd;
            }
            ::unlink(made.c_str());
            ::close(fd);
        }
        if (firstError == 0) firstError = failure;
    }
    error = firstError;
    return -1;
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

void saveInPlace(const std::string& path, const struct stat& file, const std::string& bytes,
                 WriteResult& result) {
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
    const int held = error == 0 ? writeBackup(path, file, before, backup, error) : -1;
    if (held < 0) {
        result.error = error;
        return;
    }
    bool touched = false;
    result.error = overwrite(path, bytes, touched, &result.stamp);
    // With one descriptor to spare the backup, whole already, lets go of its lock: it is then
    // at worst named to another saver as a leftover for the moment of the write, never lost.
    int heldNow = held;
    if (result.error == EMFILE && !touched) {
        ::close(heldNow);
        heldNow = -1;
        result.error = overwrite(path, bytes, touched, &result.stamp);
    }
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
    if (heldNow >= 0) ::close(heldNow);  // a kept backup is from now on a leftover like any other
}

// --- What killed saves left ---

bool allDigits(const std::string& s, const char* also = "") {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= '0' && c <= '9') || std::strchr(also, c) != nullptr;
    });
}

// True when name is start + "N-N" + end: a temporary file's name (".LEAF.karel-PID-N").
bool isTemporaryName(const std::string& name, const std::string& start) {
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) return false;
    const std::string tag = name.substr(start.size());
    const std::size_t dash = tag.find('-');
    return dash != std::string::npos && allDigits(tag.substr(0, dash)) &&
           allDigits(tag.substr(dash + 1));
}

// Removes the temporary files of the file at path that savers left which no longer run: each
// is only a copy of new content that never took the file's place.
void removeStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path);
    const std::string start = "." + leafPart(path) + Mark;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name, start)) found.push_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : found) {
        const std::string leftover = joinPath(directory, name);
        ifWriterGone(leftover, false, [&](const struct stat&) { ::unlink(leftover.c_str()); });
    }
}

// The backups of the file with the identity of file (beside path, in the home directory, in
// the temporary directory) whose writers are gone: each may be the only whole copy of what
// the file held before a save was cut, so it stays for the user.
std::vector<std::string> staleBackups(const std::string& path, const struct stat& file) {
    std::vector<std::string> stale;
    const std::string start = leafPart(path) + identityTag(file, 0);
    const std::string stem = start.substr(0, start.size() - 1);  // without the attempt's "0"
    const std::vector<std::string> places = backupPlaces(path);
    for (std::size_t i = 0; i < places.size(); ++i) {
        DIR* dir = ::opendir(places[i].empty() ? "." : places[i].c_str());
        if (dir == nullptr) continue;
        std::vector<std::string> found;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > stem.size() + BackupEnd.size() && name.starts_with(stem) &&
                name.ends_with(BackupEnd) &&
                allDigits(name.substr(stem.size(), name.size() - stem.size() - BackupEnd.size())))
                found.push_back(name);
        }
        ::closedir(dir);
        std::sort(found.begin(), found.end());
        for (const std::string& name : found) {
            const std::string backup = joinPath(places[i], name);
            // The same place reached twice (a home directory in the temporary one) counts once.
            if (std::find(stale.begin(), stale.end(), backup) != stale.end()) continue;
            ifWriterGone(backup, i > 0, [&](const struct stat& st) {
                // One not yet whole was cut before its file was touched: it holds nothing.
                if ((st.st_mode & 07777) == WholeBackupMode)
                    stale.push_back(backup);
                else
                    ::unlink(backup.c_str());
            });
        }
    }
    return stale;
}

}  // namespace

FileStamp stampOf(const struct stat& st, const std::string& path) {
    FileStamp stamp;
    stamp.known = true;
    stamp.path = path;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

FileStamp stampOf(int descriptor, const std::string& path) {
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return FileStamp{};
    return stampOf(st, path);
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
    if (inPlace) saveInPlace(path, old, bytes, result);
    if (result.error == 0) removeStaleTemporaries(path);
    // Named whether or not this save went well: a failed one may be the user's last look.
    if (exists)
        for (std::string& backup : staleBackups(path, old))
            if (backup != result.keptBackup) result.leftoverBackups.push_back(std::move(backup));
    return result;
}

bool isLeftoverBackup(const std::string& path) {
    const std::string name = leafOf(path);
    const std::size_t mark = name.rfind(Mark);
    if (mark == std::string::npos || !name.ends_with(BackupEnd)) return false;
    // ".karel-DEVICE-INODE-N.backup": hex, hex, decimal.
    const std::string tag =
        name.substr(mark + Mark.size(), name.size() - mark - Mark.size() - BackupEnd.size());
    const std::size_t first = tag.find('-');
    const std::size_t second = first == std::string::npos ? first : tag.find('-', first + 1);
    if (second == std::string::npos || !allDigits(tag.substr(0, first), "abcdef") ||
        !allDigits(tag.substr(first + 1, second - first - 1), "abcdef") ||
        !allDigits(tag.substr(second + 1)))
        return false;
    bool stale = false;
    ifWriterGone(path, false,
                 [&](const struct stat& st) { stale = (st.st_mode & 07777) == WholeBackupMode; });
    return stale;
}

std::vector<std::string> leftoverBackupsOf(const FileStamp& stamp) {
    if (!stamp.known) return {};
    struct stat file {};
    file.st_dev = static_cast<dev_t>(stamp.device);
    file.st_ino = static_cast<ino_t>(stamp.inode);
    return staleBackups(stamp.path, file);
}

// Weak: the tests link a definition of their own.
[[gnu::weak]] int saveFault(SaveStep) { return 0; }

}  // namespace platform
