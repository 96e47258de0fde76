#include "check/world_score.h"

namespace check {

namespace {

int beepersAt(const world::World& w, int x, int y) {
    const std::uint8_t code = w.cells[world::cellIndex(x, y)];
    return world::holdsBeepers(code) ? code : 0;
}

// One item: counted when the task changes it or the final world has it wrong.
void tally(WorldScore& score, bool asked, bool done) {
    if (!asked && done) return;
    ++score.counted;
    if (done) ++score.right;
}

}  // namespace

WorldScore scoreWorld(const world::World& start, const world::World& final,
                      const world::World& goal, bool ignoreKarel) {
    WorldScore score;
    // Intersections lie on even grid places; the odd ones between them hold walls.
    for (int y = 2; y < world::GridHeight; y += 2) {
        for (int x = 2; x < world::GridWidth; x += 2) {
            const int want = beepersAt(goal, x, y);
            tally(score, beepersAt(start, x, y) != want, beepersAt(final, x, y) == want);
        }
    }
    if (!ignoreKarel) {
        auto samePlace = [](const world::World& a, const world::World& b) {
            return a.karelX == b.karelX && a.karelY == b.karelY;
        };
        tally(score, !samePlace(start, goal), samePlace(final, goal));
        tally(score, start.direction != goal.direction, final.direction == goal.direction);
    }
    return score;
}

}  // namespace check
