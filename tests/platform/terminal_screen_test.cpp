/*
 * Checks word wrapping on its own, then screen output as the bytes a terminal gets: curses writes
 * to the slave end of a pseudo-terminal and the test reads them from the master. Tests change
 * cells with put, send them with flush and look at what received returns. Because received also
 * empties the pseudo-terminal, a test drains old output before the change it measures.
 */
#include "platform/terminal_screen.h"

// Must come before curses.h, which declares its wide-character functions only when this is set.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

#include "platform/cp437.h"

namespace {

using platform::wrapWords;

// In CP437 each character is one byte, so size() below counts columns; in UTF-8 every ä would
// count twice.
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
            // Below nine columns words are cut, and a line end no longer tells a cut from a space,
            // so only the letters are compared.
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
    // The tail of a cut word shares its line with the next word: "g", a space and "h" just fill
    // the three columns.
    EXPECT_EQ(wrapWords("abcdefg h", 3), (std::vector<std::string>{"abc", "def", "g h"}));
    EXPECT_TRUE(wrapWords(Notice, 0).empty());
}

}  // namespace

namespace {

// A TerminalScreen on a pseudo-terminal; the test reads what the terminal would receive.
class PtyScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string because the next setlocale call may overwrite the text returned.
        previousLocale = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8";
        winsize size{25, 80, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        // The stream gets its own duplicate, so fclose and close(slave) in TearDown each close a
        // different descriptor.
        stream = fdopen(dup(slave), "r+");
        screen = newterm("xterm-256color", stream, stream);
        ASSERT_NE(screen, nullptr);
        display.start(25, 80, fileno(stream), slave);
        received();
    }
    void TearDown() override {
        // Runs after a skipped or failed SetUp too, hence the checks. Curses ends before its
        // stream is closed, since endwin still writes to it.
        if (screen != nullptr) {
            endwin();
            delscreen(screen);
        }
        if (stream != nullptr) std::fclose(stream);
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
        std::setlocale(LC_CTYPE, previousLocale.c_str());
    }
    // Everything the terminal has received since the last call.
    std::string received() {
        std::string bytes;
        pollfd ready{master, POLLIN, 0};
        char buffer[4096];
        // Output counts as complete after 50 ms of silence.
        while (poll(&ready, 1, 50) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    void put(int x, int y, std::uint8_t character) {
        // x and y count from 1, row by row: put(40, 12, ...) writes cell 11 * 80 + 39 = 919.
        cells[static_cast<std::size_t>((y - 1) * 80 + x - 1)] = {character, 0x07};
    }
    void flush() { display.flush(cells, 1, 1); }

    std::string previousLocale;
    int master = -1;
    int slave = -1;
    std::FILE* stream = nullptr;
    SCREEN* screen = nullptr;
    platform::TerminalScreen display;
    platform::CellMemory cells{};
};

TEST_F(PtyScreen, ControlCodesAndCp437BytesArriveAsTheirGlyphs) {
    const std::uint8_t bytes[] = {0x01, 0x07, 0x1B, 0x84, 0x9B, 0x0E, 0xB3};
    for (int i = 0; i < 7; ++i) put(10 + i, 5, bytes[i]);
    flush();
    std::string sent = received();
    EXPECT_NE(sent.find("☺•←ä¢♫│"), std::string::npos);
    // 0x1B is not looked for, as the terminal's own escape sequences begin with it.
    for (char control : {'\x01', '\x07', '\x9b'})
        EXPECT_EQ(sent.find(control), std::string::npos) << int{control};
}

TEST_F(PtyScreen, OnlyWhatChangedIsSent) {
    flush();
    received();
    put(40, 12, 'X');
    flush();
    std::string sent = received();
    EXPECT_NE(sent.find('X'), std::string::npos);
    // Cursor moves and colours around one character; a whole row would be 80 and more.
    EXPECT_LT(sent.size(), 64u) << "a one-cell change sent " << sent.size() << " bytes";
    flush();
    EXPECT_EQ(received(), "");
}

TEST_F(PtyScreen, TooSmallShowsTheNoticeKeepsTheCellsAndShowsThemWhenLargeAgain) {
    flush();
    received();
    // The notice has 62 characters, so at 70 columns it stays on one line and can be found
    // unbroken.
    display.resize(20, 70);
    EXPECT_TRUE(display.tooSmall());
    EXPECT_NE(received().find("Pääte on liian pieni"), std::string::npos);
    put(5, 5, 'Q');
    flush();
    EXPECT_EQ(received().find('Q'), std::string::npos);
    display.resize(25, 80);
    EXPECT_FALSE(display.tooSmall());
    // The cell has not changed since the flush that held it back, yet it must be sent now.
    flush();
    EXPECT_NE(received().find('Q'), std::string::npos);
}

}  // namespace
