#include "check/world_report.h"

#include "platform/cp437.h"
#include "world/world_glyphs.h"

namespace check {

std::string headingName(std::uint8_t direction) {
    switch (direction) {
        case world::DirNorth:
            return "pohjoinen";
        case world::DirEast:
            return "itä";
        case world::DirSouth:
            return "etelä";
        case world::DirWest:
            return "länsi";
        default:
            return "?";
    }
}

std::string drawWorld(const world::World& w) {
    std::string out;
    const int karelX = w.karelX;
    const int karelY = w.karelY;
    for (int y = 1; y <= world::GridHeight; ++y) {
        for (int x = 1; x <= world::GridWidth; ++x) {
            std::uint8_t glyph = (x == karelX && y == karelY)
                                     ? world::karelGlyph(w.direction)
                                     : world::cellGlyph(w.cells[world::cellIndex(x, y)], x, y);
            platform::appendUtf8(out, platform::unicodeOf(glyph));
        }
        out += '\n';
    }
    return out;
}

namespace {

std::string place(int x, int y) {
    std::string out = "(";
    out += std::to_string(x);
    out += ',';
    out += std::to_string(y);
    out += ") katu ";
    out += std::to_string(streetOf(y));
    out += ", avenue ";
    out += std::to_string(avenueOf(x));
    return out;
}

int beepersAt(const world::World& w, int x, int y) {
    std::uint8_t code = w.cells[world::cellIndex(x, y)];
    return world::holdsBeepers(code) ? code : 0;
}

}  // namespace

std::vector<std::string> differences(const world::World& final, const world::World& goal,
                                     bool ignoreKarel) {
    std::vector<std::string> found;
    for (int y = 2; y < world::GridHeight; y += 2) {
        for (int x = 2; x < world::GridWidth; x += 2) {
            int have = beepersAt(final, x, y);
            int want = beepersAt(goal, x, y);
            if (have != want)
                found.push_back(place(x, y) + ": beepereitä " + std::to_string(have) +
                                ", pitäisi olla " + std::to_string(want));
        }
    }
    if (ignoreKarel) return found;
    if (final.karelX != goal.karelX || final.karelY != goal.karelY)
        found.push_back("Karel " + place(final.karelX, final.karelY) + ", pitäisi olla " +
                        place(goal.karelX, goal.karelY));
    if (final.direction != goal.direction)
        found.push_back("Karelin suunta " + headingName(final.direction) + ", pitäisi olla " +
                        headingName(goal.direction));
    return found;
}

}  // namespace check
