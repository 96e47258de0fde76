#pragma once
// Emergency copies of unsaved work, written when the terminal hangs up or the program is told
// to end. A copy never replaces anything: it is a new file, created exclusively with mode
// 0600, never through a symbolic link.

#include <string>
#include <vector>

namespace platform {

// One place a copy could not go, and why (an errno value).
struct RefusedCopy {
    std::string path;
    int error = 0;
};

struct EmergencyCopy {
    std::string written;               // the path written, or empty when none could be
    std::vector<RefusedCopy> refused;  // every directory tried before, in order
};

// Writes content to base + ".save", or to ".save.1", ".save.2" … after it when that name is
// taken (a symbolic link, even a dangling one, counts as taken). A name too long to take that
// ending keeps its start and gets a short hash of the whole name (shortenedLeaf) before it. base is
// an OS path such as "KIERROS.KGB" or "/home/anna/karel/KIERROS.KGB". When the directory of base
// takes no new file, each of fallbackDirectories is tried in turn under the same name.
EmergencyCopy writeEmergencyCopy(const std::string& base, const std::string& content,
                                 const std::vector<std::string>& fallbackDirectories);

// The user's home directory as the password database has it (not $HOME); empty when unknown.
std::string homeDirectory();
// The system's directory for temporary files (not $TMPDIR: Karel reads no variables).
std::string temporaryDirectory();

}  // namespace platform
