#pragma once
// The title line (row 1: left and right halves) and the key line (row 25).

#include "ui/text.h"

namespace ui {

// Flashing draws the field in paneAttr, brightAttr and barAttr, 100 ms apart.
void showLeftTitle(const Text& text, bool flash);
void showRightTitle(const Text& text, bool flash);
// The key line always flashes.
void showKeyLine(const Text& text);

}  // namespace ui
