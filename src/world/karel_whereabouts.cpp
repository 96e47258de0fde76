/*
 * Builds one Finnish description from a world it only reads. Small helpers turn cell codes into
 * beeper counts and walls, and karelWhereabouts joins their answers into sentences in a fixed
 * order. The four ways are named relative to Karel's heading, the neighbouring intersections by
 * the compass.
 */
#include "world/karel_whereabouts.h"

#include <array>

#include "world/robot.h"
#include "world/world_goal.h"

namespace world {

namespace {

// In Direction order; "in the north" and so on.
constexpr std::array<const char*, 4> CompassWhere = {"pohjoisessa", "idässä", "etelässä",
                                                     "lännessä"};
// Relative to the heading: ahead, right, behind, left (a quarter turn each, clockwise).
constexpr std::array<const char*, 4> SideWhere = {"edessä", "oikealla", "takana", "vasemmalla"};

std::string beepers(int count) {
    return std::to_string(count) + (count == 1 ? " beeperi" : " beeperiä");
}

// A beeper cell's code is itself the count; a cell of another kind, such as a wall, gives 0.
int beepersAt(const World& w, int x, int y) {
    const std::uint8_t code = codeAt(w, x, y);
    return holdsBeepers(code) ? code : 0;
}

// One cell away lies the place for a wall, not the next intersection. d indexes the step tables,
// so it must be 0-3.
bool walledTowards(const World& w, int x, int y, int d) {
    return isWall(codeAt(w, x + robot_detail::StepX[d], y + robot_detail::StepY[d]));
}

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

}  // namespace

std::string karelWhereabouts(const World& w) {
    const int x = w.karelX;
    const int y = w.karelY;
    std::string text = "Karel: " + placeWords(x, y) + ", suunta " + headingName(w.direction) + ".";
    text += " Pussissa " + beepers(w.beeperBag) + ".";
    const int here = beepersAt(w, x, y);
    text += here == 0 ? " Tässä ei beepereitä." : " Tässä " + beepers(here) + ".";

    // The ways as Karel's tests see them, ahead first; by the compass for a heading byte that
    // names no direction.
    std::string ways;
    for (int turn = 0; turn < 4; ++turn) {
        const bool known = w.direction <= DirWest;
        // Facing west (3), turn 1 gives (3 + 1) % 4 = 0, so the north cell is reported as
        // "oikealla".
        const int d = known ? (w.direction + turn) % 4 : turn;
        if (!ways.empty()) ways += ", ";
        ways += known ? SideWhere[static_cast<std::size_t>(turn)]
                      : CompassWhere[static_cast<std::size_t>(d)];
        ways += walledTowards(w, x, y, d) ? " seinä" : " vapaa";
    }
    text += " " + capitalised(ways) + ".";

    std::string near;
    for (int d = 0; d < 4; ++d) {
        // Intersections are two cells apart. The cell between is not looked at, so beepers behind
        // a wall are reported too.
        const int count =
            beepersAt(w, x + 2 * robot_detail::StepX[d], y + 2 * robot_detail::StepY[d]);
        if (count == 0) continue;
        if (!near.empty()) near += ", ";
        near += std::string(CompassWhere[static_cast<std::size_t>(d)]) + " " + beepers(count);
    }
    text += near.empty() ? " Naapuriristeyksissä ei beepereitä."
                         : " Naapuriristeyksissä: " + near + ".";
    return text;
}

}  // namespace world
