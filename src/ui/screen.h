#pragma once
// The 80x25 screen as every pane and dialog draws on it: the colour scheme chosen at start, the
// output primitives, the keys with the insert/overwrite mode that Ins toggles wherever the
// program waits, and what a tap means. Positions are 1-based; callers keep writes inside the
// screen, and no write goes past column 80 of its row.

#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/text.h"

namespace ui {

using KeyEvent = platform::KeyPress;

struct ColourScheme {
    std::uint8_t paneAttr;
    std::uint8_t brightAttr;
    std::uint8_t barAttr;
    std::uint8_t blinkAttr;
};

constexpr ColourScheme MonochromeColours{0x07, 0x0F, 0x70, 0x8F};
constexpr ColourScheme ColourColours{0x03, 0x0E, 0x5B, 0x8E};

// The meaning of a tap off the key line: a key, the tap itself for a reader that handles
// taps (KeyEvent::isPointer), or nothing (ui/taps.h).
using TapMeaning = std::optional<KeyEvent> (*)(KeyEvent tap);

class Screen final : public platform::PointerMeaning {
  public:
    // Start-up: colours by the display, insert mode on, rows 2-24 cleared, the titles and an
    // empty key line.
    Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Chosen once, by the display.
    const ColourScheme colours;

    void putCell(int x, int y, std::uint8_t character, std::uint8_t attribute);
    void fillCells(int x, int y, int count, std::uint8_t character, std::uint8_t attribute);
    void writeText(int x, int y, const platform::Text& text, std::uint8_t attribute);
    // A field of width cells at column x showing text from the 1-based index first on, the
    // rest filled with the fill character.
    void writeField(int x, int y, int width, const platform::Text& text, int first,
                    std::uint8_t fill, std::uint8_t attribute);
    // putCell refuses a cell outside the screen and counts it here; a caller that keeps its
    // writes inside the screen never adds to it (the soak test watches it).
    std::uint64_t refusedWrites() const { return refused; }

    // Waits for one key and returns it. Ins never arrives: it toggles insert mode and the wait
    // goes on.
    KeyEvent readKey();
    // True while a key (or a tap that means one here) is waiting; reads nothing.
    bool keyWaiting() { return platform::keyWaiting(this); }
    // Waits until a key is waiting, without reading it (a run's single-step wait).
    void waitForKey() { platform::waitForKey(this); }
    // Takes the first waiting key equal to key, if there is one.
    bool takeWaitingKey(KeyEvent key) { return platform::takeWaitingKey(key); }

    bool insertMode() const { return inserting; }
    // Sets the mode and shows "│INS" or "│OVR" at the right end of the key line.
    void setInsertMode(bool on);

    // What a tap means where the program waits: a label of the key line its key, elsewhere what
    // the innermost TapScope says.
    std::optional<KeyEvent> meaningOf(KeyEvent press) override;

  private:
    friend class TapScope;

    std::uint64_t refused = 0;
    bool inserting = true;
    TapMeaning tapMeaning = nullptr;  // of the innermost TapScope
    platform::CellArea typingArea;    // and its cells that take typed text
};

// A copy of all 2000 cells, kept by every dialog while it is open.
using ScreenImage = platform::CellMemory;
void saveScreen(ScreenImage& image);
void restoreScreen(const ScreenImage& image);

// The terminal's cursor at (x, y) while a dialog is open, so that a screen reader or a braille
// display that follows the cursor finds the dialog; it goes back where it was afterwards (the
// cursor is not part of a screen image).
class CursorPlaced {
  public:
    CursorPlaced(int x, int y) : oldX(platform::cursorX()), oldY(platform::cursorY()) {
        platform::setCursor(x, y);
    }
    ~CursorPlaced() { platform::setCursor(oldX, oldY); }
    CursorPlaced(const CursorPlaced&) = delete;
    CursorPlaced& operator=(const CursorPlaced&) = delete;

  private:
    int oldX;
    int oldY;
};

extern const platform::Text ProductTitle;
extern const platform::Text ProductLongTitle;

}  // namespace ui
