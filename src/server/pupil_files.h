#pragma once
// The names of a pupil's own files on the server, and the name under which a device's version
// is kept when another device changed the same file first: both versions stay.

#include <string>
#include <string_view>

namespace server {

// The name as stored, or "" when it cannot be a file's name: 1 to 64 bytes of UTF-8 without
// control characters, "/" or "\", not "." or "..".
std::string storedFileName(std::string_view name);

// "P (kopio laitteelta X).KGB", and from the second on "P (kopio 2 laitteelta X).KGB".
std::string conflictCopyName(const std::string& name, const std::string& device, int number);

}  // namespace server
