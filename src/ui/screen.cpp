/*
 * Draws on the shared cell memory and reads keys for whatever waits on the screen. Writes go
 * through putCell, which checks each position, except for a field that lies wholly inside the
 * screen. Key reading passes the Screen itself to the platform, so that meaningOf can turn a tap
 * into a key.
 */
#include "ui/screen.h"

#include <algorithm>

#include "ui/keyboard.h"
#include "ui/status_lines.h"
#include "ui/taps.h"

namespace ui {

using platform::Text;
using platform::operator""_cp;

const Text ProductTitle = "Karel 1.0"_cp;
const Text ProductLongTitle = "Karel-robotin opetusympäristö 1.0"_cp;

namespace {

bool onScreen(int x, int y) {
    return x >= 1 && x <= platform::ScreenColumns && y >= 1 && y <= platform::ScreenRows;
}

}  // namespace

Screen::Screen() : colours(platform::isMonochrome() ? MonochromeColours : ColourColours) {
    // The mode mark takes columns 77-80 of row 25; showKeyLine below fills only columns 1-76, so
    // it leaves the mark standing.
    setInsertMode(true);
    for (int y = 2; y <= 24; ++y) fillCells(1, y, platform::ScreenColumns, ' ', colours.paneAttr);
    showLeftTitle(*this, ProductTitle, true);
    showRightTitle(*this, ProductLongTitle, true);
    showKeyLine(*this, Text());
    platform::setCursor(1, 1);
}

void Screen::putCell(int x, int y, std::uint8_t character, std::uint8_t attribute) {
    if (!onScreen(x, y)) {
        ++refused;
        return;
    }
    platform::cellAt(x, y) = {character, attribute};
}

void Screen::fillCells(int x, int y, int count, std::uint8_t character, std::uint8_t attribute) {
    for (int i = 0; i < count; ++i) putCell(x + i, y, character, attribute);
}

void Screen::writeText(int x, int y, const Text& text, std::uint8_t attribute) {
    int column = x;
    for (char c : text) {
        // Stopping here keeps text that runs off the right edge from being counted as refused
        // writes.
        if (column > platform::ScreenColumns) break;
        putCell(column++, y, static_cast<std::uint8_t>(c), attribute);
    }
}

void Screen::writeField(int x, int y, int width, const Text& text, int first, std::uint8_t fill,
                        std::uint8_t attribute) {
    int length = static_cast<int>(text.size());
    auto characterAt = [&](int i) {
        int index = first + i;  // 1-based index into text
        return (index >= 1 && index <= length)
                   ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(index - 1)])
                   : fill;
    };
    // A field inside the screen (every pane row is one) is written straight into its row.
    if (width > 0 && onScreen(x, y) && onScreen(x + width - 1, y)) {
        // Both ends are on the same row and inside the screen, so every cell between them is too,
        // and one pointer can step through them unchecked.
        platform::Cell* cell = &platform::cellAt(x, y);
        for (int i = 0; i < width; ++i) cell[i] = {characterAt(i), attribute};
        return;
    }
    for (int i = 0; i < width; ++i) putCell(x + i, y, characterAt(i), attribute);
}

KeyEvent Screen::readKey() {
    for (;;) {
        KeyEvent key = platform::readKeyPress(this);
        if (!(key == keys::Ins)) return key;
        setInsertMode(!inserting);
    }
}

void Screen::setInsertMode(bool on) {
    inserting = on;
    writeField(77, 25, 4, on ? "\xB3INS" : "\xB3OVR", 1, ' ', colours.barAttr);
}

std::optional<KeyEvent> Screen::meaningOf(KeyEvent tap) {
    // The bottom row is tested first, so its labels keep working whatever the current tapMeaning
    // would say.
    if (tap.pointerY == platform::ScreenRows) return keyLineKey(tap.pointerX);
    if (tapMeaning != nullptr) return tapMeaning(tap);
    return std::nullopt;
}

void saveScreen(ScreenImage& image) { image = platform::videoMemory(); }
void restoreScreen(const ScreenImage& image) { platform::videoMemory() = image; }

}  // namespace ui
