#pragma once
// Files as the rest of Karel sees them: names and patterns in code page 437 with "/" (or "\")
// between directories, DOS wildcards matched without regard to case. Every call returns its own
// outcome (a Result or an errno value): nothing is left pending for a later call to report.
//
// Saving never puts the old file at risk (file_save.h says how): the new content goes to a
// fresh file that takes the old one's place only once it is whole on the disk, or, where a
// fresh file could not stand for the old one, over the old file after a backup of it is whole.
// A file the user may not write is never replaced.

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Writes that cannot be done (a file-size limit, a pipe nobody reads) fail with an error
// rather than end the program by a signal. The disposition is the whole process's, so each
// face sets it once as it starts (karel's terminal, karel-check), never a call on its way.
void ignoreWriteSignals();

// How the functions below read a name.
enum class Names : std::uint8_t {
    // As a user types it in Karel: CP437, "/" or "\" between directories, case aside, and no
    // drive letters or wildcards in a file's name.
    Typed,
    // The operating system's own bytes, opened exactly as given: karel-check takes its names
    // from the command line, where this is what a user expects.
    Os,
};

// What a file was like when it was read or written: enough to tell later whether somebody
// else has written it since.
struct FileStamp {
    bool known = false;
    std::string path;  // the OS path of the file itself, symbolic links followed
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// True when a file stands at name that is the stamped one (the same place or the same file)
// but is no longer as stamped: another file, another size or another modification time.
// False for an unknown stamp, a missing file and a file that has nothing to do with it.
bool changedOnDisk(const FileStamp& stamp, const std::string& name);

// The backups that cut saves left of the stamped file (beside it, in the home directory or in
// the temporary directory), whose writers are gone; the saver that made one holds a lock on
// it while it runs, wherever it runs.
std::vector<std::string> leftoverBackupsOf(const FileStamp& stamp);
// True when the OS path names such a backup (of whatever file) whose writer is gone.
bool isLeftoverBackup(const std::string& path);

// The OS path of a file name as the user typed it, each part found as opening would find it
// (case aside); false for a name no file can have (empty, a drive letter, wildcards, a final
// separator).
bool osPathOf(const std::string& name, std::string& path);

// True when both names lead to one existing file (symbolic links and hard links alike).
bool sameFile(const std::string& a, const std::string& b);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// One file open for reading, through a small buffer; closed when the reader goes.
class FileReader {
  public:
    // A name that does not exist exactly but matches exactly one entry of its directory (case
    // aside) opens that entry. Directories, names with wildcards or a drive letter, devices,
    // named pipes (which are never opened) and missing files fail. A read after the deadline
    // fails with ETIMEDOUT, and so does one that is still waiting for the disk at the deadline
    // (a slow device, a network mount that hangs): a signal to this thread interrupts it.
    static Result<FileReader> open(const std::string& name, Deadline deadline = {},
                                   Names names = Names::Typed);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Text: a line ends at CR LF, a lone CR or a lone LF; a Ctrl+Z byte ends the file.
    Result<bool> atEndOfText();
    // Passes over bytes where the reading stands when they come next (a byte-order mark at
    // the start of a text); true when it did. Meant for the first bytes of a file, which one
    // read brings in whole.
    Result<bool> skipIfNext(std::string_view bytes);
    // The next line (while not at the end of the text), keeping its first maxLength characters
    // and skipping the rest of it (in whole buffers, and over the holes of a sparse file). Past
    // MaxSkippedBytes skipped in one file the line ends where the skipping stopped and the
    // file counts as ended (restNotRead).
    Result<std::string> readTextLine(std::size_t maxLength);
    // One fixed-size record from where the reading stands: 0, or the errno value of the
    // failure (ENODATA for a file that holds fewer bytes); record is changed only by a read
    // that succeeded, and nothing beyond it is read.
    int readRecord(void* record, std::size_t size);

    // The file as opened.
    const FileStamp& stamp() const { return opened; }
    // Bytes of over-long lines passed over so far, and whether the file counts as ended there.
    std::size_t skipped() const { return skippedBytes; }
    bool restNotRead() const { return stoppedSkipping; }

  private:
    FileReader(int fd, Deadline deadline, FileStamp stamp);
    int refill(std::size_t chunk, bool& filled);
    ssize_t readWithinDeadline(std::size_t chunk);
    int skipLineRest();
    int peek(char& c, bool& got);

    int descriptor = -1;
    Deadline deadline;
    FileStamp opened;
    std::vector<char> buffer;  // bytes read ahead
    std::size_t bufferPosition = 0;
    bool physicalEnd = false;
    std::size_t skippedBytes = 0;
    bool stoppedSkipping = false;
    // The timer that interrupts a read at the deadline, once made (the system's first timer is
    // a null pointer).
    bool hasAlarm = false;
    void* alarm = nullptr;
};

// The read of a FileReader: ::read in the program. The tests link a definition of their own,
// which may make a read slow (tests/support/read_faults.h).
ssize_t readFileBytes(int fd, void* buffer, std::size_t size);

constexpr std::size_t MaxSkippedBytes = std::size_t{1} << 20;

// The whole routine of saving: the file becomes exactly bytes. It is created or replaces an
// existing one, keeping its owner, group, permission bits, access control lists and extended
// attributes and every hard link to it; a file the user may not write fails at once. Through
// a symbolic link the file it points to is written and the link stays.
struct WriteResult {
    int error = 0;           // 0, or the errno value of the failure
    FileStamp stamp;         // the file as written, when it was
    std::string keptBackup;  // the old content's backup that a failed write left, else empty
    // Backups of the file that earlier saves left when they were cut short (killed, or the
    // machine went down): each may hold the only whole copy of what the file was. They stay.
    std::vector<std::string> leftoverBackups;
};
WriteResult writeWholeFile(const std::string& name, const std::string& bytes,
                           Names names = Names::Typed);

// One entry of a directory listing.
struct DirectoryEntry {
    std::string name;
    bool directory = false;
};

// The entries of a directory whose names match the last part of pattern, which may hold the
// wildcards "*" and "?": "." and ".." first (where the pattern matches them), then the other
// names in descending order, case aside. Names beginning with "." other than these two are
// hidden. A pattern that matches nothing, or names no directory, gives no entries.
std::vector<DirectoryEntry> matchingEntries(const std::string& pattern);

// DOS matching: pattern and name are each split at their last "." into a name and an
// extension that are matched separately; "*" matches the rest of its part, "?" one character
// or nothing at the end of its part.
bool matchesWildcards(const std::string& pattern, const std::string& name);

}  // namespace platform
