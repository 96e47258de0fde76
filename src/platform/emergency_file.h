#pragma once
// Emergency copies of unsaved work, written when the terminal hangs up or the program is told
// to end. A copy never replaces anything: it is a new file, created exclusively with mode
// 0600, never through a symbolic link.

#include <string>

namespace platform {

// Writes content to base + ".save", or to ".save.1", ".save.2" … after it when that name is
// taken (a symbolic link, even a dangling one, counts as taken). base is an OS path such as
// "KIERROS.KGB" or "/home/anna/karel/KIERROS.KGB". When the directory of base takes no new
// file, the copy goes to fallbackDirectory under the same name. The path written, or empty
// when no copy could be written anywhere.
std::string writeEmergencyCopy(const std::string& base, const std::string& content,
                               const std::string& fallbackDirectory);

// The user's home directory as the password database has it (not $HOME); empty when unknown.
std::string homeDirectory();

}  // namespace platform
