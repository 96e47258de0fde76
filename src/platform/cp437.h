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
// Upper case in CP437: ASCII and the accented letters that have both cases there. File names
// are matched and listed with it, case aside.
std::uint8_t foldCase(std::uint8_t c);

void appendUtf8(std::string& out, char32_t character);

// The character at the front of UTF-8 bytes. Overlong forms are read for what they encode.
struct Utf8Char {
    enum class Kind {
        Character,   // character holds it, length its bytes
        Incomplete,  // the bytes end inside a character: more may follow
        Malformed,   // length bytes make no character (a stray byte, or a lead cut short)
    };
    Kind kind = Kind::Malformed;
    char32_t character = 0;
    std::size_t length = 0;
};
// bytes must not be empty.
Utf8Char decodeUtf8(std::string_view bytes);

// UTF-8 to CP437; characters that CP437 lacks and malformed bytes are dropped.
std::string utf8ToCp437(std::string_view utf8);
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace platform
