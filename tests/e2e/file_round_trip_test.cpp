// A program saved under a new name in a real terminal survives the end of the program: the
// next start finds it in the listing, loads it and runs it.

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

// The shell reports the exit status once the program has ended, and keeps the pane open so
// that the report can be read.
const std::string Karel = std::string(KAREL_BINARY) + "; echo EXIT:$?; exec sleep 600";

void quit(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("Olet nyt poistumassa Karelista.")) << tmux.capture();
    tmux.sendKeys({"k"});
    EXPECT_TRUE(tmux.waitFor("EXIT:0")) << tmux.capture();
}

TEST(FileRoundTrip, SavedProgramIsLoadedFromTheListingAfterARestartAndRuns) {
    testing_support::TempDir dir;
    dir.makeDirectory("vanhat");
    dir.write("muu.kgb", "TURNLEFT;\r\n");
    {
        TmuxSession tmux(Karel, dir.path());
        ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
        tmux.sendKeys({"F2"});
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        tmux.sendKeys({"F2"});
        ASSERT_TRUE(tmux.waitFor("F1=alku F2=loppu")) << tmux.capture();
        for (const char* line : {"BEGINNING-OF-PROGRAM", "MOVE;", "TURNOFF"}) {
            tmux.type(line);
            tmux.sendKeys({"Enter"});
        }
        tmux.type("END-OF-PROGRAM");
        ASSERT_TRUE(tmux.waitFor("END-OF-PROGRAM")) << tmux.capture();
        tmux.sendKeys({"C-p"});
        ASSERT_TRUE(tmux.waitForRow(25, "F1=lataa, F2=muokkaa")) << tmux.capture();
        tmux.sendKeys({"F3"});
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN TALLETUS:")) << tmux.capture();
        ASSERT_TRUE(tmux.waitForRow(3, "*.KGB")) << tmux.capture();
        tmux.type("Kierros.kgb");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
        tmux.sendKeys({"C-p"});
        quit(tmux);
    }
    EXPECT_EQ(dir.read("Kierros.kgb"),
              "BEGINNING-OF-PROGRAM\r\nMOVE;\r\nTURNOFF\r\nEND-OF-PROGRAM\r\n");

    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    // Files first, then the directories, ".." last; a fresh start has no name yet.
    ASSERT_TRUE(tmux.waitForRow(6, "<DIR> vanhat")) << tmux.capture();
    EXPECT_NE(tmux.row(4).find("Kierros.kgb"), std::string::npos) << tmux.capture();
    EXPECT_NE(tmux.row(5).find("muu.kgb"), std::string::npos) << tmux.capture();
    EXPECT_NE(tmux.row(7).find("<DIR> .."), std::string::npos) << tmux.capture();
    tmux.sendKeys({"Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(2, "BEGINNING-OF-PROGRAM")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForRow(5, "END-OF-PROGRAM")) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitForRow(1, "PÄÄVALIKKO:")) << tmux.capture();
    tmux.sendKeys({"F3"});
    ASSERT_TRUE(tmux.waitFor("0=askellus")) << tmux.capture();
    tmux.sendKeys({"9"});
    ASSERT_TRUE(tmux.waitFor("TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)"))
        << tmux.capture();
    EXPECT_TRUE(tmux.row(23).starts_with("║┼─►")) << tmux.capture();  // one step east
    tmux.sendKeys({"Enter"});
    quit(tmux);
}

}  // namespace
