/*
 * Centres lines of text in a coloured band and, for the modal boxes, waits for a key. The modal
 * functions share one sequence: set up the taps, save the screen, draw, place the cursor on the
 * text, read keys, restore. showError and showInfo take a single key, whatever it is, while
 * askYesNo reads on until it gets one it knows. answerTapped turns a tap on an answer letter into
 * the plain key that the loop tests for.
 */
#include "ui/boxes.h"

#include <algorithm>

#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/taps.h"

namespace ui {

using platform::operator""_cp;
using platform::Text;

namespace {

constexpr int BandTop = 11;
constexpr int BandBottom = 15;
constexpr int Width = platform::ScreenColumns;

// Columns count from 1. If Width is 80, a 10-character line starts at 36; a line as wide as the
// screen or wider starts at 1.
int lineStart(const Text& line) {
    const int length = static_cast<int>(line.size());
    return length >= Width ? 1 : (Width - length) / 2 + 1;
}

void drawBandLine(Screen& screen, int y, const Text& line) {
    screen.fillCells(1, y, Width, ' ', screen.colours.barAttr);
    screen.writeText(lineStart(line), y, line, screen.colours.barAttr);
}

std::uint8_t upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// A tap on the K or the E of the question's "(K/E)?" answers it.
std::optional<KeyEvent> answerTapped(KeyEvent tap) {
    if (!tapInside(tap, 1, 12, Width, 14)) return std::nullopt;
    const std::size_t at = rowAsDrawn(tap.pointerY).find("(K/E)?");
    if (at == Text::npos) return std::nullopt;
    // find counts from 0 and columns from 1: a match at 39 puts the bracket in column 40, the K in
    // 41 and the E in 43.
    const int k = static_cast<int>(at) + 2;  // the K's column
    if (tap.pointerX == k) return keys::plain('K');
    if (tap.pointerX == k + 2) return keys::plain('E');
    return std::nullopt;
}

}  // namespace

void drawBox(Screen& screen, const Text& line1, const Text& line2, const Text& line3) {
    // Clears all five rows, so rows 11 and 15 stay blank around the text.
    for (int y = BandTop; y <= BandBottom; ++y)
        screen.fillCells(1, y, Width, ' ', screen.colours.barAttr);
    drawBandLine(screen, 12, line1);
    drawBandLine(screen, 13, line2);
    drawBandLine(screen, 14, line3);
}

// A box that any key closes says on a touch display that a tap does too, on its last row.
void drawClosingBox(Screen& screen, const Text& line1, const Text& line2, const Text& line3) {
    drawBox(screen, line1, line2, line3);
    if (platform::touchFirst())
        drawBandLine(screen, BandBottom,
                     "Sulje napauttamalla tätä tai painamalla jotakin näppäintä."_cp);
}

void showError(Screen& screen, const Text& message) {
    TapScope taps(screen, tapClosesBox);
    ScreenImage image;
    saveScreen(image);
    drawClosingBox(screen, Text(), message, Text());
    CursorPlaced cursor(lineStart(message), 13);
    beep();
    screen.readKey();
    restoreScreen(image);
}

void showInfo(Screen& screen, const Text& line1, const Text& line2, const Text& line3) {
    TapScope taps(screen, tapClosesBox);
    ScreenImage image;
    saveScreen(image);
    drawClosingBox(screen, line1, line2, line3);
    const int first = !line1.empty() ? 1 : !line2.empty() ? 2 : line3.empty() ? 1 : 3;
    const Text& firstLine = first == 1 ? line1 : first == 2 ? line2 : line3;
    CursorPlaced cursor(lineStart(firstLine), 11 + first);
    screen.readKey();
    restoreScreen(image);
}

bool askYesNo(Screen& screen, const Text& line1, const Text& line2, const Text& line3) {
    TapScope taps(screen, answerTapped);
    ScreenImage image;
    saveScreen(image);
    drawBox(screen, line1, line2, line3);
    // Where the answer is typed: just after the question's last line.
    const int last = !line3.empty() ? 3 : !line2.empty() ? 2 : 1;
    const Text& lastLine = last == 3 ? line3 : last == 2 ? line2 : line1;
    const int end = lineStart(lastLine) + static_cast<int>(lastLine.size());
    // A last line that fills the row has no column after it, so the cursor stops at Width.
    CursorPlaced cursor(std::min(end, Width), 11 + last);
    beep();
    std::uint8_t code = 0;
    for (;;) {
        const KeyEvent key = screen.readKey();
        // An extended key becomes 0, so its code cannot pass for a letter, Enter or Esc.
        code = key.extended ? 0 : upper(key.code);
        if (code == 'K' || code == 'E' || code == 0x0D || code == 0x1B) break;
    }
    restoreScreen(image);
    return code == 'K' || code == 0x0D;
}

}  // namespace ui
