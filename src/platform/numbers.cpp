#include "platform/numbers.h"

#include <algorithm>

namespace platform {

namespace {

// The value of a digit in base 10 or 16; -1 for any other character.
int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

}  // namespace

std::optional<std::int32_t> parseNumber(std::string_view text, std::int32_t min, std::int32_t max) {
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == text.size()) return std::nullopt;
    // Beyond this magnitude the number is out of range whatever follows; stopping there also
    // keeps a long run of digits from overflowing.
    const std::int64_t bound = std::max(-std::int64_t{min}, std::int64_t{max});
    std::int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        int digit = digitValue(text[at], base);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > bound) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < min || value > max) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace platform
