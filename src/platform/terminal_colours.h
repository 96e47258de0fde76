#pragma once
// How a PC attribute byte looks on a curses terminal. PC colours count black, blue, green,
// cyan, red, magenta, brown, light grey (8-15 the bright forms); curses counts black, red,
// green, yellow, blue, magenta, cyan, white.

#include <cstdint>

namespace platform {

enum class ColourDepth {
    Monochrome,  // no colours: attributes become normal, bold, reverse and blink
    Eight,       // 8 colours: a bright foreground is drawn bold
    Sixteen,     // 16 colours: bright foregrounds are colours 8-15
};

struct TerminalLook {
    short foreground = -1;  // curses colour numbers; -1 on a monochrome terminal
    short background = -1;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
    bool operator==(const TerminalLook&) const = default;
};

TerminalLook lookOf(std::uint8_t attribute, ColourDepth depth);

}  // namespace platform
