/*
 * Converts between CP437 bytes and Unicode, with one table serving both directions. Glyphs is
 * indexed by the byte; a copy of it sorted by character, built at the first lookup that needs it
 * and not changed afterwards, gives the byte back. The string conversions stand on these:
 * utf8ToCp437 takes characters off the front with decodeUtf8 and looks each one up with cp437Of,
 * while cp437ToUtf8 sends every byte through unicodeOf and appendUtf8.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// clang-format off
constexpr std::array<char32_t, 256> Glyphs = {
    U' ',    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8,  0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA,  0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191,  0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Unicode to CP437, sorted by character, built once.
struct ReverseTable {
    std::array<std::pair<char32_t, std::uint8_t>, 256> entries{};
    ReverseTable() {
        for (int b = 0; b < 256; ++b) entries[b] = {Glyphs[b], static_cast<std::uint8_t>(b)};
        // Glyphs shows byte 0 as a space, so its entry would be a second one for U+0020. Here it
        // becomes U+0000 instead. This must come before the sort, as only until then is the index
        // the byte.
        entries[0] = {U'\0', 0};
        // Pairs compare by character first and by byte second, the order that the binary search in
        // cp437Of relies on.
        std::sort(entries.begin(), entries.end());
    }
};

const ReverseTable& reverse() {
    static const ReverseTable table;
    return table;
}

}  // namespace

char32_t unicodeOf(std::uint8_t byte) { return Glyphs[byte]; }

// A letter whose capital CP437 lacks comes back unchanged: 0x85 (à) stays 0x85, because the table
// has no À.
std::uint8_t foldCase(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
    switch (c) {
        case 0x81:
            return 0x9A;  // ü
        case 0x82:
            return 0x90;  // é
        case 0x84:
            return 0x8E;  // ä
        case 0x86:
            return 0x8F;  // å
        case 0x87:
            return 0x80;  // ç
        case 0x91:
            return 0x92;  // æ
        case 0x94:
            return 0x99;  // ö
        case 0xA4:
            return 0xA5;  // ñ
        default:
            return c;
    }
}

int cp437Of(char32_t character) {
    // Printable ASCII has the same numbers in both sets and skips the table. 0x7F is left out
    // because that byte shows U+2302. Control characters other than U+0000 are not in the table
    // either, so U+000A gives -1.
    if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
    const auto& entries = reverse().entries;
    // With byte 0, the lowest, in the key, the search stops at the character's entry whatever its
    // byte is: {0xE9, 0} lands on {0xE9, 0x82}.
    auto found = std::lower_bound(entries.begin(), entries.end(),
                                  std::pair<char32_t, std::uint8_t>{character, 0});
    // The end is tested first: a character above all those in the table leaves no entry to look
    // at.
    if (found == entries.end() || found->first != character) return -1;
    return found->second;
}

// The lead byte carries the length mark and the top bits, each later byte six bits more. U+00E9
// becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Char decodeUtf8(std::string_view bytes) {
    auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) return {Utf8Char::Kind::Character, lead, 1};
    // Counts the bytes that should follow the lead. Bytes from 0xF8 up lead nothing and get 0,
    // just as continuation bytes do.
    std::size_t extra = lead >= 0xF8   ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                        : lead >= 0xC0 ? 1
                                       : 0;
    if (extra == 0) return {Utf8Char::Kind::Malformed, 0, 1};  // a stray continuation byte
    // Strips the length mark from the lead: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
    // bytes. E2 82 AC starts with 2, grows to 0x82 and ends as 0x20AC, length 3.
    char32_t character = lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= bytes.size()) return {Utf8Char::Kind::Incomplete, 0, 0};
        auto next = static_cast<std::uint8_t>(bytes[k]);
        // The byte that breaks the sequence is not counted in the length, so it is read next as a
        // character of its own: C3 41 drops C3 and keeps the "A".
        if ((next & 0xC0) != 0x80) return {Utf8Char::Kind::Malformed, 0, k};
        character = (character << 6) | (next & 0x3F);
    }
    return {Utf8Char::Kind::Character, character, extra + 1};
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    // Each pass must remove at least one byte or the loop would not end, and Incomplete comes with
    // length 0; hence the 1 put in its place.
    while (!utf8.empty()) {
        Utf8Char c = decodeUtf8(utf8);
        // A character cut off by the end of the text is as malformed as any other.
        utf8.remove_prefix(c.kind == Utf8Char::Kind::Incomplete ? 1 : c.length);
        if (c.kind != Utf8Char::Kind::Character) continue;
        int byte = cp437Of(c.character);
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

// Not an exact inverse of utf8ToCp437: byte 0x00 goes out as a space and would come back as 0x20.
std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) appendUtf8(out, unicodeOf(static_cast<std::uint8_t>(c)));
    return out;
}

}  // namespace platform
