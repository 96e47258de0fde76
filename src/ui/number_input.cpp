/*
 * Asks for a number in a box drawn over the saved screen. inputNumber repeats enterOnce until it
 * yields a value; enterOnce runs editLineStep until Enter or Esc, and parseEntry decides whether
 * the typed text counts.
 */
#include "ui/number_input.h"

#include <limits>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/numbers.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/taps.h"

namespace ui {

using platform::Text;

namespace {

constexpr int FieldX = 35;
constexpr int FieldY = 14;
// Ten cells hold the largest accepted value, 2147483647. The width also serves as the maximum
// length, so the field never scrolls.
constexpr int FieldWidth = 10;
constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// Leading spaces, then a number; a negative one does not count.
std::optional<std::int32_t> parseEntry(const Text& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == Text::npos) return std::nullopt;
    return platform::parseNumber(std::string_view(s).substr(i), 0, Largest);
}

bool endsEntry(KeyEvent key) { return key == keys::Enter || key == keys::Esc; }

// One entry from the old value; the entered number, or nothing when it must start again.
std::optional<std::int32_t> enterOnce(Screen& screen, std::int32_t value) {
    Text text = std::to_string(value);
    std::int16_t cursor = 1, first = 1;
    KeyEvent key;
    do {
        key = editLineStep(screen, FieldX, FieldY, FieldWidth, FieldWidth, text, cursor, first, ' ',
                           screen.colours.barAttr)
                  .key;
    } while (!endsEntry(key));
    // Esc returns the old number rather than nothing, because nothing would make inputNumber ask
    // again.
    if (key == keys::Esc) return value;
    return parseEntry(text);
}

}  // namespace

void inputNumber(Screen& screen, const Text& prompt, std::int32_t& value) {
    TapScope taps(screen);
    ScreenImage image;
    // The image must be taken before the box is drawn, or restoring it would leave the box on the
    // screen.
    saveScreen(image);
    drawBox(screen, prompt, Text(), Text());
    for (;;) {
        if (std::optional<std::int32_t> entered = enterOnce(screen, value)) {
            value = *entered;
            break;
        }
    }
    restoreScreen(image);
    platform::setCursor(1, 1);
}

}  // namespace ui
