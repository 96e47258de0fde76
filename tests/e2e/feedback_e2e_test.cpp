// What Karel tells a pupil in a real terminal: the check against a lesson exercise's goal
// after a run, a goal a teacher saved from the world editor read back by the check and by
// karel-check, the language guide after the help pages, and the two full cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/world_bytes.h"
#include "tmux_driver.h"
#include "world/world.h"

namespace {

using testing_support::emptyWorld;
using testing_support::worldBytes;

namespace fs = std::filesystem;
using e2e::TmuxSession;
using testing_support::shell;
using testing_support::shellWord;

const fs::path Examples = fs::path(KAREL_SOURCE_DIR) / "examples";
// karel-check is taken from the directory of the karel binary under test, so both come from the
// same build.
const fs::path Binaries = fs::path(KAREL_BINARY).parent_path();

// Reads in binary mode, so world records and CR LF line ends come back byte for byte. A file that
// cannot be opened gives an empty string rather than an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds only the frame, a two-space indent and CR LF line ends. The caller puts the semicolons
// between statements, as in {"ITERATE 9 TIMES MOVE;", "TURNOFF"}, where the last one has none.
std::string program(const std::vector<std::string>& lines) {
    std::string text = "BEGINNING-OF-PROGRAM\r\n";
    for (const std::string& line : lines) text += "  " + line + "\r\n";
    return text + "END-OF-PROGRAM\r\n";
}

// Drives Karel in a terminal session whose working directory is a fresh scratch directory. A test
// writes its files into dir, calls startKarel once, then chains load and a run. Both begin in the
// main menu, so whatever box a run leaves must be closed before the next step. An ASSERT that
// fails inside a helper returns from that helper only.
class Feedback : public ::testing::Test {
  protected:
    void startKarel() {
        tmux = std::make_unique<TmuxSession>(KAREL_BINARY, dir.path());
        ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
    }
    // From the main menu: a file by name in the world menu (F1) or the text menu (F2), back
    // to the main menu.
    void load(const char* menu, const std::string& name) {
        // F1 means the world menu and any other key the text menu; the choice also decides which
        // titles the waits below expect.
        const bool world = std::string(menu) == "F1";
        tmux->sendKeys({menu});
        // Keys go out only after the title row shows the screen they are meant for. The same F1
        // opens the world menu from the main menu and the load dialog from there, so a key sent
        // early would mean something else.
        ASSERT_TRUE(tmux->waitForRow(1, world ? "KENTTÄ:" : "TEKSTI:")) << tmux->capture();
        tmux->sendKeys({"F1"});
        ASSERT_TRUE(tmux->waitForRow(1, world ? "KENTÄN LATAUS:" : "TEKSTIN LATAUS:"));
        tmux->sendKeys({"C-x"});
        tmux->type(name);
        tmux->sendKeys({"Enter"});
        // The menu's title, colon included, is no part of the dialog's title ("KENTTÄ:" against
        // "KENTÄN LATAUS:"), so a dialog still open cannot satisfy this wait.
        ASSERT_TRUE(tmux->waitForRow(1, world ? "KENTTÄ:" : "TEKSTI:")) << tmux->capture();
        tmux->sendKeys({"C-p"});
        ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
    }
    // F3 and speed 9, until row 13 shows the run's end.
    void runUntil(const std::string& message) {
        tmux->sendKeys({"F3"});
        ASSERT_TRUE(tmux->waitForRow(25, "0=askellus")) << tmux->capture();
        tmux->sendKeys({"9"});
        // The run itself takes place during this wait, hence a limit of its own. It fits only
        // endings whose message stands on row 13; a failed check has its headline on row 12.
        ASSERT_TRUE(tmux->waitForRow(13, message, std::chrono::seconds(30))) << tmux->capture();
    }
    // Closes the check's box with Enter. "ratkaistu" occurs in both verdicts, solved and not yet
    // solved, so one wait serves either. Waiting until it is gone keeps an old verdict from being
    // taken for the next run's.
    void backToTheMainMenu() {
        tmux->sendKeys({"Enter"});
        ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
        ASSERT_TRUE(tmux->waitForGone("ratkaistu")) << tmux->capture();
    }

    // Declared before tmux, so it is destroyed after it: the session ends while its working
    // directory still exists.
    testing_support::TempDir dir;
    std::unique_ptr<TmuxSession> tmux;
};

// A run that reaches TURNOFF shows this first, and the check's verdict comes only after Enter. A
// program without TURNOFF goes straight to the verdict.
const char* const TurnOff = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";

TEST_F(Feedback, LessonExerciseIsCheckedAfterEveryRunThatEndsWell) {
    for (const char* file : {"01SEINA.KAR", "01SEINA.TAVOITE"})
        dir.write(file, readBytes(Examples / file));
    // The three programs differ only in distance. Karel starts in column 1 and the goal is column
    // 10: 9 moves arrive there, 8 stop in column 9, and the 10th move runs into the wall.
    dir.write("OIKEIN.KGB", program({"ITERATE 9 TIMES MOVE;", "TURNOFF"}));
    dir.write("VAJAA.KGB", program({"ITERATE 8 TIMES MOVE"}));
    dir.write("SEINAAN.KGB", program({"ITERATE 10 TIMES MOVE;", "TURNOFF"}));
    startKarel();
    load("F1", "01SEINA.KAR");

    load("F2", "OIKEIN.KGB");
    runUntil(TurnOff);
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(13, "Tehtävä ratkaistu!")) << tmux->capture();
    // A solved task fills row 13 alone; row 12 is the headline of a failed check and must be blank
    // here.
    EXPECT_TRUE(tmux->row(12).find_first_not_of(' ') == std::string::npos) << tmux->row(12);
    backToTheMainMenu();

    // Without TURNOFF the check follows the end of the program at once.
    load("F2", "VAJAA.KGB");
    // The steps of runUntil are written out because the text to wait for is on row 12, not 13.
    tmux->sendKeys({"F3"});
    ASSERT_TRUE(tmux->waitForRow(25, "0=askellus")) << tmux->capture();
    tmux->sendKeys({"9"});
    ASSERT_TRUE(tmux->waitForRow(12, "Tehtävää ei ole vielä ratkaistu:")) << tmux->capture();
    // The expected side names only what differs: the row is right, so just the column is given.
    EXPECT_NE(tmux->row(13).find(
                  "Karel: 1. rivi alhaalta, 9. sarake vasemmalta, pitäisi olla 10. sarake"),
              std::string::npos)
        << tmux->capture();
    backToTheMainMenu();

    // A run that ends in an error is not checked: its message, then the main menu.
    load("F2", "SEINAAN.KGB");
    runUntil("SHUTOFF!  Karel ei pääse seinän läpi :-)");
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
    // "Tehtävä" also begins "Tehtävää", so this rules out both verdicts. The earlier boxes were
    // waited away, so nothing old can match.
    EXPECT_EQ(tmux->capture().find("Tehtävä"), std::string::npos) << tmux->capture();
}

// A teacher's goal: the task's world changed in the editor and saved under the goal's name;
// the pupil's run on the task's world is checked against it, and so is karel-check's.
TEST_F(Feedback, GoalSavedFromTheWorldEditorIsReadBackByTheCheckAndByKarelCheck) {
    world::World start = emptyWorld();
    // The one beeper that PUTBEEPER lays down at the end of the route.
    start.beeperBag = 1;
    dir.write("RATA.KAR", worldBytes(start));
    // TURNLEFT turns Karel from east to north. From row 1, 10 moves reach row 11, the
    // northernmost, where the goal has its beeper; 9 moves stop in row 10.
    dir.write("OIKEIN.KGB", program({"TURNLEFT;", "ITERATE 10 TIMES MOVE;", "PUTBEEPER"}));
    dir.write("VAARIN.KGB", program({"TURNLEFT;", "ITERATE 9 TIMES MOVE;", "PUTBEEPER"}));
    startKarel();
    load("F1", "RATA.KAR");

    // The goal: a beeper in the north-west corner, where the editor's cursor starts, and
    // Karel there facing north.
    tmux->sendKeys({"F1", "F2"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 0")) << tmux->capture();
    tmux->sendKeys({"F2"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 1")) << tmux->capture();
    // Space places Karel at the cursor and asks for the heading, Up answers north, and the
    // question about the bag follows.
    tmux->sendKeys({"Space", "Up"});
    ASSERT_TRUE(tmux->waitFor("Montako beeperiä Karelilla on alussa pussissaan?"))
        << tmux->capture();
    tmux->sendKeys({"Enter"});
    // The question must be gone before C-p, which is meant to leave the editor and not to answer
    // the question.
    ASSERT_TRUE(tmux->waitForGone("Montako beeperiä")) << tmux->capture();
    tmux->sendKeys({"C-p"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTTÄ:")) << tmux->capture();
    tmux->sendKeys({"F3"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTÄN TALLENNUS:")) << tmux->capture();
    tmux->sendKeys({"C-x"});
    tmux->type("RATA.TAVOITE");
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTTÄ:")) << tmux->capture();
    tmux->sendKeys({"C-p"});
    ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
    // A goal is an ordinary world record under another extension, so its size is exactly that of a
    // World.
    ASSERT_EQ(readBytes(dir.at("RATA.TAVOITE")).size(), sizeof(world::World));
    EXPECT_EQ(readBytes(dir.at("RATA.KAR")), worldBytes(start)) << "the task's world stays";

    // The world in memory is still the edited goal, so the task's own world is loaded again before
    // the pupil's run.
    load("F1", "RATA.KAR");
    load("F2", "OIKEIN.KGB");
    tmux->sendKeys({"F3"});
    ASSERT_TRUE(tmux->waitForRow(25, "0=askellus")) << tmux->capture();
    tmux->sendKeys({"9"});
    ASSERT_TRUE(tmux->waitForRow(13, "Tehtävä ratkaistu!")) << tmux->capture();
    backToTheMainMenu();
    load("F2", "VAARIN.KGB");
    tmux->sendKeys({"F3"});
    ASSERT_TRUE(tmux->waitForRow(25, "0=askellus")) << tmux->capture();
    tmux->sendKeys({"9"});
    // One beeper laid a row too low makes three differences: row 10 has a beeper too many, row 11
    // lacks one, and Karel stands in row 10 instead of 11. With several differences the headline
    // gives their number and row 13 only the first; with a single one the headline ends in a
    // colon.
    ASSERT_TRUE(tmux->waitForRow(12, "Tehtävää ei ole vielä ratkaistu. Eroja on 3"))
        << tmux->capture();
    EXPECT_NE(
        tmux->row(13).find("10. rivi alhaalta, 1. sarake vasemmalta: beepereitä 1, pitäisi olla 0"),
        std::string::npos)
        << tmux->capture();
    backToTheMainMenu();

    // The goal file is not named in the command: karel-check has to find RATA.TAVOITE from the
    // name RATA.KAR. The cd makes the bare names resolve, and the program's name is appended after
    // the final space.
    const std::string grade = "cd " + shellWord(dir.path()) + " && " +
                              shellWord(Binaries / "karel-check") + " --expect-goal RATA.KAR ";
    testing_support::ShellOutcome right = shell(grade + "OIKEIN.KGB");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_TRUE(right.out.ends_with(" | oikein\n")) << right.out;
    testing_support::ShellOutcome wrong = shell(grade + "VAARIN.KGB");
    EXPECT_EQ(wrong.status, 1) << wrong.out;
    // Where the box shows just the first difference, karel-check prints all three on the program's
    // line, joined by semicolons, with Karel's place last.
    EXPECT_NE(
        wrong.out.find(
            " | väärin: 10. rivi alhaalta, 1. sarake vasemmalta: beepereitä 1, pitäisi olla 0; "
            "11. rivi alhaalta, 1. sarake vasemmalta: beepereitä 0, pitäisi olla 1; Karel: 10. "
            "rivi alhaalta, 1. sarake vasemmalta, pitäisi olla 11. rivi\n"),
        std::string::npos)
        << wrong.out;
}

// Exercise 05 solved all but the last PICKBEEPER: the box names the place, F1 shows the goal
// on the world pane, Esc the box again, and the run's world is back in the main menu.
TEST_F(Feedback, WrongSolutionOfExercise05ShowsTheGoalAndComesBack) {
    fs::copy(Examples / "05AIDAT.KAR", dir.at("05AIDAT.KAR"));
    fs::copy(Examples / "05AIDAT.TAVOITE", dir.at("05AIDAT.TAVOITE"));
    std::string solution = readBytes(Examples / "ratkaisut" / "05AIDAT.KGB");
    const std::size_t pick = solution.find("  PICKBEEPER;\r\n");
    // Without a match, erase would throw on npos; this stops the test with a clear failure
    // instead.
    ASSERT_NE(pick, std::string::npos);
    solution.erase(pick, std::string("  PICKBEEPER;\r\n").size());
    dir.write("VAARIN.KGB", solution);
    startKarel();
    load("F1", "05AIDAT.KAR");
    load("F2", "VAARIN.KGB");
    runUntil(TurnOff);
    // Screen row 23 shows the lowest row of intersections: row 11 is on screen row 3 and each row
    // below it is two lines further down, 3 + 10 * 2 = 23. The beeper left behind lies there, so
    // the comparison at the end would notice the goal's world remaining in the pane.
    const std::string before = tmux->row(23);
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(12, "Tehtävää ei ole vielä ratkaistu:")) << tmux->capture();
    EXPECT_NE(tmux->row(13).find("1. rivi alhaalta, 17. sarake vasemmalta: beepereitä 1, "
                                 "pitäisi olla 0"),
              std::string::npos)
        << tmux->capture();
    ASSERT_TRUE(tmux->waitForRow(14, "F1=näytä tavoite kentällä")) << tmux->capture();
    tmux->sendKeys({"F1"});
    ASSERT_TRUE(tmux->waitForRow(1, "KENTÄN TAVOITE:")) << tmux->capture();
    EXPECT_TRUE(tmux->waitForRow(25, "ESC=takaisin ajon kenttään")) << tmux->capture();
    tmux->sendKeys({"Escape"});
    ASSERT_TRUE(tmux->waitForRow(14, "F1=näytä tavoite kentällä")) << tmux->capture();
    backToTheMainMenu();
    EXPECT_EQ(tmux->row(23), before);
}

TEST_F(Feedback, GuideFollowsTheHelpOfTheTextMenuAndOfTheEditor) {
    startKarel();
    tmux->sendKeys({"F2"});
    ASSERT_TRUE(tmux->waitForRow(1, "TEKSTI:")) << tmux->capture();
    const std::string menu = tmux->capture();
    tmux->sendKeys({"C-a"});
    // The menu's help is a single screen, so PgDn offers the guide at once and there is no PgUp.
    ASSERT_TRUE(tmux->waitForRow(1, "APU: PgDn=kielen opas")) << tmux->capture();
    ASSERT_TRUE(tmux->waitForRow(4, "TEKSTIVALIKON APU:")) << tmux->capture();
    tmux->sendKeys({"NPage"});
    ASSERT_TRUE(tmux->waitForRow(4, "KAREL-KIELEN OPAS")) << tmux->capture();
    ASSERT_TRUE(tmux->waitForRow(1, "APU: PgUp=näyttö ylös, PgDn=näyttö alas")) << tmux->capture();
    tmux->sendKeys({"NPage"});
    ASSERT_TRUE(tmux->waitForRow(3, "OHJELMAN RAKENNE")) << tmux->capture();
    tmux->sendKeys({"C-p"});
    ASSERT_TRUE(tmux->waitForGone("OHJELMAN RAKENNE")) << tmux->capture();
    ASSERT_TRUE(tmux->waitForRow(25, "F1=lataa, F2=muokkaa")) << tmux->capture();

    tmux->sendKeys({"F2"});
    ASSERT_TRUE(tmux->waitForRow(25, "F1=alku F2=loppu")) << tmux->capture();
    tmux->sendKeys({"C-a"});
    ASSERT_TRUE(tmux->waitForRow(4, "TEKSTIN MUOKKAUKSEN APU:")) << tmux->capture();
    // The editor's help is longer: three PgDn reach its last screen, the one whose title offers
    // the guide. The wait for that title covers all three keys.
    tmux->sendKeys({"NPage", "NPage", "NPage"});
    ASSERT_TRUE(tmux->waitForRow(1, "APU: PgUp=näyttö ylös, PgDn=kielen opas")) << tmux->capture();
    tmux->sendKeys({"NPage"});
    ASSERT_TRUE(tmux->waitForRow(4, "KAREL-KIELEN OPAS")) << tmux->capture();
    // PgUp from the guide's first screen leads back to the last screen of the help it was opened
    // from.
    tmux->sendKeys({"PPage"});
    ASSERT_TRUE(tmux->waitForRow(1, "APU: PgUp=näyttö ylös, PgDn=kielen opas")) << tmux->capture();
    tmux->sendKeys({"C-p"});
    ASSERT_TRUE(tmux->waitForRow(25, "F1=alku F2=loppu")) << tmux->capture();
}

TEST_F(Feedback, FullIntersectionAndFullBagEndWithTheirOwnMessages) {
    // Round the block of exercise 11 until the bag is empty: the corners fill up first.
    dir.write("11KORTT.KAR", readBytes(Examples / "11KORTT.KAR"));
    std::string careless = readBytes(Examples / "ratkaisut" / "11KORTT.KGB");
    const std::string stop = "WHILE NOT-NEXT-TO-A-BEEPER DO";
    // The loop no longer stops at a beeper but goes on while the bag has any, so lap after lap
    // piles beepers on the same corners. If the model solution lacked the condition, replace would
    // throw and the test would fail.
    careless.replace(careless.find(stop), stop.size(), "WHILE ANY-BEEPERS-IN-BEEPERBAG DO");
    dir.write("KIERROS.KGB", careless);
    world::World full = emptyWorld();
    // The largest 32-bit signed number: one more beeper cannot be counted.
    full.beeperBag = 2147483647;
    // The cell Karel starts on, row 1 and column 1, so the lone PICKBEEPER finds a beeper without
    // a move and fails only because of the full bag.
    full.cells[world::cellIndex(2, 22)] = 1;
    dir.write("TAYSI.KAR", worldBytes(full));
    dir.write("POIMI.KGB", program({"PICKBEEPER"}));
    startKarel();

    load("F1", "11KORTT.KAR");
    load("F2", "KIERROS.KGB");
    runUntil("SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)");
    EXPECT_NE(tmux->row(2).find("═        24═╗"), std::string::npos) << tmux->row(2);
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();

    load("F1", "TAYSI.KAR");
    load("F2", "POIMI.KGB");
    runUntil("SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)");
    tmux->sendKeys({"Enter"});
    ASSERT_TRUE(tmux->waitForRow(1, "PÄÄVALIKKO:")) << tmux->capture();
}

}  // namespace
