#pragma once
// The small steps every file routine of the platform shares: OS paths split and joined, whole
// writes through a descriptor, and a directory's entries made durable.

#include <string>

namespace platform {

// The directory part of an OS path with its final "/", or empty for a bare name.
std::string directoryOf(const std::string& path);
// The last part of an OS path.
std::string leafOf(const std::string& path);
// directory and name with one "/" between them; name alone when directory is empty.
std::string joinPath(const std::string& directory, const std::string& name);

// A file name with room for decoration of its own: leaf itself when it has at most room bytes,
// else its start (never splitting a UTF-8 character), "~" and eight hex digits of the whole
// name's hash, and its extension ("…~1a2b3c4d.KGB"), at most room bytes in all, so that two
// long names that start alike stay apart and each still tells what kind of file it is.
std::string shortenedLeaf(const std::string& leaf, std::size_t room);

// Writes all of bytes from offset 0, however many calls it takes; false with errno set (ENOSPC
// when the system wrote nothing and gave no reason).
bool writeAll(int fd, const std::string& bytes);
// Reads the whole of an open file into bytes; false with errno set, EFBIG when it holds more
// than maxBytes.
bool readAll(int fd, std::string& bytes, std::size_t maxBytes);

// Makes the entries of the directory that holds path durable (after a rename or a new file);
// a file system that cannot sync a directory has nothing more to offer, so it is not an error.
void syncDirectoryOf(const std::string& path);

}  // namespace platform
