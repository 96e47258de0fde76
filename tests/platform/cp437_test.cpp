#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace {

using platform::cp437Of;
using platform::unicodeOf;

// Every byte has a glyph the terminal can show as one ordinary character: none is a control
// code, so no cell can smuggle an escape sequence out.
TEST(Cp437, EveryByteHasAPrintableGlyphOfItsOwn) {
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        char32_t glyph = unicodeOf(static_cast<std::uint8_t>(b));
        EXPECT_GE(glyph, 0x20u) << b;
        EXPECT_NE(glyph, 0x7Fu) << b;
        EXPECT_FALSE(glyph >= 0x80 && glyph < 0xA0) << b;
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of byte " << b << " used twice";
        EXPECT_EQ(cp437Of(glyph), b) << "round trip of byte " << b;
    }
    EXPECT_EQ(unicodeOf(0), U' ');
    EXPECT_EQ(cp437Of(U' '), 0x20);
}

TEST(Cp437, NamedGlyphs) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x01, U'☺'}, {0x02, U'☻'}, {0x10, U'►'}, {0x11, U'◄'}, {0x1E, U'▲'}, {0x1F, U'▼'},
        {0x1B, U'←'}, {0x7F, U'⌂'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0xBF, U'┐'},
        {0xC0, U'└'}, {0xD9, U'┘'}, {0xC5, U'┼'}, {0xBA, U'║'}, {0xCD, U'═'}, {0xC9, U'╔'},
        {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCE, U'╬'}, {0xDB, U'█'}, {0xB0, U'░'},
        {0xB1, U'▒'}, {0xB2, U'▓'}, {0xFE, U'■'}, {0x84, U'ä'}, {0x94, U'ö'}, {0x8E, U'Ä'},
        {0x99, U'Ö'}, {0x86, U'å'}, {0x8F, U'Å'}, {0x82, U'é'}, {0x81, U'ü'}, {0xE1, U'ß'},
    };
    for (const Case& c : cases) EXPECT_EQ(unicodeOf(c.byte), c.glyph) << int{c.byte};
}

TEST(Cp437, Utf8ConversionRoundTripsAllBytesAndDropsWhatCp437Lacks) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(platform::utf8ToCp437(platform::cp437ToUtf8(all)), all);
    EXPECT_EQ(platform::utf8ToCp437("a€b\xC3"), "ab");
}

// Malformed bytes go and take nothing well-formed with them; the character after them stays.
TEST(Cp437, Utf8ConversionDropsMalformedBytesOnly) {
    struct Case {
        const char* utf8;
        const char* cp437;
    };
    const Case cases[] = {
        {"\x84x", "x"},              // a stray continuation byte
        {"\xC3x\xC3\xA4", "x\x84"},  // a lead without its continuation
        {"\xE2\x82x", "x"},          // a lead cut short inside
        {"x\xE2\x82", "x"},          // a character cut off by the end
        {"\xF8\x80\x83\xA4x", "x"},  // no lead byte at all, whatever follows
        {"\xFF\xC3\xA4", "\x84"},
        {"\xF0\x9F\x98\x80\xC3\xB6", "\x94"},  // a character CP437 lacks, then ö
    };
    for (const Case& c : cases) EXPECT_EQ(platform::utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

// The terminal counts on every glyph taking exactly one cell.
TEST(Cp437, EveryGlyphIsOneCellWideInAUtf8Locale) {
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(unicodeOf(static_cast<std::uint8_t>(b)))), 1) << b;
    std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
