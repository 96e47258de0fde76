#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::parseNumber;

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;  // within -32768..32767
};

// The range of a program's counts: both ends and one past each, in both bases.
TEST(ParseNumber, SignedSixteenBitRange) {
    const NumberCase cases[] = {
        {"0", 0},
        {"+7", 7},
        {"-7", -7},
        {"007", 7},
        {"32767", 32767},
        {"32768", std::nullopt},
        {"-32768", -32768},
        {"-32769", std::nullopt},
        {"$7FFF", 32767},
        {"$8000", std::nullopt},
        {"-$8000", -32768},
        {"$ff", 255},
        {"$Ff", 255},
        {"-0", 0},
        // Digits that do not belong to the base, or nothing where digits must be.
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"-$", std::nullopt},
        {"FF", std::nullopt},
        {"$G", std::nullopt},
        {"1A", std::nullopt},
        {"$-1", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12x", std::nullopt},
        // A long run of digits must not wrap round into the range.
        {"4294967296", std::nullopt},
        {"100000000000000000000000000000007", std::nullopt},
        {"$10000000000000007", std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parseNumber(c.text, -32768, 32767), c.value) << c.text;
}

TEST(ParseNumber, NonNegativeThirtyOneBitRange) {
    const std::int32_t largest = 0x7FFFFFFF;
    const NumberCase cases[] = {
        {"2147483647", largest},
        {"2147483648", std::nullopt},
        {"$7fffffff", largest},
        {"$80000000", std::nullopt},
        {"-1", std::nullopt},
        {"-0", 0},
        {"+$10", 16},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(parseNumber(c.text, 0, largest), c.value) << c.text;
}

}  // namespace
