#pragma once
// The title line (row 1: left and right halves) and the key line (row 25).

#include "platform/text.h"
#include "ui/screen.h"

namespace ui {

// Flashing draws the field in paneAttr, brightAttr and barAttr, 100 ms apart.
void showLeftTitle(Screen& screen, const platform::Text& text, bool flash);
void showRightTitle(Screen& screen, const platform::Text& text, bool flash);
// The key line always flashes.
void showKeyLine(Screen& screen, const platform::Text& text);

}  // namespace ui
