#include "ui/taps.h"

#include <array>
#include <cstring>

namespace ui {

using platform::Text;

namespace {

constexpr int KeyLineRow = platform::ScreenRows;
constexpr std::uint8_t VerticalBar = 0xB3;

bool isSeparator(char c) {
    return c == ' ' || c == ',' || static_cast<std::uint8_t>(c) == VerticalBar;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The key names a key line draws, other than F1-F12, ^letter and the digits.
struct Word {
    const char* name;
    KeyEvent key;
};
constexpr Word Words[] = {
    {"RET", keys::Enter}, {"SPC", keys::Space}, {"ESC", keys::Esc}, {"TAB", keys::Tab},
    {"DEL", keys::Del},   {"INS", keys::Ins},   {"OVR", keys::Ins},
};

// A key's name at the start of a label: "F1", "^P", "RET", "0", "1-9" or "+".
struct Name {
    KeyEvent key;
    int length = 0;
    bool digitRange = false;  // "1-9": each of its digits is a key of its own
    bool word = true;         // may stand alone, without "=" and a meaning
    bool known = true;        // false for a label of no single key ("NUOLINÄPPÄIMET=")
};

std::optional<Name> nameAt(const Text& row, std::size_t i) {
    const std::size_t left = row.size() - i;
    const char c = row[i];
    if (c == 'F' && left >= 2 && isDigit(row[i + 1]) && row[i + 1] != '0') {
        int number = row[i + 1] - '0';
        int length = 2;
        if (left >= 3 && isDigit(row[i + 2])) {
            number = number * 10 + (row[i + 2] - '0');
            length = 3;
        }
        if (number > 12 || (left > static_cast<std::size_t>(length) && isDigit(row[i + length])))
            return std::nullopt;
        const std::uint8_t code = number <= 10 ? static_cast<std::uint8_t>(0x3A + number)
                                               : static_cast<std::uint8_t>(0x85 + number - 11);
        return Name{{code, true}, length};
    }
    if (c == '^' && left >= 2 && row[i + 1] >= 'A' && row[i + 1] <= 'Z')
        return Name{keys::plain(static_cast<std::uint8_t>(row[i + 1] - 'A' + 1)), 2};
    if (isDigit(c)) {
        if (left >= 3 && row[i + 1] == '-' && isDigit(row[i + 2]))
            return Name{keys::plain(static_cast<std::uint8_t>(c)), 3, true, false};
        return Name{keys::plain(static_cast<std::uint8_t>(c)), 1, false, false};
    }
    if (c == '+') return Name{keys::plain('+'), 1, false, false};
    for (const Word& w : Words) {
        const std::size_t length = std::strlen(w.name);
        if (row.compare(i, length, w.name) == 0) return Name{w.key, static_cast<int>(length)};
    }
    return std::nullopt;
}

// A label on the row: its key's name and, after "=", its meaning up to the next label; a
// key's name that stands alone as a word ("paina ESC -näppäintä") is a label by itself.
struct Label {
    Name name;
    int first = 0;  // 0-based columns
    int last = 0;
};

// A word before "=" that names no key still ends the label before it.
std::optional<Name> unknownNameAt(const Text& row, std::size_t i) {
    std::size_t end = i;
    while (end < row.size() && !isSeparator(row[end]) && row[end] != '=') ++end;
    if (end == i || end == row.size() || row[end] != '=') return std::nullopt;
    return Name{KeyEvent{}, static_cast<int>(end - i), false, false, false};
}

std::optional<Label> labelAt(const Text& row, std::size_t i) {
    if (i > 0 && !isSeparator(row[i - 1])) return std::nullopt;
    std::optional<Name> name = nameAt(row, i);
    if (!name) name = unknownNameAt(row, i);
    if (!name) return std::nullopt;
    const std::size_t end = i + static_cast<std::size_t>(name->length);
    const bool meaning = end < row.size() && row[end] == '=';
    const bool alone = name->word && (end == row.size() || isSeparator(row[end]));
    if (!meaning && !alone) return std::nullopt;
    const int first = static_cast<int>(i);
    return Label{*name, first,
                 meaning ? static_cast<int>(row.size()) - 1 : first + name->length - 1};
}

// The key of the label that covers column index x, for a label found at x or before it.
std::optional<KeyEvent> keyOf(const Label& label, const Text& row, int x) {
    if (!label.name.known) return std::nullopt;
    if (!label.name.digitRange) return label.name.key;
    // Only the range's own digits mean a key: "1" and "9" of "1-9".
    if (x == label.first || x == label.first + 2)
        return keys::plain(static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)]));
    return std::nullopt;
}

}  // namespace

TapScope::TapScope(Screen& itsScreen, TapMeaning meaning, platform::CellArea typing)
    : screen(itsScreen), outer(itsScreen.tapMeaning), outerTyping(itsScreen.typingArea) {
    screen.tapMeaning = meaning;
    screen.typingArea = typing;
    if (typing != outerTyping) platform::setTypingArea(typing);
}

TapScope::~TapScope() {
    if (screen.typingArea != outerTyping) platform::setTypingArea(outerTyping);
    screen.tapMeaning = outer;
    screen.typingArea = outerTyping;
}

std::optional<KeyEvent> tapClosesBox(KeyEvent tap) {
    if (tapInside(tap, 1, 11, platform::ScreenColumns, 15)) return keys::Enter;
    return std::nullopt;
}

std::optional<KeyEvent> keyLineKey(int x) {
    const Text row = rowAsDrawn(KeyLineRow);
    const int at = x - 1;
    // The labels in order: each one's meaning ends where the next label starts.
    std::optional<Label> covering;
    for (std::size_t i = 0; i < row.size(); ++i) {
        std::optional<Label> label = labelAt(row, i);
        if (!label) continue;
        if (covering && covering->last >= label->first) covering->last = label->first - 1;
        if (covering && at >= covering->first && at <= covering->last) break;
        covering = label;
        i += static_cast<std::size_t>(label->name.length) - 1;
    }
    if (!covering) return std::nullopt;
    while (covering->last > covering->first &&
           isSeparator(row[static_cast<std::size_t>(covering->last)]))
        --covering->last;
    if (at < covering->first || at > covering->last) return std::nullopt;
    return keyOf(*covering, row, at);
}

Text rowAsDrawn(int y) {
    Text row(static_cast<std::size_t>(platform::ScreenColumns), ' ');
    for (int x = 1; x <= platform::ScreenColumns; ++x)
        row[static_cast<std::size_t>(x - 1)] = static_cast<char>(platform::cellAt(x, y).character);
    return row;
}

bool tapInside(KeyEvent tap, int left, int top, int right, int bottom) {
    return tap.isPointer() && tap.pointerX >= left && tap.pointerX <= right &&
           tap.pointerY >= top && tap.pointerY <= bottom;
}

}  // namespace ui
