#pragma once
// The number shown in the top border of the world pane: Karel's beeper bag.

#include <cstdint>

#include "ui/screen.h"

namespace ui {

// The decimal form of value, right-aligned in 10 columns (a longer form is not cut), at
// columns 28-37 of row 2 in barAttr.
void showNumber(Screen& screen, std::int32_t value);

}  // namespace ui
