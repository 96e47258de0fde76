/*
 * Connects a test to the headless console: keys go into its queue, and the screen is read back
 * from the platform's cells by column and row, both counted from 1. Queuing a key does not itself
 * run the program.
 */
#include "support/session.h"

#include "platform/cp437.h"

namespace testing_support {

Console::Console() { platform::installBackend(&console); }

Console::~Console() {
    // The program is stopped while its backend is still installed, and the backend is removed
    // before the console member it points to is destroyed.
    console.stopProgram();
    platform::installBackend(nullptr);
}

void Console::press(std::initializer_list<ui::KeyEvent> keys) {
    for (const ui::KeyEvent& key : keys) console.pushKey(key);
}

void Console::type(std::string_view utf8) {
    // One key per CP437 byte, so "Ä", two bytes in UTF-8, is a single key press.
    for (char c : platform::utf8ToCp437(utf8))
        console.pushKey({static_cast<std::uint8_t>(c), false});
}

std::string Console::rowText(int y, int from, int to) const {
    std::string out;
    for (int x = from; x <= to; ++x) platform::appendUtf8(out, platform::unicodeOf(charAt(x, y)));
    return out;
}

std::string Console::screenText() const {
    std::string out;
    for (int y = 1; y <= platform::ScreenRows; ++y) out += rowText(y) + "\n";
    return out;
}

std::uint8_t Console::attrAt(int x, int y) const { return platform::cellAt(x, y).attribute; }
void Console::fillRecognisably() {
    for (int y = 1; y <= platform::ScreenRows; ++y)
        for (int x = 1; x <= platform::ScreenColumns; ++x)
            platform::cellAt(x, y) = {static_cast<std::uint8_t>('A' + (x + y) % 26),
                                      static_cast<std::uint8_t>((x * y) & 0x7F)};
}

std::uint8_t Console::charAt(int x, int y) const { return platform::cellAt(x, y).character; }

}  // namespace testing_support
