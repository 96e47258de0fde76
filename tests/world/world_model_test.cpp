/*
 * Pins down the world record byte by byte: what clearing writes, where each field lies, and how
 * access outside the grid behaves. Records are copied to and from byte vectors so that whole
 * worlds can be compared at once, unwritten bytes included. The fixture tests then check which of
 * the three worlds a change reaches, and that changing the model leaves video memory alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "world/world.h"
#include "world_fixture.h"

namespace {

using world::World;
using world_tests::WorldTest;

using Bytes = std::vector<std::uint8_t>;

// The copy takes in the whole record: 23 * 39 = 897 cells, 9 bytes for Karel and the bag, then
// three task lines of 256 bytes each.
Bytes bytesOf(const World& w) {
    Bytes bytes(sizeof(World));
    std::memcpy(bytes.data(), &w, sizeof(World));
    return bytes;
}

World worldFrom(const Bytes& bytes) {
    World w;
    std::memcpy(&w, bytes.data(), sizeof(World));
    return w;
}

// The code a border glyph of the picture stands for; the lattice is empty places.
std::uint8_t codeOfPictureGlyph(std::uint8_t glyph) {
    switch (glyph) {
        case 0xC9:
            return 248;  // ╔
        case 0xBB:
            return 249;  // ╗
        case 0xC8:
            return 250;  // ╚
        case 0xBC:
            return 251;  // ╝
        case 0xCD:
            return 246;  // ═
        case 0xBA:
            return 245;  // ║
        default:
            return 0;
    }
}

TEST(ClearWorld, GivesTheEmptyWorldRecordByteForByte) {
    // The 0xAB filling makes every byte that clearWorld leaves unwritten show up in the
    // comparison.
    World w = worldFrom(Bytes(sizeof(World), 0xAB));
    world::clearWorld(w);

    Bytes expected(sizeof(World), 0xAB);  // task text behind the lengths is left as it was
    for (int y = 1; y <= 23; ++y)
        for (int x = 1; x <= 39; ++x)
            expected[static_cast<std::size_t>((y - 1) * 39 + (x - 1))] =
                codeOfPictureGlyph(world_tests::pictureGlyph(x, y));
    // In little-endian order: karelX 2, karelY 22, direction 1 (east) and a four-byte bag of 0.
    const std::uint8_t karelAndBag[] = {2, 0, 22, 0, 1, 0, 0, 0, 0};
    std::memcpy(&expected[897], karelAndBag, sizeof karelAndBag);
    // These are the length bytes of the three task lines, 256 bytes apart.
    expected[906] = expected[1162] = expected[1418] = 0;

    EXPECT_EQ(bytesOf(w), expected);
}

TEST(ClearWorld, CornersBordersAndKarelsPlaceAtTheirOffsets) {
    World w;
    world::clearWorld(w);
    Bytes b = bytesOf(w);
    // The last row starts at offset 22 * 39 = 858 and ends at 896. A wall code's letters name the
    // sides the wall runs to, so the top left corner is ES.
    EXPECT_EQ(b[0], world::WallES);
    EXPECT_EQ(b[38], world::WallSW);
    EXPECT_EQ(b[858], world::WallNE);
    EXPECT_EQ(b[896], world::WallNW);
    for (int x = 2; x <= 38; ++x) {
        EXPECT_EQ(b[static_cast<std::size_t>(x - 1)], world::WallEW) << x;
        EXPECT_EQ(b[static_cast<std::size_t>(858 + x - 1)], world::WallEW) << x;
    }
    for (int y = 2; y <= 22; ++y) {
        EXPECT_EQ(b[static_cast<std::size_t>((y - 1) * 39)], world::WallNS) << y;
        EXPECT_EQ(b[static_cast<std::size_t>((y - 1) * 39 + 38)], world::WallNS) << y;
    }
    // Karel starts at (2, 22), which is offset 21 * 39 + 1 = 820, and the place must be empty.
    EXPECT_EQ(world::cellIndex(w.karelX, w.karelY), 820);
    EXPECT_EQ(b[820], world::CellEmpty);
}

// A world file is read straight into the record, so every field must sit at its offset in
// little-endian order.
TEST(WorldRecord, FieldsReadFromTheirFileOffsets) {
    Bytes b(sizeof(World), 0);
    b[820] = 7;
    b[897] = 0x34, b[898] = 0x12;  // karelX
    // 0xFFFE read as a signed 16-bit number is -2, and the bag bytes below, 0x80000000, are the
    // lowest 32-bit value. Both show that the fields are signed.
    b[899] = 0xFE, b[900] = 0xFF;  // karelY
    b[901] = 0xC8;                 // direction
    b[902] = 0x00, b[903] = 0x00, b[904] = 0x00, b[905] = 0x80;
    b[906] = 3, b[907] = 'a';
    // A full line of 255 characters starts at offset 1163, so its last character is at 1163 + 254
    // = 1417.
    b[1162] = 255, b[1417] = 'z';
    b[1418] = 1, b[1673] = 'q';
    World w = worldFrom(b);

    EXPECT_EQ(world::codeAt(w, 2, 22), 7);
    EXPECT_EQ(w.karelX, 0x1234);
    EXPECT_EQ(w.karelY, -2);
    EXPECT_EQ(w.direction, 0xC8);
    EXPECT_EQ(w.beeperBag, INT32_MIN);
    EXPECT_EQ(w.taskLines[0].length, 3);
    EXPECT_EQ(w.taskLines[0].characters[0], 'a');
    EXPECT_EQ(w.taskLines[1].length, 255);
    EXPECT_EQ(w.taskLines[1].characters[254], 'z');
    EXPECT_EQ(w.taskLines[2].length, 1);
    // Text beyond the stated length is still kept in the record.
    EXPECT_EQ(w.taskLines[2].characters[254], 'q');
    EXPECT_EQ(bytesOf(w), b);
}

TEST(WorldRecord, OutsideTheGridReadsAsAWall) {
    World w;
    world::clearWorld(w);
    // With the border cells zeroed too, a wall reported outside the grid cannot have been read
    // from a cell.
    w.cells.fill(0);
    const int outside[][2] = {{0, 5}, {40, 5}, {5, 0}, {5, 24}, {-32768, 32767}, {0, 0}};
    for (const auto& place : outside)
        EXPECT_TRUE(world::isWall(world::codeAt(w, place[0], place[1])))
            << place[0] << "," << place[1];
    EXPECT_EQ(world::codeAt(w, 1, 1), 0);
    EXPECT_EQ(world::codeAt(w, 39, 23), 0);
}

TEST_F(WorldTest, NewWorldsAreAllThreeEmptyWithNothingUnsaved) {
    const world::Worlds fresh;
    // Starting from a copy keeps the task text behind the lengths equal, since clearWorld does not
    // touch it.
    World empty = fresh.designed;
    world::clearWorld(empty);
    EXPECT_EQ(bytesOf(fresh.designed), bytesOf(empty));
    EXPECT_EQ(bytesOf(fresh.initial), bytesOf(empty));
    EXPECT_EQ(bytesOf(fresh.working), bytesOf(empty));
    EXPECT_FALSE(fresh.modified);
}

TEST_F(WorldTest, SetWorldCopiesIntoInitialAndWorkingOnlyAndDrawsNothing) {
    World w = worlds.designed;
    w.cells[100] = 9;
    w.beeperBag = 5;
    w.taskLines[2].length = 4;
    Bytes designedBefore = bytesOf(worlds.designed);
    platform::CellMemory screen = platform::videoMemory();

    worlds.set(w);

    EXPECT_EQ(bytesOf(worlds.initial), bytesOf(w));
    EXPECT_EQ(bytesOf(worlds.working), bytesOf(w));
    EXPECT_EQ(bytesOf(worlds.designed), designedBefore);
    EXPECT_EQ(platform::videoMemory(), screen);
}

TEST_F(WorldTest, SetWorkingCellWritesOnePlaceInsideTheGridOnly) {
    platform::CellMemory screen = platform::videoMemory();
    Bytes initial = bytesOf(worlds.initial);
    Bytes working = bytesOf(worlds.working);

    worlds.setWorkingCell(38, 2, 17);
    working[(2 - 1) * 39 + (38 - 1)] = 17;
    EXPECT_EQ(bytesOf(worlds.working), working);

    // Without a bounds check (40, 2) would give index 39 + 39 = 78, which is place (1, 3), so a
    // wrong write could land silently inside the grid.
    const int outside[][2] = {{0, 2}, {40, 2}, {2, 0}, {2, 24}, {-1, -1}, {32767, 1}};
    for (const auto& place : outside) worlds.setWorkingCell(place[0], place[1], 99);
    EXPECT_EQ(bytesOf(worlds.working), working);
    EXPECT_EQ(bytesOf(worlds.initial), initial);
    EXPECT_EQ(platform::videoMemory(), screen);
}

}  // namespace
