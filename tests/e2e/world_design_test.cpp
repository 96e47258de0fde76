// A teacher's world designed in the real terminal, then a program run on it.

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// Place (x, y) of the world is drawn at column x, row y + 1.
std::string place(TmuxSession& tmux, int x, int y) { return tmux.cell(x, y + 1); }

// The teacher designs the exercise and saves it; the student loads it, reads the task from the
// text editor, writes the program and runs it.
TEST(WorldDesign, TeacherDesignsAndSavesStudentLoadsReadsAndRuns) {
    testing_support::TempDir dir;
    {
        // The exit status is printed by the shell: tmux can lose a pane's own status.
        TmuxSession teacher(std::string(KAREL_BINARY) + "; echo EXIT:$?; exec sleep 600",
                            dir.path());
        ASSERT_TRUE(teacher.waitForRow(1, "PÄÄVALIKKO:")) << teacher.capture();
        teacher.sendKeys({"F1"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTTÄ:")) << teacher.capture();
        teacher.sendKeys({"F2"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 0"))
            << teacher.capture();
        ASSERT_TRUE(teacher.waitForRow(3, "HUOM!")) << teacher.capture();

        // A beeper on (4, 22), east of Karel's start.
        teacher.sendKeys({"Right"});
        for (int i = 0; i < 10; ++i) teacher.sendKeys({"Down"});
        teacher.sendKeys({"F2"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTÄN SUUNNITTELU:  Beepereitä: 1"))
            << teacher.capture();
        // A wall east of (6, 22): from the border square (7, 23) up to (7, 21).
        teacher.sendKeys({"F1", "Right", "F2", "Up"});
        ASSERT_TRUE(teacher.waitForRow(23, "☺─┼║┼")) << teacher.capture();
        EXPECT_EQ(place(teacher, 7, 23), "╩") << teacher.capture();
        EXPECT_EQ(teacher.cell(40, 14), "T") << teacher.capture();
        teacher.sendKeys({"C-p"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTTÄ:")) << teacher.capture();

        teacher.sendKeys({"C-o"});
        ASSERT_TRUE(teacher.waitForRow(25, "Anna tehtävän ohjeet")) << teacher.capture();
        teacher.type("Vie beeperi muurin viereen");
        teacher.sendKeys({"Enter"});
        teacher.type("ja sammu.");
        teacher.sendKeys({"Escape"});
        ASSERT_TRUE(teacher.waitForRow(25, "F1=lataa F2=muokkaa")) << teacher.capture();

        teacher.sendKeys({"F3"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTÄN TALLENNUS:")) << teacher.capture();
        teacher.type("tehtava.kar");
        teacher.sendKeys({"Enter"});
        ASSERT_TRUE(teacher.waitForRow(1, "KENTTÄ:")) << teacher.capture();
        teacher.sendKeys({"C-p"});
        ASSERT_TRUE(teacher.waitForRow(1, "PÄÄVALIKKO:")) << teacher.capture();
        teacher.sendKeys({"C-p"});
        ASSERT_TRUE(teacher.waitFor("(K/E)?")) << teacher.capture();
        teacher.sendKeys({"k"});  // nothing unsaved: no further question
        EXPECT_TRUE(teacher.waitFor("EXIT:0")) << teacher.capture();
    }
    ASSERT_EQ(dir.read("tehtava.kar").size(), 1674u);

    TmuxSession student(KAREL_BINARY, dir.path());
    ASSERT_TRUE(student.waitForRow(1, "PÄÄVALIKKO:")) << student.capture();
    student.sendKeys({"F1"});
    ASSERT_TRUE(student.waitForRow(1, "KENTTÄ:")) << student.capture();
    student.sendKeys({"F1"});
    ASSERT_TRUE(student.waitForRow(1, "KENTÄN LATAUS:")) << student.capture();
    student.type("tehtava.kar");
    student.sendKeys({"Enter"});
    ASSERT_TRUE(student.waitForRow(1, "KENTTÄ:")) << student.capture();
    ASSERT_TRUE(student.waitForRow(23, "☺─┼║┼")) << student.capture();
    student.sendKeys({"C-p"});
    ASSERT_TRUE(student.waitForRow(1, "PÄÄVALIKKO:")) << student.capture();

    student.sendKeys({"F2"});
    ASSERT_TRUE(student.waitForRow(1, "TEKSTI:")) << student.capture();
    student.sendKeys({"F2"});
    ASSERT_TRUE(student.waitForRow(25, "^O=ohje")) << student.capture();
    student.sendKeys({"C-o"});
    ASSERT_TRUE(student.waitForRow(12, "Vie beeperi muurin viereen")) << student.capture();
    EXPECT_TRUE(student.row(13).find("ja sammu.") == 35) << student.capture();  // centred
    student.sendKeys({"Escape"});
    ASSERT_TRUE(student.waitForGone("Vie beeperi")) << student.capture();

    // Take the beeper, walk to the wall, leave the beeper there.
    for (const char* line : {"BEGINNING-OF-PROGRAM", "MOVE;", "PICKBEEPER;",
                             "WHILE FRONT-IS-CLEAR DO MOVE;", "PUTBEEPER;", "TURNOFF"}) {
        // tmux takes a ';' that ends an argument for its command separator: a blank after it
        // keeps it, and the editor drops blanks at the end of a line.
        student.type(std::string(line) + " ");
        student.sendKeys({"Enter"});
    }
    student.type("END-OF-PROGRAM");
    ASSERT_TRUE(student.waitFor("END-OF-PROGRAM")) << student.capture();
    student.sendKeys({"C-p"});
    ASSERT_TRUE(student.waitForRow(1, "TEKSTI:")) << student.capture();
    student.sendKeys({"C-p"});
    ASSERT_TRUE(student.waitForRow(1, "PÄÄVALIKKO:")) << student.capture();

    student.sendKeys({"F3"});
    ASSERT_TRUE(student.waitForRow(1, "AJO:")) << student.capture();
    student.sendKeys({"9"});
    ASSERT_TRUE(student.waitFor("TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"))
        << student.capture();
    // Karel stopped at the wall, on the beeper it carried there; the first place is bare.
    EXPECT_EQ(place(student, 6, 22), "►") << student.capture();
    EXPECT_EQ(place(student, 4, 22), "┼") << student.capture();
    EXPECT_EQ(place(student, 7, 22), "║") << student.capture();
    student.sendKeys({"Enter"});
    ASSERT_TRUE(student.waitForRow(1, "PÄÄVALIKKO:")) << student.capture();
}

}  // namespace
