#pragma once
// The world record: the grid of cell codes with Karel's place, heading and beeper bag, and the
// three task lines. Its bytes are the content of a world file, so the layout is fixed byte for
// byte (little-endian numbers, no padding) and any 1674 bytes form a readable record: every
// field is a plain integer, and the operations below stay inside the grid whatever it holds.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace world {

constexpr int GridWidth = 39;
constexpr int GridHeight = 23;
constexpr int CellCount = GridWidth * GridHeight;
constexpr int TaskLineCount = 3;
constexpr int TaskLineCapacity = 255;

// Cell codes. 1..MaxBeepers are beeper counts; every code from WallFirst on is a wall.
enum CellCode : std::uint8_t {
    CellEmpty = 0,
    WallNS = 245,
    WallEW = 246,
    WallNESW = 247,
    WallES = 248,
    WallSW = 249,
    WallNE = 250,
    WallNW = 251,
    WallNES = 252,
    WallNSW = 253,
    WallNEW = 254,
    WallESW = 255,
};
constexpr std::uint8_t MaxBeepers = 244;
constexpr std::uint8_t WallFirst = WallNS;

// Karel's heading; the record stores it as a plain byte, which a file may set to anything.
enum Direction : std::uint8_t { DirNorth = 0, DirEast = 1, DirSouth = 2, DirWest = 3 };

constexpr std::int32_t MaxBeeperBag = 2147483647;

constexpr bool isWall(std::uint8_t code) { return code >= WallFirst; }
constexpr bool holdsBeepers(std::uint8_t code) { return code >= 1 && code <= MaxBeepers; }

struct [[gnu::packed]] TaskLine {
    std::uint8_t length;
    std::array<std::uint8_t, TaskLineCapacity> characters;
};

// Packed: karelX starts at the odd offset 897. Read the numbers by value; a reference to
// them does not bind.
struct [[gnu::packed]] World {
    std::array<std::uint8_t, CellCount> cells;  // place (x, y) at (y - 1) * 39 + (x - 1)
    std::int16_t karelX;
    std::int16_t karelY;
    std::uint8_t direction;  // a Direction, or any byte in a world read from a file
    std::int32_t beeperBag;
    std::array<TaskLine, TaskLineCount> taskLines;
};

static_assert(std::endian::native == std::endian::little, "world files are little-endian");
static_assert(std::is_trivially_copyable_v<World> && std::is_standard_layout_v<World>);
static_assert(sizeof(TaskLine) == 256);
static_assert(offsetof(TaskLine, characters) == 1);
static_assert(sizeof(World) == 1674);
static_assert(offsetof(World, cells) == 0);
static_assert(offsetof(World, karelX) == 897);
static_assert(offsetof(World, karelY) == 899);
static_assert(offsetof(World, direction) == 901);
static_assert(offsetof(World, beeperBag) == 902);
static_assert(offsetof(World, taskLines) == 906);

constexpr bool insideGrid(int x, int y) {
    return x >= 1 && x <= GridWidth && y >= 1 && y <= GridHeight;
}
constexpr int cellIndex(int x, int y) { return (y - 1) * GridWidth + (x - 1); }

// The code of place (x, y); a place outside the grid reads as a wall, so an open border or a
// misplaced Karel in a file never leads a test or a move off the grid.
inline std::uint8_t codeAt(const World& w, int x, int y) {
    return insideGrid(x, y) ? w.cells[static_cast<std::size_t>(cellIndex(x, y))] : WallFirst;
}

// The empty default world: the double frame, no walls or beepers inside, Karel at (2, 22)
// facing east with an empty bag, empty task lines.
void clearWorld(World& w);

// The three worlds Karel keeps, copied as whole records, and whether the designed one has
// changes that were not saved.
struct Worlds {
    // All three the empty world, nothing unsaved.
    Worlds();

    World designed;  // as the user designed or loaded it
    World initial;   // where every run starts
    World working;   // what the robot changes and the world pane shows
    bool modified = false;

    // w becomes the initial and the working world; nothing is drawn.
    void set(const World& w) {
        initial = w;
        working = w;
    }
    // Stores code at (x, y) of the working world; a place outside the grid is left alone.
    void setWorkingCell(int x, int y, std::uint8_t code);
};

}  // namespace world
