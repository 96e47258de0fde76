#include "ui/status_lines.h"

#include "ui/screen.h"

namespace ui {

using platform::Text;

namespace {

constexpr int FlashStepMs = 100;
constexpr std::uint8_t VerticalBar = 0xB3;

void drawField(int x, int y, int width, const Text& text, bool flash) {
    if (flash) {
        writeField(x, y, width, text, 1, ' ', colours.paneAttr);
        platform::pause(FlashStepMs);
        writeField(x, y, width, text, 1, ' ', colours.brightAttr);
        platform::pause(FlashStepMs);
    }
    writeField(x, y, width, text, 1, ' ', colours.barAttr);
}

}  // namespace

void showLeftTitle(const Text& text, bool flash) {
    drawField(1, 1, 40, text, flash);
    putCell(40, 1, VerticalBar, colours.barAttr);
}

void showRightTitle(const Text& text, bool flash) { drawField(41, 1, 40, text, flash); }

void showKeyLine(const Text& text) { drawField(1, 25, 76, text, true); }

}  // namespace ui
