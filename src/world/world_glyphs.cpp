#include "world/world_glyphs.h"

#include "world/world.h"

namespace world {

namespace {

constexpr std::uint8_t OneBeeperGlyph = 0x01;
constexpr std::uint8_t BeepersGlyph = 0x02;
constexpr std::uint8_t UnknownHeadingGlyph = '?';

// Glyphs of the wall codes WallNS..WallESW: ║ ═ ╬ ╔ ╗ ╚ ╝ ╠ ╣ ╩ ╦.
constexpr std::uint8_t WallGlyphs[] = {0xBA, 0xCD, 0xCE, 0xC9, 0xBB, 0xC8,
                                       0xBC, 0xCC, 0xB9, 0xCA, 0xCB};
static_assert(sizeof WallGlyphs == 256 - WallFirst);

// Glyphs of an empty place by parity: square, east-west segment, north-south segment,
// intersection.
constexpr std::uint8_t StreetGlyphs[2][2] = {{0x20, 0xC4}, {0xB3, 0xC5}};

constexpr std::uint8_t KarelGlyphs[] = {0x1E, 0x10, 0x1F, 0x11};  // ▲ ► ▼ ◄

}  // namespace

std::uint8_t cellGlyph(std::uint8_t code, int x, int y) {
    if (code == CellEmpty) return StreetGlyphs[(x & 1) == 0][(y & 1) == 0];
    if (code == 1) return OneBeeperGlyph;
    if (code <= MaxBeepers) return BeepersGlyph;
    return WallGlyphs[code - WallFirst];
}

std::uint8_t karelGlyph(std::uint8_t direction) {
    return direction <= DirWest ? KarelGlyphs[direction] : UnknownHeadingGlyph;
}

}  // namespace world
