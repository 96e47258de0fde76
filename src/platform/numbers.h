#pragma once
// Whole numbers as the user writes them, in a program's counts and in the number box alike.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// An optional sign, then decimal digits or "$" and hexadecimal digits (either case), and
// nothing else; nothing when the text is not such a number or its value lies outside
// min..max.
std::optional<std::int32_t> parseNumber(std::string_view text, std::int32_t min, std::int32_t max);

}  // namespace platform
