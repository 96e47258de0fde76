/*
 * Draws the text fields of rows 1 and 25 through one helper, which can flash a field first and
 * always leaves it in barAttr.
 */
#include "ui/status_lines.h"

#include "ui/screen.h"

namespace ui {

using platform::Text;

namespace {

constexpr int FlashStepMs = 100;
constexpr std::uint8_t VerticalBar = 0xB3;

void drawField(Screen& screen, int x, int y, int width, const Text& text, bool flash) {
    const ColourScheme& colours = screen.colours;
    // A flash holds the caller up for 200 ms in all; with reduced motion both waits are skipped.
    if (flash && !platform::motionReduced()) {
        screen.writeField(x, y, width, text, 1, ' ', colours.paneAttr);
        platform::pause(FlashStepMs);
        screen.writeField(x, y, width, text, 1, ' ', colours.brightAttr);
        platform::pause(FlashStepMs);
    }
    screen.writeField(x, y, width, text, 1, ' ', colours.barAttr);
}

}  // namespace

void showLeftTitle(Screen& screen, const Text& text, bool flash) {
    drawField(screen, 1, 1, 40, text, flash);
    // Drawn last, since the 40-cell field covers column 40; the title shows at most 39 characters.
    screen.putCell(40, 1, VerticalBar, screen.colours.barAttr);
}

void showRightTitle(Screen& screen, const Text& text, bool flash) {
    drawField(screen, 41, 1, 40, text, flash);
}

// Stops at column 76, so the four cells of the insert mode mark stay untouched.
void showKeyLine(Screen& screen, const Text& text) { drawField(screen, 1, 25, 76, text, true); }

}  // namespace ui
