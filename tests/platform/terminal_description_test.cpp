// What a terminal must offer before Karel sends it anything, asked of a pseudo-terminal: the
// description TERM names, cursor addressing, and 80x25 cells where the size is not known.
#include "platform/terminal_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct DescriptionCase {
    const char* term;        // nullptr: TERM unset
    unsigned short columns;  // the size the pseudo-terminal tells; 0x0 where it tells none
    unsigned short rows;
    const char* said;  // the line, or "" when nothing is missing
};

std::ostream& operator<<(std::ostream& out, const DescriptionCase& c) {
    return out << (c.term != nullptr ? c.term : "(unset)") << " " << c.columns << "x" << c.rows;
}

class Description : public ::testing::TestWithParam<DescriptionCase> {
  protected:
    void SetUp() override {
        const char* term = std::getenv("TERM");
        savedTerm = term != nullptr ? term : "";
        hadTerm = term != nullptr;
        // Curses would take these for the size of a terminal that tells none.
        ::unsetenv("LINES");
        ::unsetenv("COLUMNS");
    }
    void TearDown() override {
        if (hadTerm)
            ::setenv("TERM", savedTerm.c_str(), 1);
        else
            ::unsetenv("TERM");
    }
    std::string savedTerm;
    bool hadTerm = false;
};

TEST_P(Description, NamesWhatIsMissing) {
    const DescriptionCase& c = GetParam();
    if (c.term != nullptr)
        ::setenv("TERM", c.term, 1);
    else
        ::unsetenv("TERM");
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = c.columns;
    size.ws_row = c.rows;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(platform::terminalShortcoming(slave), c.said);
    ::close(slave);
    // Nothing was sent to the terminal.
    char byte;
    EXPECT_EQ(::read(master, &byte, 1) > 0 ? 1 : 0, 0) << "a byte reached the terminal";
    ::close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Description,
    ::testing::Values(
        DescriptionCase{"xterm-256color", 80, 25, ""},
        DescriptionCase{"vt100", 80, 24, ""},  // too small for now: the pane's notice tells
        DescriptionCase{"dumb", 80, 25,
                        "Karel: pääte \"dumb\" ei osaa siirtää kohdistinta (sen kuvauksesta "
                        "puuttuu cup)."},
        DescriptionCase{"vt100", 0, 0,
                        "Karel: pääte \"vt100\" on vain 80x24 merkkiä; Karel tarvitsee "
                        "vähintään 80x25."},
        DescriptionCase{"no-such-terminal", 80, 25,
                        "Karel: päätteen \"no-such-terminal\" kuvausta ei löydy "
                        "terminfo-tietokannasta."},
        DescriptionCase{"a\x1b[2Jb", 80, 25,
                        "Karel: päätteen \"a?[2Jb\" kuvausta ei löydy terminfo-tietokannasta."},
        DescriptionCase{nullptr, 80, 25, "Karel: päätteen tyyppiä ei tiedetä (TERM puuttuu)."}));

}  // namespace
