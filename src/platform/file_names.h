#pragma once
// File names as the user types them: "/" or "\" between directories, and perhaps a drive
// letter in front ("A:"), which names no place on this file system.

#include <cctype>
#include <string_view>

namespace platform {

inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

inline bool hasDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// Where the last directory ends: the position of the last separator, or npos.
inline std::size_t lastSeparator(std::string_view name) { return name.find_last_of("/\\"); }

}  // namespace platform
