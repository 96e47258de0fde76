#pragma once
// What a tap (a pointer press on a cell) means. A label of the key line (row 25) means its
// key wherever the program waits, read from the row as it is drawn: "F1=kenttä" is F1,
// "^P=palaa" Ctrl+P, "RET=liiku" Enter, a digit of "1-9=..." that digit. Elsewhere a tap means
// what the screen's innermost TapScope says; outside every scope, and where the scope says
// nothing, it means nothing and is dropped, so it never reaches a reader as a key.

#include <optional>

#include "platform/text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace ui {

// While it lives, taps off the key line on the screen mean what `meaning` says, and `typing`
// is where text is typed (platform::setTypingArea). A modal box opens one with no meaning, so
// that a tap never reaches the screen beneath it.
class TapScope {
  public:
    explicit TapScope(Screen& screen, TapMeaning meaning = nullptr, platform::CellArea typing = {});
    ~TapScope();
    TapScope(const TapScope&) = delete;
    TapScope& operator=(const TapScope&) = delete;

  private:
    Screen& screen;
    TapMeaning outer;
    platform::CellArea outerTyping;
};

// A tap on the message band (rows 11-15) is Enter: it closes a box that any key closes.
std::optional<KeyEvent> tapClosesBox(KeyEvent tap);

// The key of the key line's label at column x, if a label is drawn there.
std::optional<KeyEvent> keyLineKey(int x);

// The characters of screen row y as drawn.
platform::Text rowAsDrawn(int y);

// True when the tap is on the rectangle of cells from (left, top) to (right, bottom).
bool tapInside(KeyEvent tap, int left, int top, int right, int bottom);

}  // namespace ui
