#include "world/world_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/temp_dir.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"

namespace {

using testing_support::Session;
namespace keys = ui::keys;

const std::string EditorKeyLine =
    "F1=alue F2=piirrä F3=poista F4=maalaa F5=pyyhi RET=liiku SPC=karel ^P=palaa";

// The editor on the empty world, entered from the main menu through the world menu.
class EditorTest : public ::testing::Test {
  protected:
    std::uint8_t designed(int x, int y) {
        return world::codeAt(s.workspace().worlds.designed, x, y);
    }
    std::uint8_t working(int x, int y) { return world::codeAt(s.workspace().worlds.working, x, y); }
    void enter() { s.run({keys::F1, keys::F2}); }
    // Puts a code into the design before the editor is entered; the editor starts from
    // the initial world, so the design is passed on as the world menu's commands do.
    void prepare(int x, int y, std::uint8_t code) {
        s.workspace().worlds.designed.cells[static_cast<std::size_t>(world::cellIndex(x, y))] =
            code;
        s.workspace().worlds.set(s.workspace().worlds.designed);
    }
    // The one pane cell in barAttr outside the bag counter: the cursor, in grid places.
    std::pair<int, int> cursor() {
        std::vector<std::pair<int, int>> found;
        for (int y = 1; y <= world::GridHeight; ++y)
            for (int x = 1; x <= world::GridWidth; ++x) {
                bool counter = y == 1 && x >= 28 && x <= 37;
                if (!counter && s.attrAt(x, y + 1) == s.workspace().screen.colours.barAttr)
                    found.push_back({x, y});
            }
        EXPECT_EQ(found.size(), 1u) << s.screenText();
        return found.empty() ? std::pair{0, 0} : found.front();
    }
    std::string modeLetters() {
        std::string out;
        for (int row : {4, 5, 9, 10, 14}) out += static_cast<char>(s.charAt(40, row));
        return out;
    }
    int bells() { return s.headless().bells; }
    // Every cell of the design equals the working world's and what the pane shows under it.
    void expectPaneShowsDesign() {
        const std::pair<int, int> at = cursor();
        for (int y = 1; y <= world::GridHeight; ++y)
            for (int x = 1; x <= world::GridWidth; ++x) {
                ASSERT_EQ(designed(x, y), working(x, y)) << x << "," << y;
                bool covered = (y == 1 && x >= 28 && x <= 37) || at == std::pair{x, y} ||
                               (x == s.workspace().worlds.working.karelX &&
                                y == s.workspace().worlds.working.karelY);
                if (covered) continue;
                ASSERT_EQ(s.charAt(x, y + 1), world::cellGlyph(designed(x, y), x, y))
                    << x << "," << y;
            }
    }
    Session s;
};

TEST_F(EditorTest, EntryShowsCursorTitleKeyLineAndNoModes) {
    enter();
    EXPECT_EQ(cursor(), (std::pair{2, 2}));
    EXPECT_EQ(s.charAt(2, 3), 0xC5);  // the intersection's own ┼
    EXPECT_EQ(s.rowText(1, 1, 35), "KENTÄN SUUNNITTELU:  Beepereitä: 0 ");
    EXPECT_EQ(s.rowText(25, 1, 75), EditorKeyLine);
    EXPECT_EQ(modeLetters(), "     ");
    for (int row : {4, 5, 9, 10, 14})
        EXPECT_EQ(s.attrAt(40, row), s.workspace().screen.colours.brightAttr);
    EXPECT_FALSE(s.workspace().worlds.modified);
}

struct BeeperCase {
    std::uint8_t start;
    ui::KeyEvent key;
    std::uint8_t after;
    int beeps;
    const char* title;
};

class BeeperKeys : public EditorTest, public ::testing::WithParamInterface<BeeperCase> {};

TEST_P(BeeperKeys, ChangeCountOrBeepAtTheLimits) {
    const BeeperCase& c = GetParam();
    s.run({keys::F1});
    prepare(2, 2, c.start);
    s.run({keys::F2});
    int before = bells();
    s.run({c.key});
    EXPECT_EQ(designed(2, 2), c.after);
    EXPECT_EQ(working(2, 2), c.after);
    EXPECT_EQ(bells() - before, c.beeps);
    EXPECT_EQ(s.rowText(1, 1, 39).substr(0, std::string(c.title).size()), c.title);
    EXPECT_EQ(s.workspace().worlds.modified, c.beeps == 0);
    EXPECT_EQ(s.charAt(40, 14), c.beeps == 0 ? 'T' : ' ');
}

INSTANTIATE_TEST_SUITE_P(
    Limits, BeeperKeys,
    ::testing::Values(BeeperCase{243, keys::F2, 244, 0, "KENTÄN SUUNNITTELU:  Beepereitä: 244"},
                      BeeperCase{244, keys::F2, 244, 1, "KENTÄN SUUNNITTELU:  Beepereitä: 244"},
                      BeeperCase{0, keys::F3, 0, 1, "KENTÄN SUUNNITTELU:  Beepereitä: 0 "},
                      BeeperCase{1, keys::F3, 0, 0, "KENTÄN SUUNNITTELU:  Beepereitä: 0 "},
                      BeeperCase{11, keys::F2, 12, 0, "KENTÄN SUUNNITTELU:  Beepereitä: 12 "}));

TEST_F(EditorTest, SingleStrokeUpFromInsideTurnsBorderIntoJoint) {
    enter();
    s.run({keys::F1});
    EXPECT_EQ(cursor(), (std::pair{3, 3}));
    EXPECT_EQ(s.rowText(1, 1, 20), "KENTÄN SUUNNITTELU: ");
    s.run({keys::F2});
    EXPECT_EQ(modeLetters(), "S+   ");
    s.run({keys::Up});
    EXPECT_EQ(designed(3, 2), world::WallNS);
    EXPECT_EQ(designed(3, 3), world::WallNS);
    EXPECT_EQ(designed(3, 1), world::WallESW);
    EXPECT_EQ(s.charAt(3, 3), 0xBA);  // ║ at place (3, 2)
    EXPECT_EQ(s.charAt(3, 4), 0xBA);  // the wall end at (3, 3)
    EXPECT_EQ(s.charAt(3, 2), 0xCB);  // ╦ under the cursor at (3, 1)
    EXPECT_EQ(cursor(), (std::pair{3, 1}));
    EXPECT_EQ(modeLetters(), "    T");
    int before = bells();
    s.run({keys::Up});
    EXPECT_EQ(bells() - before, 1);
    EXPECT_EQ(cursor(), (std::pair{3, 1}));
    expectPaneShowsDesign();
}

TEST_F(EditorTest, PaintThenWipeAlongARow) {
    enter();
    s.run({keys::F1, keys::F4});
    EXPECT_EQ(modeLetters(), "  M+ ");
    s.run({keys::Right, keys::Right, keys::Right});
    for (int x = 3; x <= 9; ++x) EXPECT_EQ(designed(x, 3), world::WallEW) << x;
    for (int x = 3; x <= 9; ++x) EXPECT_EQ(s.charAt(x, 4), 0xCD) << x;  // ═ all along
    EXPECT_EQ(cursor(), (std::pair{9, 3}));
    expectPaneShowsDesign();
    s.run({keys::F5});
    EXPECT_EQ(modeLetters(), "  M-T");
    s.run({keys::Left, keys::Left, keys::Left});
    for (int x = 3; x <= 9; ++x) EXPECT_EQ(designed(x, 3), world::CellEmpty) << x;
    EXPECT_EQ(s.charAt(4, 4), 0xB3);  // the street segment │ is back
    EXPECT_EQ(s.charAt(5, 4), ' ');
    expectPaneShowsDesign();
}

TEST_F(EditorTest, StrokesAlongTheBorderChangeNothing) {
    enter();
    world::World before = s.workspace().worlds.designed;
    // From (3, 3) up to the border square (3, 1) while moving freely, then paint along it,
    // down the west border and back.
    s.run({keys::F1, keys::Up, keys::F4, keys::Right, keys::Right, keys::Left, keys::Left,
           keys::Left, keys::Down, keys::Down, keys::Up});
    EXPECT_EQ(cursor(), (std::pair{1, 3}));
    EXPECT_EQ(s.workspace().worlds.designed.cells, before.cells);
    s.run({keys::F2, keys::Up, keys::Right});  // a single stroke between border squares
    EXPECT_EQ(s.workspace().worlds.designed.cells, before.cells);
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST_F(EditorTest, StrokeFromTheWestBorderMakesATeeJoint) {
    enter();
    s.run({keys::F1, keys::Left, keys::F2, keys::Right});
    EXPECT_EQ(designed(2, 3), world::WallEW);
    EXPECT_EQ(designed(1, 3), world::WallNES);  // ╠
    EXPECT_EQ(designed(3, 3), world::WallEW);
    EXPECT_EQ(s.charAt(1, 4), 0xCC);
}

TEST_F(EditorTest, BagCounterIsRedrawnAfterAStrokeUnderIt) {
    s.workspace().worlds.designed.beeperBag = 42;
    s.workspace().worlds.set(s.workspace().worlds.designed);
    enter();
    // Square (29, 3), then a stroke up to the border square (29, 1) under the counter.
    s.run({keys::F1});
    for (int i = 0; i < 13; ++i) s.run({keys::Right});
    s.run({keys::F2, keys::Up});
    EXPECT_EQ(designed(29, 1), world::WallESW);
    // The cursor shows the joint; the rest of the counter is drawn again over the border.
    EXPECT_EQ(s.rowText(2, 28, 37), " ╦      42");
    for (int x = 28; x <= 37; ++x)
        EXPECT_EQ(s.attrAt(x, 2), s.workspace().screen.colours.barAttr) << x;
    // Leaving the square by F1 brings the counter back whole.
    s.run({keys::F1});
    EXPECT_EQ(cursor(), (std::pair{28, 2}));
    EXPECT_EQ(s.rowText(2, 28, 37), "        42");
}

TEST_F(EditorTest, PaintingBeepersFollowsTheCursorUntilEnter) {
    enter();
    s.run({keys::F4});
    EXPECT_EQ(designed(2, 2), 1);
    EXPECT_EQ(modeLetters(), "  M+T");
    int before = bells();
    s.run({keys::Up});  // refused: nothing added
    EXPECT_EQ(bells() - before, 1);
    EXPECT_EQ(designed(2, 2), 1);
    s.run({keys::Right, keys::Down, keys::Left, keys::Up});
    EXPECT_EQ(designed(4, 2), 1);
    EXPECT_EQ(designed(4, 4), 1);
    EXPECT_EQ(designed(2, 4), 1);
    EXPECT_EQ(designed(2, 2), 2);
    EXPECT_EQ(s.rowText(1, 1, 35), "KENTÄN SUUNNITTELU:  Beepereitä: 2 ");
    s.run({keys::Enter});
    EXPECT_EQ(modeLetters(), "    T");
    s.run({keys::Right});
    EXPECT_EQ(designed(4, 2), 1);
    s.run({keys::F5, keys::Left});
    EXPECT_EQ(designed(4, 2), 0);
    EXPECT_EQ(designed(2, 2), 1);
    EXPECT_EQ(s.charAt(4, 3), 0xC5);
    expectPaneShowsDesign();
}

TEST_F(EditorTest, SingleStrokeArmedStaysShownInIntersectionAreaAndIsDropped) {
    enter();
    s.run({keys::F1, keys::F3, keys::F1});
    EXPECT_EQ(cursor(), (std::pair{2, 2}));
    EXPECT_EQ(modeLetters(), "S-   ");
    s.run({keys::Right});  // no effect on intersections
    EXPECT_EQ(designed(4, 2), 0);
    s.run({keys::F1});
    EXPECT_EQ(cursor(), (std::pair{5, 3}));
    EXPECT_EQ(modeLetters(), "     ");
}

struct SwitchCase {
    std::vector<ui::KeyEvent> moves;  // from (2, 2)
    std::pair<int, int> reached;
};

class AreaSwitch : public EditorTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AreaSwitch, F1StaysInsideTheGrid) {
    enter();
    for (ui::KeyEvent key : GetParam().moves) s.run({key});
    EXPECT_EQ(cursor(), GetParam().reached);
}

std::vector<ui::KeyEvent> repeated(ui::KeyEvent key, int count, std::vector<ui::KeyEvent> tail) {
    std::vector<ui::KeyEvent> out(static_cast<std::size_t>(count), key);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Corners, AreaSwitch,
    ::testing::Values(
        // to the south-east intersection (38, 22), then to the square (39, 23) and back
        SwitchCase{repeated(keys::Right, 18, repeated(keys::Down, 10, {keys::F1})), {39, 23}},
        SwitchCase{repeated(keys::Right, 18, repeated(keys::Down, 10, {keys::F1, keys::F1})),
                   {38, 22}},
        // the north-west square (1, 1) goes to the intersection (2, 2)
        SwitchCase{{keys::F1, keys::Up, keys::Left, keys::F1}, {2, 2}},
        // the south-west square (1, 23) goes to (2, 22)
        SwitchCase{repeated(keys::Down, 10, {keys::F1, keys::Left, keys::F1}), {2, 22}}));

// Taps on the pane, in grid places: place (x, y) is drawn at column x, row y + 1.
struct TapCase {
    const char* name;
    bool fromSquare;  // from the square (3, 3) instead of the intersection (2, 2)
    std::pair<int, int> tapped;
    std::pair<int, int> reached;
};

void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class PaneTaps : public EditorTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PaneTaps, ATapMovesTheCursorToThePlaceTapped) {
    enter();
    if (GetParam().fromSquare) s.run({keys::F1});
    const auto [x, y] = GetParam().tapped;
    s.tap(x, y + 1);
    s.run();
    EXPECT_EQ(cursor(), GetParam().reached);
    const auto [rx, ry] = GetParam().reached;
    EXPECT_EQ(s.rowText(1, 22, 33) == "Beepereitä: ", !world::isSquare(rx, ry)) << "the title";
}

INSTANTIATE_TEST_SUITE_P(
    Places, PaneTaps,
    ::testing::Values(TapCase{"intersection", false, {10, 8}, {10, 8}},
                      TapCase{"wall place beside an intersection", false, {11, 8}, {10, 8}},
                      TapCase{"west border column", false, {1, 8}, {2, 8}},
                      TapCase{"square from the intersections", false, {11, 9}, {11, 9}},
                      TapCase{"wall place beside a square", true, {10, 9}, {9, 9}},
                      TapCase{"wall place below a square", true, {9, 10}, {9, 9}},
                      TapCase{"intersection from the squares", true, {10, 10}, {10, 10}},
                      TapCase{"corner square", true, {39, 23}, {39, 23}}));

TEST_F(EditorTest, ATapDrawsNothingAndKeepsTheModesOfItsArea) {
    enter();
    s.run({keys::F4});
    EXPECT_EQ(designed(2, 2), 1);
    s.tap(10, 9);  // intersection (10, 8)
    s.run();
    EXPECT_EQ(designed(10, 8), 0);
    EXPECT_EQ(modeLetters(), "  M+T");
    s.run({keys::Down});
    EXPECT_EQ(designed(10, 10), 1) << "painting goes on from the tapped place";

    s.tap(11, 10);  // the square (11, 9): painting stops, as with F1
    s.run();
    EXPECT_EQ(cursor(), (std::pair{11, 9}));
    EXPECT_EQ(modeLetters(), "    T");
    s.run({keys::F2});
    s.tap(15, 12);  // the square (15, 11): the armed stroke stays
    s.run();
    EXPECT_EQ(modeLetters(), "S+  T");
    s.run({keys::Up});
    EXPECT_EQ(designed(15, 10), world::WallNS);

    s.run({keys::F2});
    s.tap(16, 11);  // the intersection (16, 10): the stroke stays shown, as after F1
    s.run();
    EXPECT_EQ(modeLetters(), "S+  T");
    s.tap(17, 12);  // back to a square (17, 11) drops it
    s.run();
    EXPECT_EQ(modeLetters(), "    T");
    expectPaneShowsDesign();
}

TEST_F(EditorTest, TapsOffThePaneMoveNothing) {
    enter();
    s.run({keys::Right});
    const platform::CellMemory screen = platform::videoMemory();
    for (auto [x, y] : {std::pair{40, 5}, {45, 5}, {10, 1}, {76, 25}}) s.tap(x, y);
    s.run();
    EXPECT_EQ(cursor(), (std::pair{4, 2}));
    EXPECT_EQ(platform::videoMemory(), screen);
}

TEST_F(EditorTest, HelpBesideTheWorldKeepsItsPlaceBetweenUses) {
    enter();
    EXPECT_EQ(s.rowText(3, 41, 45), "HUOM!");
    EXPECT_EQ(s.rowText(1, 41, 61), "APU: PgDn=näyttö alas");
    EXPECT_EQ(s.attrAt(41, 3), s.workspace().screen.colours.barAttr);
    s.run({keys::PgDn});
    EXPECT_EQ(s.rowText(3, 41, 48), "YLEISTÄ:");
    EXPECT_EQ(s.rowText(1, 41, 79), "APU: PgUp=näyttö ylös, PgDn=näyttö alas");
    EXPECT_EQ(cursor(), (std::pair{2, 2}));
    s.run({keys::CtrlP});
    EXPECT_NE(s.rowText(3, 41, 48), "YLEISTÄ:");  // the text pane is back
    s.run({keys::F2});
    EXPECT_EQ(s.rowText(3, 41, 48), "YLEISTÄ:");
    EXPECT_EQ(s.workspace().worldEditor.helpScreen, 1);
    s.run({keys::PgUp, keys::PgUp});
    EXPECT_EQ(s.rowText(3, 41, 45), "HUOM!");
    EXPECT_EQ(s.workspace().worldEditor.helpScreen, 0);
    for (int i = 0; i < 6; ++i) s.run({keys::PgDn});
    EXPECT_EQ(s.workspace().worldEditor.helpScreen, 4);  // the last of the five screenfuls
    EXPECT_TRUE(s.workspace().worldEditor.helpAtEnd);
}

TEST_F(EditorTest, SpaceOnASquareOnlyBeeps) {
    enter();
    s.run({keys::F1});
    int before = bells();
    s.run({keys::Space});
    EXPECT_EQ(bells() - before, 1);
    EXPECT_EQ(s.rowText(25, 1, 75), EditorKeyLine);
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST_F(EditorTest, PlacingKarelWithEscKeepsTheBag) {
    s.workspace().worlds.designed.beeperBag = 7;
    s.workspace().worlds.set(s.workspace().worlds.designed);
    enter();
    s.run({keys::Right, keys::Down, keys::Space});
    EXPECT_EQ(s.rowText(25, 1, 29), "NUOLINÄPPÄIMET=Karelin suunta");
    int before = bells();
    s.run({keys::plain('x'), keys::Esc, keys::F1, keys::Left});  // only a heading key counts
    EXPECT_EQ(bells(), before);
    EXPECT_EQ(s.rowText(12, 17, 64), "Montako beeperiä Karelilla on alussa pussissaan?");
    EXPECT_EQ(s.rowText(25, 1, 75), EditorKeyLine);
    EXPECT_EQ(s.rowText(14, 35, 35), "7");
    s.run({keys::Esc});
    EXPECT_EQ(s.workspace().worlds.designed.direction, world::DirWest);
    EXPECT_EQ(s.workspace().worlds.designed.karelX, 4);
    EXPECT_EQ(s.workspace().worlds.designed.karelY, 4);
    EXPECT_EQ(s.workspace().worlds.designed.beeperBag, 7);
    // Passed on at once: a run started now would see the new start.
    EXPECT_EQ(s.workspace().worlds.initial.karelX, 4);
    EXPECT_EQ(s.workspace().worlds.initial.direction, world::DirWest);
    EXPECT_EQ(s.charAt(2, 23), 0xC5);  // the old start place shows its intersection again
    EXPECT_EQ(s.rowText(2, 28, 37), "         7");
    // Placing Karel changes what a world file stores: the world counts as changed.
    EXPECT_TRUE(s.workspace().worlds.modified);
    EXPECT_EQ(s.charAt(40, 14), 'T');
    // The cursor shows the place's own character over Karel; off it, Karel shows.
    EXPECT_EQ(s.charAt(4, 5), 0xC5);
    s.run({keys::Right});
    EXPECT_EQ(s.charAt(4, 5), 0x11);  // ◄
}

TEST_F(EditorTest, PlacingKarelTakesLetterCodesAndANewBag) {
    enter();
    s.run({keys::F4, keys::Enter, keys::Space, keys::plain('H'), keys::CtrlX});
    s.type("5");
    s.run({keys::Enter});
    EXPECT_EQ(s.workspace().worlds.designed.direction, world::DirNorth);
    EXPECT_EQ(s.workspace().worlds.designed.beeperBag, 5);
    EXPECT_EQ(s.workspace().worlds.working.beeperBag, 5);
    // Karel on a beeper blinks once the cursor has left it.
    s.run({keys::Down});
    EXPECT_EQ(s.charAt(2, 3), 0x1E);
    EXPECT_EQ(s.attrAt(2, 3), s.workspace().screen.colours.blinkAttr);
}

TEST_F(EditorTest, LeavingPassesTheDesignOnAndRestoresTheScreen) {
    platform::CellMemory before = platform::videoMemory();
    enter();
    s.run({keys::F2, keys::F1, keys::F2, keys::Down, keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_EQ(s.workspace().worlds.initial.cells, s.workspace().worlds.designed.cells);
    EXPECT_EQ(s.workspace().worlds.working.cells, s.workspace().worlds.designed.cells);
    EXPECT_EQ(s.charAt(2, 3), 0x01);   // the beeper at (2, 2)
    EXPECT_EQ(s.charAt(3, 5), 0xBA);   // the wall at (3, 4)
    EXPECT_EQ(s.charAt(40, 14), ' ');  // the mode letters go with the editor's screen
    // The text pane is back as it was.
    for (int y = 2; y <= 24; ++y)
        for (int x = 41; x <= 80; ++x)
            ASSERT_EQ(s.charAt(x, y),
                      before[static_cast<std::size_t>((y - 1) * 80 + x - 1)].character);
    // The flags and the T outlive the editor.
    s.run({keys::F2});
    EXPECT_EQ(modeLetters(), "    T");
    EXPECT_EQ(s.charAt(2, 3), 0x01);
}

// A new program's editor starts with its modes off and its help at the top, whatever the one
// before it left.
TEST(EditorStartUp, ModesAndHelpPlaceStartAfresh) {
    {
        Session before;
        before.run({keys::F1, keys::F2, keys::Right, keys::F2, keys::F4});
        before.run({keys::PgDn, keys::PgDn, keys::PgDn, keys::PgDn});
        ASSERT_TRUE(before.workspace().worldEditor.helpAtEnd);
        ASSERT_TRUE(before.workspace().worldEditor.paintOn);
    }
    Session s;
    s.run({keys::F1, keys::F2});
    EXPECT_EQ(s.rowText(3, 41, 45), "HUOM!");
    for (int row : {4, 5, 9, 10, 14}) EXPECT_EQ(s.charAt(40, row), ' ') << row;
    EXPECT_FALSE(s.workspace().worldEditor.helpAtEnd);
}

// computeJoint on an inner square, for every set of walls around it.
class JointTest : public ::testing::Test {
  protected:
    std::uint8_t designed(int x, int y) { return world::codeAt(worlds.designed, x, y); }

    world::Worlds worlds;
    void setWall(int x, int y, bool on, std::uint8_t code) {
        worlds.designed.cells[static_cast<std::size_t>(world::cellIndex(x, y))] =
            on ? code : std::uint8_t{world::CellEmpty};
    }
};

TEST_F(JointTest, AllSixteenNeighbourSets) {
    // index: 8 north, 4 east, 2 south, 1 west
    const std::uint8_t expected[16] = {0,   246, 245, 249, 246, 246, 248, 255,
                                       245, 251, 245, 253, 250, 254, 252, 247};
    for (int index = 0; index < 16; ++index) {
        setWall(9, 8, index & 8, world::WallNS);
        setWall(10, 9, index & 4, world::WallEW);
        setWall(9, 10, index & 2, world::WallNS);
        setWall(8, 9, index & 1, world::WallEW);
        EXPECT_EQ(world::computeJoint(worlds.designed, 9, 9), expected[index]) << index;
        EXPECT_EQ(world::jointTable[static_cast<std::size_t>(index)], expected[index]);
    }
}

TEST_F(JointTest, AnyWallCodeCountsAndBeepersDoNot) {
    setWall(9, 8, true, world::WallNESW);
    setWall(10, 9, true, 244);
    EXPECT_EQ(world::computeJoint(worlds.designed, 9, 9), world::WallNS);
}

TEST_F(JointTest, BorderSquaresOfTheEmptyWorldKeepTheirCodes) {
    for (int y = 1; y <= world::GridHeight; y += 2)
        for (int x = 1; x <= world::GridWidth; x += 2)
            EXPECT_EQ(world::computeJoint(worlds.designed, x, y), designed(x, y)) << x << "," << y;
}

// A world designed with the editor and the task editor, saved, cleared and loaded again, in a
// temporary directory through the real world menu.
class DesignRoundTrip : public ::testing::Test {
  protected:
    std::uint8_t designed(int x, int y) {
        return world::codeAt(s.workspace().worlds.designed, x, y);
    }
    testing_support::InTempDir dir;
    Session s;

    std::string pane() {
        std::string out;
        for (int y = 2; y <= 24; ++y) out += s.rowText(y, 1, 39) + "\n";
        return out;
    }
    char modifiedLetter() {
        s.run({keys::F2});
        char letter = static_cast<char>(s.charAt(40, 14));
        s.run({keys::CtrlP});
        return letter;
    }
    void design() {
        s.run({keys::F1, keys::F2});
        s.run({keys::F2, keys::F2});  // two beepers at (2, 2)
        s.run({keys::Right, keys::F4, keys::Right, keys::Right, keys::Enter});  // a row of ones
        s.run({keys::F1, keys::F2, keys::Down});                 // a wall down from (9, 3)
        s.run({keys::F4, keys::Left, keys::Left, keys::Enter});  // and west from (9, 5)
        s.run({keys::F1, keys::Space, keys::Up, keys::CtrlX});   // Karel at (4, 4), north
        s.type("5");
        s.run({keys::Enter, keys::CtrlP, keys::CtrlO});
        s.type("Vie beeperit");
        s.run({keys::Enter});
        s.type("nurkkaan");
        s.run({keys::Enter});
        s.type("ja sammu.");
        s.run({keys::Esc});
    }
};

TEST_F(DesignRoundTrip, SavedClearedLoadedGivesTheSameRecordAndPane) {
    design();
    const world::World designedRecord = s.workspace().worlds.designed;
    EXPECT_EQ(designedRecord.karelX, 4);
    EXPECT_EQ(designedRecord.karelY, 4);
    EXPECT_EQ(designedRecord.direction, world::DirNorth);
    EXPECT_EQ(designedRecord.beeperBag, 5);
    EXPECT_EQ(designedRecord.taskLines[2].length, 9);
    EXPECT_EQ(designed(6, 5), world::WallEW);
    EXPECT_EQ(designed(9, 5), world::WallNW);  // ╝: walls north and west
    const std::string shown = pane();
    EXPECT_EQ(modifiedLetter(), 'T');

    s.run({keys::F3});
    s.type("koe.kar");
    s.run({keys::Enter});
    EXPECT_EQ(modifiedLetter(), ' ');

    s.run({keys::F4, keys::plain('K')});
    EXPECT_NE(pane(), shown);
    EXPECT_EQ(s.workspace().worlds.designed.beeperBag, 0);

    s.run({keys::F1, keys::Enter});  // the dialog offers the last name
    EXPECT_EQ(std::memcmp(&s.workspace().worlds.designed, &designedRecord, sizeof(world::World)),
              0);
    EXPECT_EQ(std::memcmp(&s.workspace().worlds.initial, &designedRecord, sizeof(world::World)), 0);
    EXPECT_EQ(pane(), shown);
    EXPECT_EQ(modifiedLetter(), ' ');
}

TEST_F(DesignRoundTrip, ClearingRemovesTheChangedLetter) {
    s.run({keys::F1, keys::F2, keys::F2, keys::CtrlP});
    EXPECT_EQ(modifiedLetter(), 'T');
    s.run({keys::F4, keys::plain('K'), keys::plain('E')});  // clear, and do not save
    EXPECT_FALSE(s.workspace().worlds.modified);
    EXPECT_EQ(modifiedLetter(), ' ');
}

}  // namespace
