#include "world/goal_check.h"

#include <cerrno>

#include "platform/cp437.h"
#include "ui/boxes.h"
#include "world/world_goal.h"
#include "world/world_record.h"

namespace world {

using platform::operator""_cp;

namespace {

// The first two differences in full; with more, the heading says how many there are.
void showDifferences(ui::Screen& screen, const std::vector<std::string>& differences) {
    const std::size_t count = differences.size();
    const platform::Text heading =
        count <= 2 ? "Tehtävää ei ole vielä ratkaistu:"_cp
                   : platform::utf8ToCp437("Tehtävää ei ole vielä ratkaistu. Eroja on " +
                                           std::to_string(count) + ", ensimmäiset kaksi:");
    ui::showInfo(screen, heading, platform::utf8ToCp437(differences[0]),
                 count > 1 ? platform::utf8ToCp437(differences[1]) : platform::Text());
}

}  // namespace

void showGoalCheck(ui::Screen& screen, const Worlds& worlds, const platform::Text& sourceName) {
    // A world changed since its file was read is no longer the task the goal was made for.
    if (worlds.modified || sourceName.empty()) return;
    const std::string goalName = goalNameOf(sourceName);
    if (goalName.empty()) return;
    World goal{};
    if (int error = readWorldRecord(goal, goalName)) {
        if (error != ENOENT)
            ui::showInfo(screen, "Tehtävän tavoitetta ei voitu lukea tiedostosta"_cp, goalName,
                         platform::Text());
        return;
    }
    const std::vector<std::string> differences = goalDifferences(worlds.working, goal);
    if (differences.empty())
        ui::showInfo(screen, platform::Text(), "Tehtävä ratkaistu!"_cp, platform::Text());
    else
        showDifferences(screen, differences);
}

}  // namespace world
