// The page's requests between Karel's waits: an exercise's world opened as the world menu would
// open it, only while a menu waits for its key, and the program handed in as saving writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/page_requests.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "world/world_record.h"

namespace {

namespace keys = ui::keys;
using shell::OpenWorldResult;
using testing_support::Session;

std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(KAREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PageRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"01SEINA.KAR", "01SEINA.TAVOITE"})
            dir.write(name, sourceFile(std::string("examples/") + name));
        dir.write("01SEINA.KGB", sourceFile("examples/ratkaisut/01SEINA.KGB"));
        dir.write("02OIKEA.KAR", sourceFile("examples/02OIKEA.KAR"));
    }
    OpenWorldResult open(const std::string& name, bool drop = false) {
        return shell::openWorldBetweenWaits(s.workspace(), name, drop);
    }
    std::string designedBytes() const {
        return world::worldFileBytes(s.workspace().worlds.designed);
    }

    testing_support::InTempDir dir;
    Session s;
};

// Opened at the main menu, the world is Karel's as after F1 F1: a run of the solution then
// ends in the goal check's verdict.
TEST_F(PageRequests, OpenedWorldIsLoadedAndItsGoalChecked) {
    ASSERT_EQ(open("01SEINA.KAR"), OpenWorldResult::Opened);
    EXPECT_EQ(designedBytes(), dir.read("01SEINA.KAR"));
    EXPECT_EQ(s.workspace().worldFile.sourceName, "01SEINA.KAR");
    EXPECT_FALSE(s.workspace().worlds.modified);
    s.run({keys::F2, keys::F1, keys::CtrlX});
    s.type("01SEINA.KGB");
    s.run({keys::Enter, keys::CtrlP, keys::F3, keys::plain('9')});
    ASSERT_NE(s.screenText().find("TurnOff."), std::string::npos) << s.screenText();
    s.run({keys::Enter});
    EXPECT_NE(s.screenText().find("Tehtävä ratkaistu!"), std::string::npos) << s.screenText();
}

// In every menu it is the menu's world; anywhere else (the editor, a box) nothing changes.
TEST_F(PageRequests, OnlyAMenuWaitingForItsKeyTakesTheWorld) {
    s.run({keys::F1});
    EXPECT_EQ(open("02OIKEA.KAR"), OpenWorldResult::Opened);
    s.run({keys::CtrlP, keys::F2});
    EXPECT_EQ(open("01SEINA.KAR"), OpenWorldResult::Opened);
    s.run({keys::F2});  // the text editor
    EXPECT_EQ(open("02OIKEA.KAR"), OpenWorldResult::NotAtMenu);
    s.run({keys::Esc});
    for (int i = 0; i < 3 && s.rowText(1, 1, 11) != "PÄÄVALIKKO:"; ++i) s.run({keys::CtrlP});
    s.run({keys::CtrlP});  // the exit question's box
    ASSERT_NE(s.screenText().find("Olet nyt poistumassa"), std::string::npos) << s.screenText();
    EXPECT_EQ(open("02OIKEA.KAR"), OpenWorldResult::NotAtMenu);
    EXPECT_EQ(designedBytes(), dir.read("01SEINA.KAR"));
    EXPECT_EQ(s.workspace().worldFile.sourceName, "01SEINA.KAR");
}

// Unsaved changes to the world go only when the page says so; a file that is no world leaves
// everything as it was.
TEST_F(PageRequests, UnsavedChangesAndUnreadableFilesKeepTheWorld) {
    ASSERT_EQ(open("01SEINA.KAR"), OpenWorldResult::Opened);
    s.workspace().worlds.modified = true;  // as the world editor leaves it
    EXPECT_EQ(open("02OIKEA.KAR"), OpenWorldResult::Unsaved);
    EXPECT_EQ(designedBytes(), dir.read("01SEINA.KAR"));
    EXPECT_EQ(open("02OIKEA.KAR", true), OpenWorldResult::Opened);
    EXPECT_EQ(designedBytes(), dir.read("02OIKEA.KAR"));
    EXPECT_FALSE(s.workspace().worlds.modified);
    dir.write("LYHYT.KAR", "ei kenttä");
    for (const char* name : {"PUUTTUU.KAR", "LYHYT.KAR"}) {
        EXPECT_EQ(open(name), OpenWorldResult::Unreadable) << name;
        EXPECT_EQ(designedBytes(), dir.read("02OIKEA.KAR")) << name;
        EXPECT_EQ(s.workspace().worldFile.sourceName, "02OIKEA.KAR") << name;
    }
}

// The hand-in is the text as saving it writes it, under the name it was loaded as.
TEST_F(PageRequests, ProgramIsHandedInAsSavingWritesIt) {
    EXPECT_EQ(shell::currentProgramName(s.workspace()), "");
    s.run({keys::F2, keys::F1, keys::CtrlX});
    s.type("01SEINA.KGB");
    s.run({keys::Enter, keys::F3, keys::CtrlX});
    s.type("KOPIO.KGB");
    s.run({keys::Enter});
    EXPECT_EQ(shell::currentProgramBytes(s.workspace()), dir.read("KOPIO.KGB"));
    EXPECT_EQ(shell::currentProgramName(s.workspace()), "KOPIO.KGB");
}

}  // namespace
