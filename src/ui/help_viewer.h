#pragma once
// The help viewer: a page of at most 40-column lines shown 21 lines at a time in a window over
// the left or the right pane, paged with PgUp and PgDn. The world editor keeps the page beside
// its work and pages it itself with the screenful operations.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "ui/screen.h"

namespace ui {

constexpr int HelpScreenLines = 21;
constexpr int HelpLineWidth = 40;
// The page's last line; it marks the end and is never shown.
inline const platform::Text HelpEndLine = "@";

// Which pane the window covers.
enum Pane : std::uint8_t { LeftPane, RightPane };

// A key of a page's index: the letter that shows the screenful a section begins on.
struct HelpJump {
    char letter;  // 'A'..'Z'
    std::int16_t screenful;
};

struct HelpPage {
    std::vector<platform::Text> lines;  // code page 437, the end line last
    // A further page that follows this one starts on this screenful (0: there is none); the
    // screenful before it names it in the title, where another screenful would be offered.
    std::int16_t furtherScreenful = 0;
    platform::Text furtherTitle;
    // A page with an index: its letters (typed in either case) show their sections and Home
    // the index again. indexScreenful is -1 for a page without one.
    std::int16_t indexScreenful = -1;
    std::vector<HelpJump> jumps;
};

// A page from lines written in UTF-8.
HelpPage makeHelpPage(std::span<const std::string_view> utf8Lines);
// The page, then the further page from a screenful of its own: one page to the viewer, whose
// page's last screenful offers "PgDn=" and the further page's name.
HelpPage followedBy(const HelpPage& page, const HelpPage& further, std::string_view utf8Name);

// Draws screenful number screenful (0 the first) and the title that names the possible page
// moves; endReached tells whether this screenful holds the end line.
void drawHelpScreen(Screen& screen, const HelpPage& page, std::int16_t screenful, bool& endReached,
                    Pane side);
// The next or the previous screenful where there is one; both redraw in any case.
void helpScreenDown(Screen& screen, const HelpPage& page, std::int16_t& screenful, bool& endReached,
                    Pane side);
void helpScreenUp(Screen& screen, const HelpPage& page, std::int16_t& screenful, bool& endReached,
                  Pane side);

// Shows the page from its first screenful until Ctrl+P; then the screen is as before. On a
// page with an index, a letter of the index and Home move too.
void showHelp(Screen& screen, const HelpPage& page, Pane side);

}  // namespace ui
