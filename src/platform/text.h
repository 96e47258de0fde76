#pragma once
// Texts are strings of code page 437 bytes. The system's own Finnish texts are written in the
// sources as UTF-8 and turned into CP437 by the _cp suffix.

#include <string>

#include "platform/cp437.h"

namespace platform {

using Text = std::string;

inline Text operator""_cp(const char* utf8, std::size_t length) {
    return utf8ToCp437(std::string_view(utf8, length));
}

}  // namespace platform
