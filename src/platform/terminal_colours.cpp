/*
 * Splits a PC attribute byte into foreground, background and blink, then expresses them by what
 * the given colour depth offers.
 */
#include "platform/terminal_colours.h"

#include <curses.h>

namespace platform {

namespace {

// Indexed by the PC colour without its bright bit: PC 1 (blue) gives curses 4, PC 4 (red) gives 1.
constexpr short CursesColourOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalLook lookOf(std::uint8_t attribute, ColourDepth depth) {
    int foreground = attribute & 0x0F;
    // Three bits only, as bit 7 is blink; this also keeps the index within the table.
    int background = (attribute >> 4) & 0x07;
    TerminalLook look;
    look.blink = (attribute & 0x80) != 0;
    bool bright = foreground >= 8;
    switch (depth) {
        case ColourDepth::Monochrome:
            // A lit background is the PC's inverse video (0x70); bright is its intensity.
            look.reverse = background != 0;
            look.bold = bright;
            break;
        case ColourDepth::Eight:
            look.foreground = CursesColourOf[foreground & 7];
            look.background = CursesColourOf[background];
            look.bold = bright;
            break;
        case ColourDepth::Sixteen:
            // The 8 is added after the lookup, which takes 0-7 only: 0x1E gives foreground 3 + 8 =
            // 11 on background 4.
            look.foreground = static_cast<short>(CursesColourOf[foreground & 7] + (bright ? 8 : 0));
            look.background = CursesColourOf[background];
            break;
    }
    return look;
}

}  // namespace platform
