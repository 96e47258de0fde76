#pragma once
// The characters a world is drawn with, on the pane and in karel-check's picture alike.

#include <cstdint>

namespace world {

// The code page 437 character of a place with the given code; an empty place shows the
// street lattice by the parity of x and y.
std::uint8_t cellGlyph(std::uint8_t code, int x, int y);
// Karel's glyph for a heading: ▲ ► ▼ ◄, and ? for a byte that is no heading.
std::uint8_t karelGlyph(std::uint8_t direction);

}  // namespace world
