#pragma once
// The machine as the rest of Karel sees it: a PC text screen of 80x25 cells held in plain
// memory, a keyboard that delivers PC key events (and a pointer, where there is one), a tone
// generator, a clock for pauses and a random number source. Which backend stands behind it (a
// real terminal, the browser page or the headless test console) is chosen once, before the
// program starts.

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

// One character cell: a code page 437 byte and a PC attribute byte
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

using CellMemory = std::array<Cell, ScreenColumns * ScreenRows>;

// The video memory, row by row from row 1. Writing a cell costs nothing but the store; the
// backend shows the changes at its next flush point.
CellMemory& videoMemory();
inline Cell& cellAt(int x, int y) { return videoMemory()[(y - 1) * ScreenColumns + (x - 1)]; }

// The hardware cursor, 1-based.
void setCursor(int x, int y);
int cursorX();
int cursorY();

// True when the display can show no colours; the monochrome scheme is chosen then.
bool isMonochrome();
// True when the user has asked for as little motion as can be (the page's reduced-motion
// setting): the status lines are then drawn without their flash.
bool motionReduced();

// One key as a PC keyboard delivers it: a plain code, or (extended) a scan code that follows a
// zero byte. A press of the pointer (a tap or a click) on a cell travels the same way: it has
// no code and names its cell, 1-based; pointerX is 0 in every key.
struct KeyPress {
    std::uint8_t code = 0;
    bool extended = false;
    std::uint8_t pointerX = 0;
    std::uint8_t pointerY = 0;
    bool operator==(const KeyPress&) const = default;
    bool isPointer() const { return pointerX != 0; }
};

constexpr KeyPress pointerPress(int x, int y) {
    return KeyPress{0, false, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}

// What a pointer press means where the program waits: the key it stands for, the press itself
// for a reader that handles presses, or nothing. The functions below ask the meaning they are
// given as each press reaches the front of the input and drop a press that means nothing
// there, so that such a press is never mistaken for a waiting key. Without a meaning
// (nullptr) every press is dropped.
class PointerMeaning {
  public:
    virtual std::optional<KeyPress> meaningOf(KeyPress press) = 0;

  protected:
    ~PointerMeaning() = default;
};

// Drawing left until the screen is next shown: a run moves its highlight at every instruction,
// and only where it stands when a frame goes out is ever seen. The backend calls paintFrame just
// before its cells are shown (a frame, a wait for a key, a pause; the headless console before
// the test may look at them).
class FramePainter {
  public:
    virtual void paintFrame() = 0;

  protected:
    ~FramePainter() = default;
};

// The painter called before each frame from now on (nullptr: none); one at a time. Without an
// installed console nothing is shown, and nothing is called.
void setFramePainter(FramePainter* painter);
// Forgets the painter if it is still the one set.
void forgetFramePainter(const FramePainter* painter);

// True while a key is waiting; reads nothing.
bool keyWaiting(PointerMeaning* meaning = nullptr);
// Waits until a key is waiting, without reading it (a run's single-step wait).
void waitForKey(PointerMeaning* meaning = nullptr);
// Waits for the next key.
KeyPress readKeyPress(PointerMeaning* meaning = nullptr);
// Takes the first waiting key equal to key, if there is one; the other waiting keys stay
// waiting in their order.
bool takeWaitingKey(KeyPress key);

void toneOn(int hertz);
void toneOff();
void pause(int milliseconds);
// A pseudo-random whole number in 0 .. bound - 1.
int randomBelow(int bound);

// Ctrl+Break (here Ctrl+C and SIGINT) never ends the program.
void disableBreak();

// True where the display is touched rather than pointed at or typed on (a tablet, a phone):
// what a tap does is then worth saying on the screen.
bool touchFirst();

// The cells from (left, top) to (right, bottom) where the program takes typed text, or none
// (left 0). A page on a device without a keyboard of its own brings up the device's keyboard
// for a tap there.
struct CellArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CellArea&) const = default;
};
void setTypingArea(CellArea area);

}  // namespace platform
