#pragma once
// The cell memory as the terminal shows it. Keeps a copy of what the terminal holds and sends
// only the rows and cells that differ, in one write per frame. Every cell is drawn as the
// Unicode glyph of its CP437 byte (or a line-drawing or ASCII stand-in where the locale has no
// UTF-8), so no cell ever sends a control byte.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/frame_output.h"
#include "platform/terminal_colours.h"

namespace platform {

// The words of text (CP437) in lines of at most width characters; a word longer than a line is
// cut.
std::vector<std::string> wrapWords(std::string_view text, int width);

class TerminalScreen {
  public:
    // Once curses runs on the terminal, at its size; curses writes to cursesFd, a copy of
    // ttyFd.
    void start(int rows, int columns, int cursesFd, int ttyFd);
    ColourDepth depth() const { return colourDepth; }

    // Follows a new terminal size: clears the terminal and shows either all cells again (at
    // the next flush) or, when it is smaller than 80x25, the too-small message.
    void resize(int rows, int columns);
    bool tooSmall() const { return small; }

    // Sends what changed since the last flush and places the cursor (1-based).
    void flush(const CellMemory& cells, int cursorX, int cursorY);

  private:
    struct Glyph {
        wchar_t character[2] = {L' ', L'\0'};
        unsigned int attributes = 0;  // the alternate character set for line-drawing stand-ins
    };
    struct Look {
        unsigned int attributes = 0;
        short pair = 0;
        bool known = false;
    };
    void chooseGlyphs();
    const Look& lookFor(std::uint8_t attribute);
    short pairFor(short foreground, short background);
    void drawCell(int x, int y, Cell cell);
    void showTooSmall(int rows, int columns);
    void update();

    FrameOutput frames;
    ColourDepth colourDepth = ColourDepth::Monochrome;
    std::array<Glyph, 256> glyphs{};
    std::array<Look, 256> looks{};
    std::array<short, 16 * 8> pairs{};  // 0: not allocated yet
    short nextPair = 1;
    bool small = false;
    CellMemory shown{};
    std::array<bool, ScreenRows> stale{};  // rows the terminal may show wrongly
    int shownCursorX = 0;
    int shownCursorY = 0;
};

}  // namespace platform
