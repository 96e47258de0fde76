#include "ui/number_input.h"

#include <optional>
#include <string>

#include "platform/console.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr int FieldX = 35;
constexpr int FieldY = 14;
constexpr int FieldWidth = 10;
constexpr std::int64_t Limit = std::int64_t{1} << 31;

int digitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

// Leading spaces, an optional sign, then decimal digits or "$" and hexadecimal digits, and
// nothing after; the magnitude below 2^31.
std::optional<std::int32_t> parseNumber(const Text& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == Text::npos) return std::nullopt;
    bool negative = s[i] == '-';
    if (s[i] == '-' || s[i] == '+') ++i;
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == s.size()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        int d = digitValue(s[i], base);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * base + d;
        if (magnitude >= Limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool endsEntry(KeyEvent key) { return key == keys::Enter || key == keys::Esc; }

// One entry from the old value; the entered number, or nothing when it must start again.
std::optional<std::int32_t> enterOnce(std::int32_t value) {
    Text text = std::to_string(value);
    std::int16_t cursor = 1, first = 1;
    KeyEvent key;
    do {
        key = editLineStep(FieldX, FieldY, FieldWidth, FieldWidth, text, cursor, first, ' ',
                           colours.barAttr);
    } while (!endsEntry(key));
    if (key == keys::Esc) return value;
    std::optional<std::int32_t> entered = parseNumber(text);
    if (entered && *entered < 0) return std::nullopt;
    return entered;
}

}  // namespace

void inputNumber(const Text& prompt, std::int32_t& value) {
    ScreenImage image;
    saveScreen(image);
    drawBox(prompt, Text(), Text());
    for (;;) {
        if (std::optional<std::int32_t> entered = enterOnce(value)) {
            value = *entered;
            break;
        }
    }
    restoreScreen(image);
    platform::setCursor(1, 1);
}

}  // namespace ui
