// A whole lesson in a real terminal, as a class does it: a world designed and saved, a program
// written and saved, the program ended; then a fresh start that loads both, reads the task in
// the editor, single-steps the run and finishes it at speed 9, puts the world back with F4 and
// leaves with nothing unsaved.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// Place (x, y) of the world is drawn at column x, row y + 1.
std::string place(TmuxSession& tmux, int x, int y) { return tmux.cell(x, y + 1); }

// Karel walks east to the beeper, picks it up, goes on to the wall by a recursive instruction,
// turns right there and leaves the beeper.
const char* const Program[] = {
    "BEGINNING-OF-PROGRAM",
    "DEFINE-NEW-INSTRUCTION TURNRIGHT AS ITERATE 3 TIMES TURNLEFT;",
    "DEFINE-NEW-INSTRUCTION TOWALL AS",
    "IF FRONT-IS-CLEAR THEN BEGIN MOVE; TOWALL END",
    "ELSE TURNRIGHT;",
    "BEGINNING-OF-EXECUTION",
    "WHILE NOT-NEXT-TO-A-BEEPER DO MOVE;",
    "PICKBEEPER;",
    "TOWALL;",
    "PUTBEEPER;",
    "TURNOFF",
    "END-OF-EXECUTION",
    "END-OF-PROGRAM",
};

// The shell reports the exit status once the program has ended.
const std::string Karel = std::string(KAREL_BINARY) + "; echo EXIT:$?; exec sleep 600";

// One question, answered yes, and the program ends: nothing was left unsaved.
void quitWithNothingUnsaved(TmuxSession& tmux) {
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("Olet nyt poistumassa Karelista.")) << tmux.capture();
    tmux.sendKeys({"k"});
    ASSERT_TRUE(tmux.waitFor("EXIT:0")) << tmux.capture();
}

void designAndSaveTheWorld(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:")) << tmux.capture();
    // Karel's start: (2, 22), heading east, no beepers in the bag.
    for (int i = 0; i < 10; ++i) tmux.sendKeys({"Down"});
    tmux.sendKeys({"Space", "Right"});
    ASSERT_TRUE(tmux.waitFor("Montako beeperiä Karelilla on alussa pussissaan?")) << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForGone("Montako beeperiä")) << tmux.capture();
    // A beeper on (4, 22); a wall east of (6, 22), from the border square (7, 23) upwards.
    tmux.sendKeys({"Right", "F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 1")) << tmux.capture();
    tmux.sendKeys({"F1", "Right", "F2", "Up"});
    ASSERT_TRUE(tmux.waitForRow(23, "►─☺─┼║┼")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();

    tmux.sendKeys({"C-o"});
    ASSERT_TRUE(tmux.waitForRow(25, "Anna tehtävän ohjeet")) << tmux.capture();
    tmux.type("Hae beeperi ja vie se muurin viereen.");
    tmux.sendKeys({"Escape"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=lataa F2=muokkaa")) << tmux.capture();

    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN TALLENNUS:")) << tmux.capture();
    tmux.type("LUOKKA.KAR");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
}

void writeAndSaveTheProgram(TmuxSession& tmux) {
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "F1=alku F2=loppu")) << tmux.capture();
    for (const char* line : Program) {
        // tmux takes a ';' that ends an argument for its command separator: a blank after it
        // keeps it, and the editor drops blanks at the end of a line.
        tmux.type(std::string(line) + " ");
        tmux.sendKeys({"Enter"});
    }
    ASSERT_TRUE(tmux.waitFor("END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN TALLETUS:")) << tmux.capture();
    tmux.type("LUOKKA.KGB");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
}

void loadBoth(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTTÄ:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "KENTÄN LATAUS:")) << tmux.capture();
    tmux.type("LUOKKA.KAR");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(23, "►─☺─┼║┼")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    tmux.type("LUOKKA.KGB");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
}

TEST(WholeLesson, DesignWriteSaveQuitThenLoadReadRunResetAndQuit) {
    testing_support::TempDir dir;
    {
        TmuxSession tmux(Karel, dir.path());
        designAndSaveTheWorld(tmux);
        writeAndSaveTheProgram(tmux);
        quitWithNothingUnsaved(tmux);
    }
    ASSERT_EQ(dir.read("LUOKKA.KAR").size(), 1674u);
    std::string saved = dir.read("LUOKKA.KGB");
    EXPECT_NE(saved.find("BEGINNING-OF-PROGRAM\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("TOWALL END\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(saved.ends_with("END-OF-PROGRAM\r\n")) << saved;

    TmuxSession tmux(Karel, dir.path());
    loadBoth(tmux);

    // The task, read from the text editor.
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(25, "^O=ohje")) << tmux.capture();
    tmux.sendKeys({"C-o"});
    ASSERT_TRUE(tmux.waitForRow(12, "Hae beeperi ja vie se muurin viereen.")) << tmux.capture();
    tmux.sendKeys({"Escape"});
    ASSERT_TRUE(tmux.waitForGone("Hae beeperi")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    // Single steps: the WHILE, then its MOVE takes Karel onto the beeper.
    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitForRow(1, "AJO:")) << tmux.capture();
    ASSERT_TRUE(tmux.waitFor("0=askellus")) << tmux.capture();
    tmux.sendKeys({"Space", "Space"});
    ASSERT_TRUE(tmux.waitForRow(23, "║┼─►─┼║┼")) << tmux.capture();
    tmux.sendKeys({"9"});
    ASSERT_TRUE(tmux.waitFor("TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"))
        << tmux.capture();
    // Karel at the wall, turned right (south), standing on the beeper it carried there.
    EXPECT_EQ(place(tmux, 6, 22), "▼") << tmux.capture();
    EXPECT_EQ(place(tmux, 4, 22), "┼") << tmux.capture();
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();

    // F4: the world as loaded again.
    tmux.sendKeys({"F4"});
    ASSERT_TRUE(tmux.waitForRow(23, "║►─☺─┼║┼")) << tmux.capture();
    quitWithNothingUnsaved(tmux);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"LUOKKA.KAR", "LUOKKA.KGB"}));
}

}  // namespace
