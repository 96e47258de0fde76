#pragma once
// Files as the rest of Karel sees them: names and patterns in code page 437 with "/" (or "\")
// between directories, DOS wildcards matched without regard to case, and one pending error
// code. A file routine runs its whole sequence of steps without testing between them: once a
// step has failed, the following steps do nothing and the first error stays pending until
// takeFileError reads it.
//
// Saving never puts the old file at risk: the new content goes to a fresh file in the same
// directory, which replaces the old one only after it is safely on the disk. A file the user
// may not write is never replaced. Where a fresh file could not stand for the old one (other
// hard links to it, an owner the user cannot give, a directory that takes no new file) the
// old file is overwritten in place, its room reserved first so that a full disk fails before
// any byte changes.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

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

// One open file. Reading goes through a small buffer; writing collects the whole content,
// which closeFile puts on the disk.
struct FileHandle {
    int descriptor = -1;
    bool writing = false;
    bool inPlace = false;      // the old file itself is overwritten at the close
    std::string path;          // the file itself, symbolic links followed (for writing)
    std::string temporary;     // the new file that replaces path at the close
    std::string content;       // writing: everything written so far
    std::vector<char> buffer;  // reading: bytes read ahead
    std::size_t bufferPosition = 0;
    bool physicalEnd = false;
};

// A name that does not exist exactly but matches exactly one entry of its directory (case
// aside) opens that entry. Directories, names with wildcards or a drive letter, devices and
// missing files fail.
bool openForReading(FileHandle& file, const std::string& name);
// Creates the file or replaces an existing one at the close, keeping its owner, group and
// permission bits and every hard link to it; fails at once for a file the user may not write.
// Through a symbolic link the file it points to is written and the link stays.
bool createForWriting(FileHandle& file, const std::string& name);
// Ends the file; for writing this is the step that puts the content on the disk.
void closeFile(FileHandle& file);

// Text: a line ends at CR LF, a lone CR or a lone LF; a Ctrl+Z byte ends the file.
bool endOfText(FileHandle& file);
// Reads one line, keeping its first maxLength characters and skipping the rest of it (in
// whole buffers, and over the holes of a sparse file).
bool readTextLine(FileHandle& file, std::string& line, std::size_t maxLength);
// Writes the line and CR LF.
void writeTextLine(FileHandle& file, const std::string& line);

// One fixed-size record; a file that holds fewer bytes fails and leaves record untouched.
bool readRecord(FileHandle& file, void* record, std::size_t size);
void writeRecord(FileHandle& file, const void* record, std::size_t size);
// The whole routine of saving: the file becomes exactly bytes. 0, or the errno value of the
// failure, which is then no longer pending.
int writeWholeFile(const std::string& name, const std::string& bytes);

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
