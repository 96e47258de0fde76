#pragma once
// A zip archive made in memory (libzip): the class's programs for karel-check, each entry
// under its UTF-8 name.

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ZipEntry {
    std::string name;  // "01SEINA/Aino K.KGB"
    std::string bytes;
};

// The archive's bytes; false with the reason in error when it could not be made.
bool makeZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error);

}  // namespace platform
