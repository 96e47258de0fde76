/*
 * Checks the name a file is to be stored under and builds the second name a conflicting version is
 * kept under; both work on strings alone and touch no disk.
 */
#include "server/pupil_files.h"

namespace server {

std::string storedFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return "";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\') return "";
    }
    return std::string(name);
}

std::string conflictCopyName(const std::string& name, const std::string& device, int number) {
    // A leading dot counts as part of the stem: "P.KGB" splits into "P" and ".KGB", while ".x"
    // stays whole and gets the addition at its end.
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    const std::string copy =
        number <= 1 ? " (kopio laitteelta " + device + ")"
                    : " (kopio " + std::to_string(number) + " laitteelta " + device + ")";
    return stem + copy + extension;
}

}  // namespace server
