#include "platform/terminal_colours.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace {

using platform::ColourDepth;
using platform::lookOf;
using platform::TerminalLook;

struct Case {
    std::uint8_t attribute;
    ColourDepth depth;
    TerminalLook look;  // foreground, background, bold, reverse, blink
};

constexpr short Bright = 8;

const Case Cases[] = {
    // The monochrome scheme: normal, bold, reverse, blinking bold.
    {0x07, ColourDepth::Monochrome, {-1, -1, false, false, false}},
    {0x0F, ColourDepth::Monochrome, {-1, -1, true, false, false}},
    {0x70, ColourDepth::Monochrome, {-1, -1, false, true, false}},
    {0x8F, ColourDepth::Monochrome, {-1, -1, true, false, true}},
    // The colour scheme on a 16-colour terminal: bright forms are colours 8-15.
    {0x03, ColourDepth::Sixteen, {COLOR_CYAN, COLOR_BLACK, false, false, false}},
    {0x0E, ColourDepth::Sixteen, {COLOR_YELLOW + Bright, COLOR_BLACK, false, false, false}},
    {0x5B, ColourDepth::Sixteen, {COLOR_CYAN + Bright, COLOR_MAGENTA, false, false, false}},
    {0x8E, ColourDepth::Sixteen, {COLOR_YELLOW + Bright, COLOR_BLACK, false, false, true}},
    // PC and curses number the colours differently: blue and red, cyan and brown swap.
    {0x14, ColourDepth::Sixteen, {COLOR_RED, COLOR_BLUE, false, false, false}},
    {0x36, ColourDepth::Sixteen, {COLOR_YELLOW, COLOR_CYAN, false, false, false}},
    {0x70, ColourDepth::Sixteen, {COLOR_BLACK, COLOR_WHITE, false, false, false}},
    // 8 colours: bright is bold.
    {0x5B, ColourDepth::Eight, {COLOR_CYAN, COLOR_MAGENTA, true, false, false}},
    {0x8E, ColourDepth::Eight, {COLOR_YELLOW, COLOR_BLACK, true, false, true}},
    {0x03, ColourDepth::Eight, {COLOR_CYAN, COLOR_BLACK, false, false, false}},
};

TEST(TerminalColours, PcAttributesMapToTerminalLooks) {
    for (const Case& c : Cases) {
        TerminalLook look = lookOf(c.attribute, c.depth);
        EXPECT_EQ(look, c.look) << "attribute " << std::hex << int{c.attribute} << " depth "
                                << static_cast<int>(c.depth) << ": got fg " << look.foreground
                                << " bg " << look.background << " bold " << look.bold << " reverse "
                                << look.reverse << " blink " << look.blink;
    }
}

}  // namespace
