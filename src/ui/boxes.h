#pragma once
// The message band across rows 11-15 and the three modal boxes built on it. Each modal box
// saves the whole screen and restores it when it closes; a tap on the screen beneath it means
// nothing while it is open.

#include "platform/text.h"
#include "ui/screen.h"

namespace ui {

// The band with up to three centred lines on rows 12-14; no saving, no waiting.
void drawBox(Screen& screen, const platform::Text& line1, const platform::Text& line2,
             const platform::Text& line3);
// One line, a beep, any key closes, and so does a tap on the box (which a touch display's box
// says on its last row).
void showError(Screen& screen, const platform::Text& message);
// Three lines, any key or a tap on the box closes.
void showInfo(Screen& screen, const platform::Text& line1, const platform::Text& line2,
              const platform::Text& line3);
// Three lines, a beep; K/k/Enter is yes, E/e/Esc is no, and so is a tap on the K or the E of
// "(K/E)?".
bool askYesNo(Screen& screen, const platform::Text& line1, const platform::Text& line2,
              const platform::Text& line3);

}  // namespace ui
