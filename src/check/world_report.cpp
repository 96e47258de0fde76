/*
 * Walks the grid row by row from y = 1, turning each place into a glyph code and that into UTF-8.
 */
#include "check/world_report.h"

#include "platform/cp437.h"
#include "world/world_glyphs.h"

namespace check {

std::string drawWorld(const world::World& w) {
    std::string out;
    const int karelX = w.karelX;
    const int karelY = w.karelY;
    for (int y = 1; y <= world::GridHeight; ++y) {
        for (int x = 1; x <= world::GridWidth; ++x) {
            // Karel's glyph replaces the cell's, so beepers lying under Karel do not show.
            std::uint8_t glyph = (x == karelX && y == karelY)
                                     ? world::karelGlyph(w.direction)
                                     : world::cellGlyph(w.cells[world::cellIndex(x, y)], x, y);
            platform::appendUtf8(out, platform::unicodeOf(glyph));
        }
        out += '\n';
    }
    return out;
}

}  // namespace check
