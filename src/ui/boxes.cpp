#include "ui/boxes.h"

#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/taps.h"

namespace ui {

using platform::Text;

namespace {

constexpr int BandTop = 11;
constexpr int BandBottom = 15;
constexpr int Width = platform::ScreenColumns;

void drawBandLine(int y, const Text& line) {
    int length = static_cast<int>(line.size());
    int start = length >= Width ? 1 : (Width - length) / 2 + 1;
    fillCells(1, y, Width, ' ', colours.barAttr);
    writeText(start, y, line, colours.barAttr);
}

std::uint8_t upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// A tap on the K or the E of the question's "(K/E)?" answers it.
std::optional<KeyEvent> answerTapped(KeyEvent tap) {
    if (!tapInside(tap, 1, 12, Width, 14)) return std::nullopt;
    const std::size_t at = rowAsDrawn(tap.pointerY).find("(K/E)?");
    if (at == Text::npos) return std::nullopt;
    const int k = static_cast<int>(at) + 2;  // the K's column
    if (tap.pointerX == k) return keys::plain('K');
    if (tap.pointerX == k + 2) return keys::plain('E');
    return std::nullopt;
}

}  // namespace

void drawBox(const Text& line1, const Text& line2, const Text& line3) {
    for (int y = BandTop; y <= BandBottom; ++y) fillCells(1, y, Width, ' ', colours.barAttr);
    drawBandLine(12, line1);
    drawBandLine(13, line2);
    drawBandLine(14, line3);
}

void showError(const Text& message) {
    TapScope taps;
    ScreenImage image;
    saveScreen(image);
    drawBox(Text(), message, Text());
    beep();
    readKey();
    restoreScreen(image);
}

void showInfo(const Text& line1, const Text& line2, const Text& line3) {
    TapScope taps;
    ScreenImage image;
    saveScreen(image);
    drawBox(line1, line2, line3);
    readKey();
    restoreScreen(image);
}

bool askYesNo(const Text& line1, const Text& line2, const Text& line3) {
    TapScope taps(answerTapped);
    ScreenImage image;
    saveScreen(image);
    drawBox(line1, line2, line3);
    beep();
    std::uint8_t code = 0;
    for (;;) {
        const KeyEvent key = readKey();
        code = key.extended ? 0 : upper(key.code);
        if (code == 'K' || code == 'E' || code == 0x0D || code == 0x1B) break;
    }
    restoreScreen(image);
    return code == 'K' || code == 0x0D;
}

}  // namespace ui
