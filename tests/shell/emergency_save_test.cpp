// The hang-up handler that the shell installs saves exactly the unsaved work, as the files
// that saving it would have written, under ".save" names.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/console.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "world/world.h"

namespace {

namespace keys = ui::keys;
using testing_support::InTempDir;
using testing_support::Session;

class HangUp : public ::testing::Test {
  protected:
    // Each line typed and ended with Enter, in the editor of the text menu.
    void typeLines(std::initializer_list<const char*> lines) {
        s.run({keys::F2, keys::F2});
        for (const char* line : lines) {
            s.type(line);
            s.run({keys::Enter});
        }
        s.run({keys::CtrlP, keys::CtrlP});
    }
    void hangUp() {
        ASSERT_NE(platform::hangupHandler(), nullptr);
        platform::hangupHandler()();
    }
    std::string worldBytes() const {
        return std::string(reinterpret_cast<const char*>(&world::designedWorld),
                           sizeof(world::World));
    }

    InTempDir dir;
    Session s;
};

TEST_F(HangUp, NothingUnsavedWritesNothing) {
    hangUp();
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST_F(HangUp, UnnamedTextAndWorldGoToTheCurrentDirectory) {
    typeLines({"MOVE;", "KÄÄNNY", "", ""});
    world::designedWorld.cells[100] = 7;  // as the world editor leaves it
    world::worldModified = true;
    hangUp();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"karel.KAR.save", "karel.KGB.save"}));
    // CP437 with CR LF, the empty lines at the end left out, as a save writes it.
    EXPECT_EQ(dir.read("karel.KGB.save"), "MOVE;\r\nK\x8E\x8ENNY\r\n");
    EXPECT_EQ(dir.read("karel.KAR.save"), worldBytes());
}

TEST_F(HangUp, OnlyTheUnsavedOneIsWritten) {
    world::worldModified = true;
    hangUp();
    EXPECT_EQ(dir.names(), std::vector<std::string>{"karel.KAR.save"});
}

TEST_F(HangUp, NamedTextIsSavedBesideItsFileWithoutTouchingIt) {
    dir.makeDirectory("work");
    dir.write("work/KIERROS.KGB", "BEGINNING-OF-PROGRAM\r\n");
    dir.write("work/KIERROS.KGB.save", "an older copy");
    s.run({keys::F2, keys::F1});
    s.type("work/KIERROS.KGB");
    s.run({keys::Enter, keys::F2});
    s.type("X");
    s.run({keys::CtrlP, keys::CtrlP});
    hangUp();
    EXPECT_EQ(dir.read("work/KIERROS.KGB"), "BEGINNING-OF-PROGRAM\r\n");
    EXPECT_EQ(dir.read("work/KIERROS.KGB.save"), "an older copy");
    EXPECT_EQ(dir.read("work/KIERROS.KGB.save.1"), "XBEGINNING-OF-PROGRAM\r\n");
}

}  // namespace
