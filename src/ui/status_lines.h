#pragma once
// The title line (row 1: left and right halves) and the key line (row 25).

#include "platform/text.h"

namespace ui {

// Flashing draws the field in paneAttr, brightAttr and barAttr, 100 ms apart.
void showLeftTitle(const platform::Text& text, bool flash);
void showRightTitle(const platform::Text& text, bool flash);
// The key line always flashes.
void showKeyLine(const platform::Text& text);

}  // namespace ui
