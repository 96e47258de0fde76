#pragma once
// Files named by the operating system's own bytes, for karel-check's command line: what a
// name is, how long a file is, and the files in a directory.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True when path names a directory (symbolic links followed).
bool isDirectory(const std::string& path);

// The size of the file at path in bytes; -1 when it cannot be told.
std::int64_t fileSize(const std::string& path);

// The names in directory that are not directories themselves and do not begin with "."
// (in no particular order); 0 or the errno value of the failure.
int listFiles(const std::string& directory, std::vector<std::string>& names);

}  // namespace platform
