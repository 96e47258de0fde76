/*
 * Answers the save questions that follow a yes to the exit question while a text and a world are
 * both unsaved. The fixture stops at the first question, so each test answers for the world first
 * and the text second. Results are read from the screen rows, the session's end state and the
 * directory.
 */
#include <gtest/gtest.h>

#include "support/session.h"
#include "support/temp_dir.h"
#include "text/program_text.h"
#include "world/world.h"

namespace {

namespace keys = ui::keys;
using testing_support::Session;

// The exit question with unsaved work, through the real program in a temporary directory.
class ExitWithUnsavedWork : public ::testing::Test {
  protected:
    void SetUp() override {
        s.run({keys::F2, keys::F2});
        s.type("MOVE;");
        // The first Ctrl+P leaves the editor and the second the text menu. The exit question opens
        // only from the main menu, where the next Ctrl+P is sent.
        s.run({keys::CtrlP, keys::CtrlP});
        s.workspace().worlds.modified = true;  // as the world editor leaves it
        s.run({keys::CtrlP, keys::plain('K')});
    }
    std::string line12() const { return s.rowText(12, 1, 80); }
    bool asks(const std::string& question) const {
        return line12().find(question) != std::string::npos;
    }

    testing_support::InTempDir dir;
    Session s;
};

TEST_F(ExitWithUnsavedWork, AsksAboutTheWorldThenTheTextAndEndsOnNoToBoth) {
    EXPECT_TRUE(asks("Kenttään viimeksi tehtyjä muutoksia EI ole talletettu."));
    s.run({keys::plain('E')});
    EXPECT_TRUE(asks("Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu."));
    s.run({keys::plain('E')});
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST_F(ExitWithUnsavedWork, CancelledWorldSaveStillAsksAboutTheTextButStays) {
    s.run({keys::plain('K')});
    EXPECT_EQ(s.rowText(1, 1, 17), "KENTÄN TALLENNUS:");
    s.run({keys::CtrlP});
    EXPECT_TRUE(asks("Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu."));
    s.run({keys::plain('E')});
    // E to both questions would have ended the program; the cancelled world save is what keeps it
    // running, with the world still marked as modified.
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.rowText(1, 1, 11), "PÄÄVALIKKO:");
    EXPECT_TRUE(s.workspace().worlds.modified);
}

TEST_F(ExitWithUnsavedWork, SavingBothLetsTheProgramEnd) {
    s.run({keys::plain('K')});
    s.type("kentta.kar");
    s.run({keys::Enter});
    s.run({keys::plain('K')});
    s.type("ohjelma.kgb");
    s.run({keys::Enter});
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(dir.read("kentta.kar").size(), 1674u);
    EXPECT_EQ(dir.read("ohjelma.kgb"), "MOVE;\r\n");
}

}  // namespace
