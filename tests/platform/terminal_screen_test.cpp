#include "platform/terminal_screen.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

using platform::wrapWords;

const std::string Notice =
    platform::utf8ToCp437("Pääte on liian pieni: Karel tarvitsee vähintään 80x25 merkkiä.");

std::string joined(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
    return text;
}

TEST(WrapWords, LinesFitTheWidthAndBreakBetweenWordsWherePossible) {
    constexpr int LongestWord = 9;  // "tarvitsee", "vähintään"
    for (int width = 1; width <= 80; ++width) {
        std::vector<std::string> lines = wrapWords(Notice, width);
        for (const std::string& line : lines) EXPECT_LE(line.size(), std::size_t(width)) << width;
        if (width >= LongestWord) {
            EXPECT_EQ(joined(lines, " "), Notice) << width;
        } else {
            std::string letters = Notice, shown = joined(lines, "");
            std::erase(letters, ' ');
            std::erase(shown, ' ');
            EXPECT_EQ(shown, letters) << width;
        }
    }
}

TEST(WrapWords, ExamplesAndNoWidth) {
    EXPECT_EQ(wrapWords(Notice, 70), std::vector<std::string>{Notice});
    EXPECT_EQ(wrapWords("ab cd ef", 5), (std::vector<std::string>{"ab cd", "ef"}));
    EXPECT_EQ(wrapWords("abcdefg h", 3), (std::vector<std::string>{"abc", "def", "g h"}));
    EXPECT_TRUE(wrapWords(Notice, 0).empty());
}

}  // namespace
