#include "server/pupil_files.h"

#include "platform/cp437.h"

namespace server {

namespace {

bool endsWithCaseAside(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = text[text.size() - end.size() + i];
        if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) != end[i]) return false;
    }
    return true;
}

// A program, a world or a goal, or an emergency copy of one (NAME.KGB.save, NAME.KAR.save.2).
bool isKarelFile(std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits > 0 && digits < name.size() && name[name.size() - 1 - digits] == '.' &&
        endsWithCaseAside(name.substr(0, name.size() - 1 - digits), ".SAVE"))
        name.remove_suffix(digits + 1);
    if (endsWithCaseAside(name, ".SAVE")) name.remove_suffix(5);
    return endsWithCaseAside(name, ".KGB") || endsWithCaseAside(name, ".KAR") ||
           endsWithCaseAside(name, ".TAVOITE");
}

}  // namespace

std::string storedFileName(std::string_view name) {
    if (name.empty() || name.size() > MaxFileNameBytes || name.front() == '.') return "";
    // A drive letter in front is a drive to Karel.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        return "";
    std::string_view rest = name;
    while (!rest.empty()) {
        const platform::Utf8Char c = platform::decodeUtf8(rest);
        if (c.kind != platform::Utf8Char::Kind::Character) return "";
        const int byte = platform::cp437Of(c.character);
        if (byte < 0x20 || c.character == '/' || c.character == '\\' || c.character == '*' ||
            c.character == '?' || c.character == 0x7f)
            return "";
        rest.remove_prefix(c.length);
    }
    return isKarelFile(name) ? std::string(name) : "";
}

std::string conflictCopyName(const std::string& name, const std::string& device, int number) {
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    const std::string copy =
        number <= 1 ? " (kopio laitteelta " + device + ")"
                    : " (kopio " + std::to_string(number) + " laitteelta " + device + ")";
    return stem + copy + extension;
}

}  // namespace server
