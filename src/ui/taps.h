#pragma once
// What a tap (a pointer press on a cell) means. A label of the key line (row 25) means its
// key wherever the program waits, read from the row as it is drawn: "F1=kenttä" is F1,
// "^P=palaa" Ctrl+P, "RET=liiku" Enter, a digit of "1-9=..." that digit. Elsewhere a tap means
// what the innermost TapScope says; outside every scope, and where the scope says nothing, it
// means nothing and is dropped, so it never reaches a reader as a key.

#include <optional>

#include "platform/text.h"
#include "ui/keyboard.h"

namespace ui {

// The meaning of a tap off the key line: a key, the tap itself for a reader that handles
// taps (KeyEvent::isPointer), or nothing.
using TapMeaning = std::optional<KeyEvent> (*)(KeyEvent tap);

// While it lives, taps off the key line mean what `meaning` says. A modal box opens one with
// no meaning, so that a tap never reaches the screen beneath it.
class TapScope {
  public:
    explicit TapScope(TapMeaning meaning = nullptr);
    ~TapScope();
    TapScope(const TapScope&) = delete;
    TapScope& operator=(const TapScope&) = delete;

  private:
    TapMeaning outer;
};

// Start-up: taps are understood from now on.
void understandTaps();

// The key of the key line's label at column x, if a label is drawn there.
std::optional<KeyEvent> keyLineKey(int x);

// The characters of screen row y as drawn.
platform::Text rowAsDrawn(int y);

// True when the tap is on the rectangle of cells from (left, top) to (right, bottom).
bool tapInside(KeyEvent tap, int left, int top, int right, int bottom);

}  // namespace ui
