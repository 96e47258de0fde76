#pragma once
// Code page 437, the character set of every text Karel shows, stores and reads, and its
// Unicode counterparts for the terminal.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a CP437 byte, control range included (0x10 is U+25BA, 0x00 shows as a space).
char32_t unicodeOf(std::uint8_t byte);
// The CP437 byte that shows this character, or -1 when CP437 has none.
int cp437Of(char32_t character);

void appendUtf8(std::string& out, char32_t character);
// UTF-8 to CP437; characters that CP437 lacks and malformed bytes are dropped.
std::string utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace platform
