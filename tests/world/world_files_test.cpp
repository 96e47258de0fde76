/*
 * Checks that a world goes to disk and back as one fixed record, and that a refused load or a
 * cancelled save leaves the world in memory as it was. The WorldFile tests call the reading and
 * writing functions directly, with keys queued beforehand for the error box. The WorldCommands
 * tests drive the whole program by keystrokes: the first F1 opens the world menu, where F1 loads,
 * F2 edits, F3 saves, F4 clears and CtrlP steps back. Both work in a temporary current directory,
 * so file names are relative.
 */
#include "world/world_files.h"

#include "files/document.h"
#include "world/world_record.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/file_system.h"
#include "support/save_faults.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "ui/screen.h"
#include "world/world_display.h"

namespace {

namespace keys = ui::keys;
using testing_support::InTempDir;
using testing_support::Session;

// Takes the object as it lies in memory, which is also its form on disk, so the result can be
// written out as a world file or compared with one.
std::string bytesOf(const world::World& w) {
    return std::string(reinterpret_cast<const char*>(&w), sizeof w);
}

// Equal in every byte that means something: the bytes of a task line behind its length are
// not significant.
bool sameWorld(const world::World& a, const world::World& b) {
    // Everything in front of the task lines counts in full: the cells, Karel's place and heading
    // and the beeper bag, 906 bytes together.
    if (std::memcmp(&a, &b, offsetof(world::World, taskLines)) != 0) return false;
    for (int i = 0; i < world::TaskLineCount; ++i) {
        const world::TaskLine& la = a.taskLines[static_cast<std::size_t>(i)];
        const world::TaskLine& lb = b.taskLines[static_cast<std::size_t>(i)];
        // Comparing the lengths first keeps the memcmp within the text that both lines have.
        if (la.length != lb.length ||
            std::memcmp(la.characters.data(), lb.characters.data(), la.length) != 0)
            return false;
    }
    return true;
}

// A world unlike the empty one in every field.
world::World sampleWorld() {
    // The braces zero the whole record first, so bytes that clearWorld may leave alone, such as
    // those behind a task line's length, are the same in each sample and bytesOf can compare two
    // of them.
    world::World w{};
    world::clearWorld(w);
    w.cells[static_cast<std::size_t>(world::cellIndex(4, 10))] = 7;
    w.cells[static_cast<std::size_t>(world::cellIndex(5, 10))] = world::WallNS;
    w.karelX = 12;
    w.karelY = 8;
    w.direction = world::DirWest;
    // Too big for 16 bits, so losing the upper half of the four-byte bag would show.
    w.beeperBag = 123456;
    // A task line is a length and its characters with no terminator, hence the copy of exactly
    // three.
    w.taskLines[1].length = 3;
    std::memcpy(w.taskLines[1].characters.data(), "Ved", 3);
    return w;
}

// The functions under test take the screen because they report errors in a box on it; Console
// supplies the queued keys and the count of bells.
class WorldFile : public ::testing::Test, public testing_support::Console {
  protected:
    ui::Screen screen;
    InTempDir dir;
};

TEST_F(WorldFile, EmptyWorldIsOneRecordWithTheClassicBytes) {
    world::World w{};
    world::clearWorld(w);
    ASSERT_TRUE(files::writeFile(screen, "tyhja.kar", world::worldFileBytes(w)));
    const std::string file = dir.read("tyhja.kar");
    // 897 cells (39 by 23), two 2-byte coordinates, a heading byte, a 4-byte bag and three task
    // lines of 256 bytes: 897 + 4 + 1 + 4 + 768 = 1674.
    ASSERT_EQ(file.size(), 1674u);
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
    // The corners of the grid, stored row by row with 39 cells to a row: the first row ends at 38,
    // the last starts at 22 * 39 = 858 and ends at 896.
    EXPECT_EQ(byte(0), 248);
    EXPECT_EQ(byte(38), 249);
    EXPECT_EQ(byte(858), 250);
    EXPECT_EQ(byte(896), 251);
    // Coordinates are stored low byte first: 2, 0 and 22, 0 put Karel at (2, 22), and the heading
    // byte follows.
    EXPECT_EQ(byte(897), 2);
    EXPECT_EQ(byte(898), 0);
    EXPECT_EQ(byte(899), 22);
    EXPECT_EQ(byte(900), 0);
    EXPECT_EQ(byte(901), 1);
    for (std::size_t i = 902; i <= 905; ++i) EXPECT_EQ(byte(i), 0) << i;
    // The lengths of the three task lines, 256 bytes apart.
    EXPECT_EQ(byte(906), 0);
    EXPECT_EQ(byte(1162), 0);
    EXPECT_EQ(byte(1418), 0);
    EXPECT_TRUE(file == bytesOf(w));
}

// The text in what becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ReadCase {
    const char* what;
    std::size_t size;  // bytes of the sample record in the file
    std::string tail;  // bytes after them
    bool ok;
};

// WithParamInterface adds just the parameter: WorldFile already derives from testing::Test, and
// TestWithParam would bring in a second one.
class WorldFileRead : public WorldFile, public ::testing::WithParamInterface<ReadCase> {};

// The queued Enter shows whether the error box came up: a refused file rings once and its box
// takes the key, while a good file leaves it pending. Bytes behind the record are ignored, so 6674
// bytes load as well as 1674. At 1673 just the last byte is missing, one that no task text
// reaches, and the file is still refused.
TEST_P(WorldFileRead, WholeRecordOrDiskErrorAndNothingChanged) {
    const std::string sample = bytesOf(sampleWorld());
    dir.write("w.kar", sample.substr(0, GetParam().size) + GetParam().tail);
    world::World target{};
    world::clearWorld(target);
    const world::World untouched = target;
    press(keys::Enter);  // for the error box
    EXPECT_EQ(world::readWorldFile(screen, target, "w.kar"), GetParam().ok);
    EXPECT_EQ(headless().bells, GetParam().ok ? 0 : 1);
    EXPECT_EQ(headless().pendingKeys(), GetParam().ok ? 1u : 0u);
    EXPECT_TRUE(bytesOf(target) == (GetParam().ok ? sample : bytesOf(untouched)));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WorldFileRead,
    ::testing::Values(ReadCase{"exact", 1674, "", true}, ReadCase{"longer", 1674, "x", true},
                      ReadCase{"much_longer", 1674, std::string(5000, 'z'), true},
                      ReadCase{"one_short", 1673, "", false}, ReadCase{"empty", 0, "", false}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// Two Enters are queued for each name: the read's error box takes one and the other is there for
// the write's. The write is left out for puuttuu.kar, a name it could simply create.
TEST_F(WorldFile, MissingNameOrDirectoryIsADiskError) {
    dir.makeDirectory("kansio.kar");
    world::World w{};
    world::clearWorld(w);
    for (const char* name : {"puuttuu.kar", "kansio.kar", "*.kar"}) {
        press({keys::Enter, keys::Enter});
        EXPECT_FALSE(world::readWorldFile(screen, w, name)) << name;
        EXPECT_EQ(headless().pendingKeys(), 1u) << name;
        if (std::string(name) != "puuttuu.kar") {
            EXPECT_FALSE(files::writeFile(screen, name, world::worldFileBytes(w)));
        }
        // The first name leaves one Enter over, which would upset the next count of pending keys.
        headless().clearKeys();
    }
    // Three failed reads and two failed writes, one bell for each.
    EXPECT_EQ(headless().bells, 5);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"kansio.kar"});
}

// The world menu through the real program, in a temporary directory.
class WorldCommands : public ::testing::Test {
  protected:
    // Declared before the session, so the temporary directory is in place when the program starts
    // and outlives it.
    InTempDir dir;
    Session s;

    // The row without its outer spaces, so a box's text can be checked without knowing its column.
    // A blank row is caught first, because substr from npos would throw.
    std::string band(int y) const {
        std::string row = s.rowText(y);
        std::size_t first = row.find_first_not_of(' ');
        return first == std::string::npos
                   ? ""
                   : row.substr(first, row.find_last_not_of(' ') - first + 1);
    }
    // Changes the designed world as the editor would, while the program waits.
    void editWorld() {
        s.workspace().worlds.designed.cells[static_cast<std::size_t>(world::cellIndex(6, 6))] = 3;
        // Set by hand, since writing the cell directly goes round the editor. Load and clear ask
        // about saving only when this flag is set.
        s.workspace().worlds.modified = true;
    }
};

TEST_F(WorldCommands, SaveThenLoadRoundTripsTheDesignedWorld) {
    s.run({keys::F1});
    editWorld();
    const std::string edited = bytesOf(s.workspace().worlds.designed);
    s.run({keys::F3});
    EXPECT_EQ(s.rowText(1, 1, 17), "KENTÄN TALLENNUS:");
    EXPECT_EQ(s.rowText(3, 41, 45), "*.KAR");
    s.type("koe.kar");
    s.run({keys::Enter});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_TRUE(dir.read("koe.kar") == edited);
    EXPECT_FALSE(s.workspace().worlds.modified);
    EXPECT_EQ(s.workspace().worldFile.fileName, "koe.kar");

    // Written after the save dialog has closed, so the load dialog must list the directory afresh
    // to show it.
    dir.write("toinen.kar", bytesOf(sampleWorld()));
    s.run({keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 14), "KENTÄN LATAUS:");
    EXPECT_EQ(s.rowText(2, 41, 47), "koe.kar");  // the last name, kept between calls
    EXPECT_EQ(s.rowText(5, 41, 50), "toinen.kar");
    // Three steps down lead from the name on row 2 to toinen.kar on row 5.
    s.run({keys::Down, keys::Down, keys::Down, keys::Enter});
    EXPECT_TRUE(sameWorld(s.workspace().worlds.designed, sampleWorld()));
    // A load replaces the initial and working worlds along with the designed one.
    EXPECT_TRUE(sameWorld(s.workspace().worlds.initial, sampleWorld()));
    EXPECT_TRUE(sameWorld(s.workspace().worlds.working, sampleWorld()));
    EXPECT_EQ(s.workspace().worldFile.fileName, "toinen.kar");
    // The pane draws grid row y on screen row y + 1, so y = 8 is found on row 9.
    EXPECT_EQ(s.charAt(12, 9), 0x11);  // Karel facing west at (12, 8), drawn
    EXPECT_FALSE(s.workspace().worlds.modified);
    s.run({keys::F2});  // no letter T in the editor after the load
    EXPECT_EQ(s.charAt(40, 14), ' ');
    s.run({keys::CtrlP});
}

TEST_F(WorldCommands, LoadWithUnsavedChangesAsksAfterTheChoiceAndCancelledSaveLoadsNothing) {
    dir.write("toinen.kar", bytesOf(sampleWorld()));
    s.run({keys::F1});
    editWorld();
    const std::string edited = bytesOf(s.workspace().worlds.designed);
    s.run({keys::F1});
    s.type("toinen.kar");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Kenttään viimeksi tehtyjä muutoksia EI ole talletettu.");
    EXPECT_EQ(band(13), "Haluatko tallentaa kentän");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('K')});
    EXPECT_EQ(s.rowText(1, 1, 17), "KENTÄN TALLENNUS:");
    EXPECT_EQ(s.rowText(2, 41, 50), "toinen.kar");  // the save starts from the chosen name
    // Leaving the save dialog also gives up the load that was waiting for it: the edit stays in
    // memory, still unsaved, and no file is added.
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_TRUE(bytesOf(s.workspace().worlds.designed) == edited);
    EXPECT_TRUE(s.workspace().worlds.modified);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"toinen.kar"});
}

TEST_F(WorldCommands, LoadAfterSavingUnderANewNameReadsTheFirstChoice) {
    dir.write("toinen.kar", bytesOf(sampleWorld()));
    s.run({keys::F1});
    editWorld();
    const std::string edited = bytesOf(s.workspace().worlds.designed);
    s.run({keys::F1});
    s.type("toinen.kar");
    s.run({keys::Enter, keys::plain('K'), keys::CtrlX});
    s.type("talteen.kar");
    s.run({keys::Enter});
    EXPECT_TRUE(dir.read("talteen.kar") == edited);
    // The load reads the name the save left behind, as the classic system does.
    EXPECT_EQ(s.workspace().worldFile.fileName, "talteen.kar");
    // Both dialogs share one file name, so the world read back is the edited one just saved, not
    // the sample in toinen.kar.
    EXPECT_TRUE(bytesOf(s.workspace().worlds.designed) == edited);
    EXPECT_FALSE(s.workspace().worlds.modified);
}

TEST_F(WorldCommands, ShortFileShowsTheBoxAndChangesNothing) {
    dir.write("lyhyt.kar", bytesOf(sampleWorld()).substr(0, 1673));
    s.run({keys::F1, keys::F1});
    s.type("lyhyt.kar");
    s.run({keys::Enter});
    EXPECT_EQ(band(13), "L E V Y V I R H E !");
    s.run({keys::Esc});
    world::World empty{};
    world::clearWorld(empty);
    EXPECT_TRUE(sameWorld(s.workspace().worlds.designed, empty));
    EXPECT_TRUE(sameWorld(s.workspace().worlds.initial, empty));
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
}

// A file whose Karel stands off the grid (by hand, or by another program) is damaged: refused
// with its own box, the world as it was. Karel on the border ring is still on the grid.
TEST_F(WorldCommands, KarelOutsideTheGridIsADamagedFileAndChangesNothing) {
    // One step past each side of the 39 by 23 grid, and a far negative x, since the coordinates
    // are signed.
    const std::pair<int, int> outside[] = {{0, 10}, {40, 10}, {10, 0}, {10, 24}, {-16371, 3}};
    for (auto [x, y] : outside) {
        world::World damaged = sampleWorld();
        damaged.karelX = static_cast<std::int16_t>(x);
        damaged.karelY = static_cast<std::int16_t>(y);
        dir.write("vika.kar", bytesOf(damaged));
        world::World w = sampleWorld();
        // Makes the world in memory differ from the file's, whose bag holds 123456, so a record
        // copied in before the check would be noticed.
        w.beeperBag = 7;
        const world::World before = w;
        EXPECT_EQ(world::readWorldRecord(w, "vika.kar"), world::KarelOutsideGrid) << x << "," << y;
        EXPECT_TRUE(bytesOf(w) == bytesOf(before));
    }
    // The last of them through the world menu.
    s.run({keys::F1, keys::F1});
    s.type("vika.kar");
    s.run({keys::Enter});
    EXPECT_EQ(band(13), "Kenttätiedosto on vioittunut: Karel on kentän ulkopuolella.");
    s.run({keys::Esc});
    world::World empty{};
    world::clearWorld(empty);
    EXPECT_TRUE(sameWorld(s.workspace().worlds.designed, empty));
    EXPECT_TRUE(sameWorld(s.workspace().worlds.working, empty));
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    world::World edge = sampleWorld();
    edge.karelX = 1;
    edge.karelY = 23;
    dir.write("reuna.kar", bytesOf(edge));
    world::World w{};
    // Here 0 means success and other values name the error, whereas readWorldFile returns true for
    // success.
    EXPECT_EQ(world::readWorldRecord(w, "reuna.kar"), 0);
}

// A save in place killed at the cut left the file half written and the old world whole in its
// backup: loading the file names the backup, and so does the first save over it, once.
TEST_F(WorldCommands, LoadAndSaveNameTheBackupThatACutSaveLeft) {
    dir.write("kesken.kar", bytesOf(sampleWorld()));
    // Renaming a new file over one name would part it from the other link, so a file with two
    // links is what brings the save to its in-place steps.
    ASSERT_EQ(::link("kesken.kar", "linkki.kar"), 0);
    // The save runs in a child because SIGKILL ends the whole process. The fault hook is set in
    // the child's own memory, so the later saves in the parent run without it.
    const pid_t child = ::fork();
    if (child == 0) {
        testing_support::setSaveFaults([](platform::SaveStep step) {
            if (step == platform::SaveStep::InPlaceWritten) ::raise(SIGKILL);
            return 0;
        });
        world::World other{};
        world::clearWorld(other);
        platform::writeWholeFile("kesken.kar", bytesOf(other));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the save never reached the in-place step, the child would have left through _exit(0) and
    // the test would stop here.
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string backup;
    for (const std::string& name : dir.names())
        if (name.ends_with(".backup")) backup = name;
    ASSERT_NE(backup, "");
    const std::string shown = std::filesystem::current_path().string() + "/" + backup;

    s.run({keys::F1, keys::F1});
    s.type("kesken.kar");
    s.run({keys::Enter});
    EXPECT_NE(s.screenText().find("Keskeytyneen tallennuksen varmuuskopio:"), std::string::npos)
        << s.screenText();
    EXPECT_NE(s.screenText().find(shown), std::string::npos) << s.screenText();
    s.run({keys::Esc});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    // Saved over: the box does not come again, and the backup stays.
    s.run({keys::F3});
    // Enter alone accepts the name kept from the load, so this saves over kesken.kar.
    s.run({keys::Enter});
    EXPECT_EQ(s.screenText().find("Keskeytyneen tallennuksen"), std::string::npos)
        << s.screenText();
    EXPECT_TRUE(dir.read(backup) == bytesOf(sampleWorld()));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"kesken.kar", backup, "linkki.kar"}));
}

TEST_F(WorldCommands, ClearAsksFirstThenOffersToSave) {
    s.run({keys::F1});
    s.run({keys::F4});
    EXPECT_EQ(band(12), "Tyhjennetäänkö kenttä todellakin");
    EXPECT_EQ(band(13), "(K/E)?");
    s.run({keys::plain('K')});  // nothing unsaved: no second question
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");

    editWorld();
    s.run({keys::F2});  // the editor shows the letter T for unsaved changes
    EXPECT_EQ(s.charAt(40, 14), 'T');
    s.run({keys::CtrlP});
    s.run({keys::F4, keys::plain('E')});  // no: nothing happens
    EXPECT_TRUE(s.workspace().worlds.modified);
    s.run({keys::F4, keys::plain('K')});
    EXPECT_EQ(band(13), "Haluatko tallentaa kentän");
    // Declining the save does not call off the clearing: the world is emptied and no file is
    // written.
    s.run({keys::plain('E')});
    world::World empty{};
    world::clearWorld(empty);
    EXPECT_TRUE(sameWorld(s.workspace().worlds.designed, empty));
    EXPECT_TRUE(sameWorld(s.workspace().worlds.working, empty));
    EXPECT_FALSE(s.workspace().worlds.modified);
    s.run({keys::F2});
    EXPECT_EQ(s.charAt(40, 14), ' ');
    s.run({keys::CtrlP});
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// F3 onto another exercise's world asks; E goes back to the dialog and leaves the file as it
// was, K replaces it, and from then on it is the world's own file and nothing asks.
TEST_F(WorldCommands, SavingOverAnotherWorldAsksAndNoGoesBackToTheDialog) {
    const std::string other = bytesOf(sampleWorld());
    dir.write("02OIKEA.KAR", other);
    s.run({keys::F1});
    editWorld();
    const std::string edited = bytesOf(s.workspace().worlds.designed);
    s.run({keys::F3});
    s.type("02OIKEA.KAR");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedosto 02OIKEA.KAR on jo olemassa.");
    EXPECT_EQ(band(13), "Korvataanko se");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('E')});
    EXPECT_EQ(s.rowText(1, 1, 17), "KENTÄN TALLENNUS:");
    EXPECT_EQ(s.rowText(2, 41, 51), "02OIKEA.KAR");
    EXPECT_TRUE(dir.read("02OIKEA.KAR") == other);
    s.run({keys::CtrlP});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_TRUE(dir.read("02OIKEA.KAR") == other);
    EXPECT_TRUE(s.workspace().worlds.modified);

    // The dialog kept the name through the cancel, so Enter alone picks 02OIKEA.KAR again, and the
    // question returns because nothing was replaced yet.
    s.run({keys::F3, keys::Enter});
    EXPECT_EQ(band(13), "Korvataanko se");
    s.run({keys::plain('K')});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_TRUE(dir.read("02OIKEA.KAR") == edited);
    EXPECT_FALSE(s.workspace().worlds.modified);

    editWorld();
    // editWorld puts the same 3 in the same cell as before, so the bag is what makes this world
    // differ from the saved file and proves that the last save wrote.
    s.workspace().worlds.designed.beeperBag = 5;
    s.run({keys::F3, keys::Enter});
    EXPECT_EQ(s.rowText(1, 1, 7), "KENTTÄ:");
    EXPECT_TRUE(dir.read("02OIKEA.KAR") == bytesOf(s.workspace().worlds.designed));
}

}  // namespace
