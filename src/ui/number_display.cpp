#include "ui/number_display.h"

#include <charconv>

#include "ui/screen.h"

namespace ui {

namespace {
constexpr int NumberColumn = 28;
constexpr int NumberRow = 2;
constexpr int NumberWidth = 10;
}  // namespace

// Called for every beeper action of a run, so it formats on the stack and writes cells
// directly.
void showNumber(Screen& screen, std::int32_t value) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    int length = static_cast<int>(end - digits);
    int padding = length < NumberWidth ? NumberWidth - length : 0;
    screen.fillCells(NumberColumn, NumberRow, padding, ' ', screen.colours.barAttr);
    for (int i = 0; i < length; ++i)
        screen.putCell(NumberColumn + padding + i, NumberRow, static_cast<std::uint8_t>(digits[i]),
                       screen.colours.barAttr);
}

}  // namespace ui
