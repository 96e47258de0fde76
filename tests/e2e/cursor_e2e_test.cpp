// The terminal's own cursor stands where the user works in every screen, so that a screen
// reader or a braille display that follows the cursor follows Karel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// A step: keys (tmux names), or text typed when it starts with '=', then what the screen
// shows once they are done, and where the cursor must stand then.
struct Step {
    std::vector<std::string> keys;
    const char* shows;
    int x;
    int y;
};

void send(TmuxSession& tmux, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key.size() > 1 && key[0] == '=') {
            tmux.type(key.substr(1));
        } else {
            tmux.sendKeys({key});
        }
    }
}

// One session through every kind of screen, each step after the last.
const std::vector<Step> Steps = {
    {{}, "PÄÄVALIKKO:", 1, 1},
    // The question: after its "(K/E)?", where the answer is typed; back on the title after.
    {{"C-p"}, "(K/E)?", 44, 14},
    {{"e"}, "PÄÄVALIKKO:", 1, 1},
    // The help: the first line of its text in the right pane.
    {{"C-a"}, "APUTEKSTI:", 41, 3},
    {{"C-p"}, "PÄÄVALIKKO:", 1, 1},
    // The text editor: the character under its cursor, also after typing and on a new line.
    {{"F2"}, "TEKSTI:", 1, 1},
    {{"F2"}, "F1=alku F2=loppu", 41, 2},
    {{"=BEGINNING"}, "BEGINNING", 50, 2},
    {{"Enter", "=  MOVE"}, "MOVE", 47, 3},
    {{"C-p"}, "F1=lataa, F2=muokkaa", 1, 1},
    // The file dialog: its name row.
    {{"F3"}, "TEKSTIN TALLETUS:", 41, 2},
    {{"=a.kgb"}, "a.kgb", 46, 2},
    {{"C-p"}, "F1=lataa, F2=muokkaa", 1, 1},
    // An error box: the start of its message.
    {{"C-p", "F3"}, "Ohjelma alkaa aina", 0, 13},
    {{"Enter"}, "F1=alku F2=loppu", 41, 2},
    {{"C-p", "C-p", "F1"}, "KENTTÄ:", 1, 1},
    // The world editor: the place under its cursor, on intersections and on squares.
    {{"F2"}, "KENTÄN SUUNNITTELU:", 2, 3},
    {{"Right", "Down"}, "KENTÄN SUUNNITTELU:", 4, 5},
    {{"F1"}, "KENTÄN SUUNNITTELU:", 5, 6},
    {{"F1"}, "KENTÄN SUUNNITTELU:", 4, 5},
    // Placing Karel: the heading is asked with the cursor on the place, then the bag's field.
    {{"Space"}, "NUOLINÄPPÄIMET=Karelin suunta", 4, 5},
    {{"Left"}, "Montako beeperiä", 35, 14},
    {{"Escape"}, "F1=alue F2=piirrä", 4, 5},
    {{"C-p"}, "KENTTÄ:", 1, 1},
    // The task description: its first line.
    {{"C-o"}, "Anna tehtävän ohjeet", 2, 12},
    {{"=Vie"}, "Vie", 5, 12},
    {{"Escape"}, "KENTTÄ:", 1, 1},
};

TEST(Cursor, StandsWhereTheUserWorksInEveryScreen) {
    testing_support::TempDir dir;
    TmuxSession tmux(KAREL_BINARY, dir.path());
    for (const Step& step : Steps) {
        send(tmux, step.keys);
        ASSERT_TRUE(tmux.waitFor(step.shows)) << step.shows << "\n" << tmux.capture();
        int x = step.x;
        // An error box's message is centred: its first character's column.
        if (x == 0) {
            const std::string row = tmux.row(step.y);
            x = static_cast<int>(row.find_first_not_of(' ')) + 1;
        }
        EXPECT_TRUE(tmux.waitForCursor(x, step.y))
            << "after " << (step.keys.empty() ? "start-up" : step.keys.back()) << " (" << step.shows
            << "): the cursor at " << tmux.cursor() << ", not " << x << "," << step.y << "\n"
            << tmux.capture();
    }
}

}  // namespace
