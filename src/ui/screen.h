#pragma once
// The 80x25 screen: the colour scheme and the output primitives every pane and dialog draws
// with. Positions are 1-based; callers keep writes inside the screen, and no write goes past
// column 80 of its row.

#include <cstdint>

#include "platform/console.h"
#include "platform/text.h"

namespace ui {

struct ColourScheme {
    std::uint8_t paneAttr;
    std::uint8_t brightAttr;
    std::uint8_t barAttr;
    std::uint8_t blinkAttr;
};

constexpr ColourScheme MonochromeColours{0x07, 0x0F, 0x70, 0x8F};
constexpr ColourScheme ColourColours{0x03, 0x0E, 0x5B, 0x8E};

extern ColourScheme colours;

// putCell refuses a cell outside the screen and counts it here; a caller that keeps its writes
// inside the screen never adds to it (the soak test watches it). Reset by initScreen.
extern std::uint64_t refusedWrites;

void putCell(int x, int y, std::uint8_t character, std::uint8_t attribute);
void fillCells(int x, int y, int count, std::uint8_t character, std::uint8_t attribute);
void writeText(int x, int y, const platform::Text& text, std::uint8_t attribute);
// A field of width cells at column x showing text from the 1-based index first on, the rest
// filled with the fill character.
void writeField(int x, int y, int width, const platform::Text& text, int first, std::uint8_t fill,
                std::uint8_t attribute);

// A copy of all 2000 cells, kept by every dialog while it is open.
using ScreenImage = platform::CellMemory;
void saveScreen(ScreenImage& image);
void restoreScreen(const ScreenImage& image);

// Start-up: colours, taps understood, insert mode on, rows 2-24 cleared, the titles and an
// empty key line.
void initScreen();

extern const platform::Text ProductTitle;
extern const platform::Text ProductLongTitle;

}  // namespace ui
