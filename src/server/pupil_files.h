#pragma once
// The names of a pupil's own files on the server, and the name under which a device's version
// is kept when another device changed the same file first: both versions stay.

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// The longest name kept, in bytes of UTF-8 (a copy's name adds the device's to it).
constexpr std::size_t MaxFileNameBytes = 255;

// The name as stored, or "" when the page could not import a file of that name: UTF-8 of
// characters of code page 437 with no control character, no "*", "?", "/" or "\\", not
// starting with "." or a drive letter, a program, world or goal (.KGB, .KAR, .TAVOITE, any case)
// or an emergency copy of one (.save, .save.2).
std::string storedFileName(std::string_view name);

// "P (kopio laitteelta X).KGB", and from the second on "P (kopio 2 laitteelta X).KGB".
std::string conflictCopyName(const std::string& name, const std::string& device, int number);

}  // namespace server
