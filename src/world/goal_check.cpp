#include "world/goal_check.h"

#include <cerrno>

#include "platform/cp437.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/status_lines.h"
#include "ui/taps.h"
#include "world/world_goal.h"
#include "world/world_record.h"

namespace world {

using platform::operator""_cp;

namespace {

constexpr std::size_t BoxWidth = 80;
constexpr int BandTop = 11;
constexpr int BandBottom = 15;
constexpr int KeysRow = 14;

// A difference too long for the box keeps its words but the one a pupil can do without:
// Karel far from its goal place in both directions takes 82 characters.
platform::Text fitted(std::string line) {
    const std::string spare = " vasemmalta";
    for (std::size_t at; line.size() > BoxWidth && (at = line.find(spare)) != std::string::npos;)
        line.erase(at, spare.size());
    platform::Text text = platform::utf8ToCp437(line);
    if (text.size() > BoxWidth) text.resize(BoxWidth);
    return text;
}

const char* const KeysLine = "F1=näytä tavoite kentällä (erot merkittyinä), muu näppäin=jatka";

// On the box, a tap on its "F1" shows the goal and any other tap goes on, as a key would.
std::optional<ui::KeyEvent> goalBoxTap(ui::KeyEvent tap) {
    if (!ui::tapInside(tap, 1, BandTop, platform::ScreenColumns, BandBottom)) return std::nullopt;
    const std::size_t at = ui::rowAsDrawn(KeysRow).find("F1=");
    if (tap.pointerY == KeysRow && at != platform::Text::npos &&
        tap.pointerX >= static_cast<int>(at) + 1 && tap.pointerX <= static_cast<int>(at) + 2)
        return ui::keys::F1;
    return ui::keys::Enter;
}

// While the goal is shown, any tap goes back.
std::optional<ui::KeyEvent> backTap(ui::KeyEvent) { return ui::keys::Esc; }

// The box of a wrong result; true when the pupil asked to see the goal.
bool differencesBox(ui::Screen& screen, const GoalBoxLines& lines) {
    ui::TapScope taps(screen, goalBoxTap);
    ui::ScreenImage image;
    ui::saveScreen(image);
    ui::drawBox(screen, lines.heading, lines.difference, lines.keys);
    const ui::KeyEvent key = screen.readKey();
    ui::restoreScreen(image);
    return key == ui::keys::F1;
}

bool readGoal(ui::Screen& screen, const std::string& goalName, World& goal) {
    const int error = readWorldRecord(goal, goalName);
    if (error == 0) return true;
    // No goal beside the world is an ordinary world, not a fault.
    if (error != ENOENT)
        ui::showInfo(screen, "Tehtävän tavoitetta ei voitu lukea tiedostosta"_cp, goalName,
                     platform::Text());
    return false;
}

}  // namespace

GoalBoxLines goalBoxLines(const std::vector<std::string>& differences) {
    const std::size_t count = differences.size();
    GoalBoxLines lines;
    lines.heading = count == 1
                        ? "Tehtävää ei ole vielä ratkaistu:"_cp
                        : platform::utf8ToCp437("Tehtävää ei ole vielä ratkaistu. Eroja on " +
                                                std::to_string(count) + ", ensimmäinen:");
    lines.difference = fitted(differences.front());
    lines.keys = platform::utf8ToCp437(KeysLine);
    return lines;
}

void showGoalOnPane(ui::Screen& screen, WorldPane& pane, const World& final, const World& goal) {
    ui::TapScope taps(screen, backTap);
    ui::ScreenImage image;
    ui::saveScreen(image);
    pane.drawOther(goal, goalMarks(final, goal));
    ui::showLeftTitle(screen, "KENTÄN TAVOITE:"_cp, false);
    ui::showKeyLine(
        screen, "TAVOITE: merkityt paikat eroavat ajon kentästä.  ESC=takaisin ajon kenttään"_cp);
    screen.readKey();
    ui::restoreScreen(image);
    pane.drawAll();
}

void showGoalCheck(ui::Screen& screen, const Worlds& worlds, WorldPane& pane,
                   const WorldDocument& worldFile) {
    if (worldFile.sourceName.empty()) return;
    const std::string goalName = goalNameOf(worldFile.sourceName);
    if (goalName.empty()) return;
    World goal{};
    if (!readGoal(screen, goalName, goal)) return;
    // The goal was made for the world in its file; a change of the task's text alone is not
    // a change of the task.
    if (!worldFile.isItsFileWorld(worlds.initial)) {
        ui::showInfo(screen, platform::Text(),
                     "Kenttää on muutettu, joten tavoitetta ei tarkistettu."_cp, platform::Text());
        return;
    }
    const std::vector<std::string> differences = goalDifferences(worlds.working, goal);
    if (differences.empty()) {
        ui::showInfo(screen, platform::Text(), "Tehtävä ratkaistu!"_cp, platform::Text());
        return;
    }
    const GoalBoxLines lines = goalBoxLines(differences);
    // Back from the goal, the box again: its words and the goal can be looked at in turn.
    while (differencesBox(screen, lines)) showGoalOnPane(screen, pane, worlds.working, goal);
}

}  // namespace world
