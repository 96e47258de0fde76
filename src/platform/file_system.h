#pragma once
// Files as the rest of Karel sees them: names and patterns in code page 437 with "/" (or "\")
// between directories, DOS wildcards matched without regard to case, and one pending error
// code. A file routine runs its whole sequence of steps without testing between them: once a
// step has failed, the following steps do nothing and the first error stays pending until
// takeFileError reads it.
//
// Saving never puts the old file at risk (file_save.h says how): the new content goes to a
// fresh file that takes the old one's place only once it is whole on the disk, or, where a
// fresh file could not stand for the old one, over the old file after a backup of it is whole.
// A file the user may not write is never replaced.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Writes that cannot be done (a file-size limit, a pipe nobody reads) fail with an error
// rather than end the program by a signal; called once at start.
void ignoreWriteSignals();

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

// The pending error (an errno value, 0 for none), read and cleared.
int takeFileError();

// Whether names are the operating system's own bytes, opened exactly as given: no code page
// conversion, no case matching, no wildcard or drive rules. karel-check takes its names from
// the command line, where this is what a user expects; karel's file dialog never does.
void setOsNames(bool on);

// The OS path of a file name as the user typed it, each part found as opening would find it
// (case aside); false for a name no file can have (empty, a drive letter, wildcards, a final
// separator).
bool osPathOf(const std::string& name, std::string& path);

// True when both names lead to one existing file (symbolic links and hard links alike).
bool sameFile(const std::string& a, const std::string& b);

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// One open file. Reading goes through a small buffer; writing collects the whole content and
// holds no descriptor: closeFile puts it on the disk.
struct FileHandle {
    int descriptor = -1;       // reading
    bool writing = false;      // created for writing and nothing has failed
    std::string path;          // the file itself, symbolic links followed
    std::string content;       // writing: everything written so far
    std::vector<char> buffer;  // reading: bytes read ahead
    std::size_t bufferPosition = 0;
    bool physicalEnd = false;
    // Reading: a read after this fails with ETIMEDOUT.
    Deadline deadline;
    // Reading: bytes of over-long lines passed over so far; past a limit the file counts as
    // ended there (restNotRead), so that a line that never ends is not read for ever.
    std::size_t skipped = 0;
    bool restNotRead = false;
    FileStamp stamp;  // reading: the file as opened
    // Writing: where the old content stayed after a failed write in place (see file_save.h).
    std::string keptBackup;
};

// A name that does not exist exactly but matches exactly one entry of its directory (case
// aside) opens that entry. Directories, names with wildcards or a drive letter, devices,
// named pipes (which are never opened) and missing files fail.
bool openForReading(FileHandle& file, const std::string& name, Deadline deadline = {});
// Creates the file or replaces an existing one at the close, keeping its owner, group,
// permission bits, access control lists and extended attributes and every hard link to it;
// fails at once for a file the user may not write. Through a symbolic link the file it points
// to is written and the link stays.
bool createForWriting(FileHandle& file, const std::string& name);
// Ends the file; for writing this is the step that puts the content on the disk.
void closeFile(FileHandle& file);

// Text: a line ends at CR LF, a lone CR or a lone LF; a Ctrl+Z byte ends the file.
bool endOfText(FileHandle& file);
// Reads one line, keeping its first maxLength characters and skipping the rest of it (in
// whole buffers, and over the holes of a sparse file). Past MaxSkippedBytes skipped in one file
// the line ends where the skipping stopped and the file counts as ended (restNotRead).
bool readTextLine(FileHandle& file, std::string& line, std::size_t maxLength);
constexpr std::size_t MaxSkippedBytes = std::size_t{1} << 20;
// Writes the line and CR LF.
void writeTextLine(FileHandle& file, const std::string& line);

// One fixed-size record; a file that holds fewer bytes fails and leaves record untouched.
bool readRecord(FileHandle& file, void* record, std::size_t size);
void writeRecord(FileHandle& file, const void* record, std::size_t size);
// The whole routine of saving: the file becomes exactly bytes. The error is 0 or the errno
// value of the failure, which is then no longer pending.
struct WriteResult {
    int error = 0;
    FileStamp stamp;         // the file as written, when it was
    std::string keptBackup;  // the old content's backup that a failed write left, else empty
};
WriteResult writeWholeFile(const std::string& name, const std::string& bytes);

// Directory search over a path whose last part may hold the wildcards "*" and "?". It yields
// "." and ".." first (where the pattern matches them), then the other names in descending
// order, case aside. Names beginning with "." other than these two are hidden. A search that
// finds nothing is not an error.
struct DirectoryEntry {
    std::string name;
    bool directory = false;
};

struct DirectorySearch {
    std::vector<DirectoryEntry> entries;
    std::size_t next = 0;
};

bool findFirst(DirectorySearch& search, const std::string& pattern, DirectoryEntry& entry);
bool findNext(DirectorySearch& search, DirectoryEntry& entry);

// DOS matching: pattern and name are each split at their last "." into a name and an
// extension that are matched separately; "*" matches the rest of its part, "?" one character
// or nothing at the end of its part.
bool matchesWildcards(const std::string& pattern, const std::string& name);

}  // namespace platform
