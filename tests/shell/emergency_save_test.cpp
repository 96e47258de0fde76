// The hang-up handler that the shell installs saves exactly the unsaved work, as the files
// that saving it would have written, under ".save" names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/session.h"
#include "support/temp_dir.h"
#include "text/text_commands.h"
#include "world/world.h"
#include "world/world_files.h"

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
        notes.clear();
        for (const std::string& line : s.karel().saveUnsavedWork()) notes += line + "\n";
    }
    std::string worldBytes() const {
        return std::string(reinterpret_cast<const char*>(&s.workspace().worlds.designed),
                           sizeof(world::World));
    }

    InTempDir dir;
    Session s;
    std::string notes;  // what goes to standard error after the terminal is restored
};

TEST_F(HangUp, NothingUnsavedWritesNothing) {
    hangUp();
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
    EXPECT_EQ(notes, "");
}

TEST_F(HangUp, UnnamedTextAndWorldGoToTheCurrentDirectory) {
    typeLines({"MOVE;", "KÄÄNNY", "", ""});
    s.workspace().worlds.designed.cells[100] = 7;  // as the world editor leaves it
    s.workspace().worlds.modified = true;
    hangUp();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"karel.KAR.save", "karel.KGB.save"}));
    // CP437 with CR LF, the empty lines at the end left out, as a save writes it.
    EXPECT_EQ(dir.read("karel.KGB.save"), "MOVE;\r\nK\x8E\x8ENNY\r\n");
    EXPECT_EQ(dir.read("karel.KAR.save"), worldBytes());
    EXPECT_EQ(notes,
              "Karel: Tallentamaton ohjelma tallennettiin tiedostoon karel.KGB.save\n"
              "Karel: Tallentamaton kenttä tallennettiin tiedostoon karel.KAR.save\n");
}

TEST_F(HangUp, OnlyTheUnsavedOneIsWritten) {
    s.workspace().worlds.modified = true;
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

// A name typed in a dialog that was then left with Ctrl+P is no file of the work: the copy
// keeps the name of the file last loaded or saved, and the dialog still shows what was typed.
struct CancelledCase {
    const char* name;
    bool text;            // else the world
    bool loadFirst;       // the work came from a file of its own first
    ui::KeyEvent dialog;  // the menu key that opens the cancelled dialog
    std::string copy;     // the copy expected
};

std::ostream& operator<<(std::ostream& out, const CancelledCase& c) { return out << c.name; }

class CancelledDialog : public HangUp, public ::testing::WithParamInterface<CancelledCase> {};

TEST_P(CancelledDialog, LeavesTheCopyNamedAfterTheWorksFile) {
    const CancelledCase& c = GetParam();
    const char* file = c.text ? "KIERROS.KGB" : "KIERROS.KAR";
    dir.write(file, c.text ? "MOVE\r\n" : worldBytes());
    s.run({c.text ? keys::F2 : keys::F1});
    if (c.loadFirst) {
        s.run({keys::F1});
        s.type(file);
        s.run({keys::Enter});
    }
    if (c.text) {
        s.run({keys::F2});
        s.type("X");
        s.run({keys::CtrlP});
    } else {
        s.workspace().worlds.modified = true;
    }
    s.run({c.dialog});
    s.type("OTHER");
    s.run({keys::CtrlP});
    const platform::Text& remembered =
        c.text ? s.workspace().programFile.fileName : s.workspace().worldFile.fileName;
    EXPECT_EQ(remembered.substr(0, 5), "OTHER") << "the dialog keeps what was typed";
    hangUp();
    std::vector<std::string> expected = {file, c.copy};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
    EXPECT_EQ(dir.read(file), c.text ? "MOVE\r\n" : worldBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, CancelledDialog,
    ::testing::Values(
        CancelledCase{"text save after load", true, true, keys::F3, "KIERROS.KGB.save"},
        CancelledCase{"text load after load", true, true, keys::F1, "KIERROS.KGB.save"},
        CancelledCase{"never saved text", true, false, keys::F3, "karel.KGB.save"},
        CancelledCase{"world save after load", false, true, keys::F3, "KIERROS.KAR.save"},
        CancelledCase{"never saved world", false, false, keys::F3, "karel.KAR.save"}));

TEST_F(HangUp, SavedTextIsCopiedUnderTheNameItWasSavedAs) {
    typeLines({"MOVE"});
    s.run({keys::F2, keys::F3});
    s.type("SAVED.KGB");
    s.run({keys::Enter, keys::F2});
    s.type("X");
    s.run({keys::CtrlP});
    hangUp();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SAVED.KGB", "SAVED.KGB.save"}));
}

// After a load that failed, the text holds only the remains of the file it tried, so its copy
// names no file; the world stays as it was and keeps its file.
TEST_F(HangUp, AFailedLoadLeavesTheTextWithoutAFileAndTheWorldWithItsOwn) {
    dir.write("KIERROS.KGB", "MOVE\r\n");
    dir.write("KIERROS.KAR", worldBytes());
    dir.write("LYHYT.KAR", worldBytes().substr(0, 100));
    s.run({keys::F2, keys::F1});
    s.type("KIERROS.KGB");
    s.run({keys::Enter, keys::F1, keys::CtrlX});
    s.type("PUUTTUU.KGB");
    s.run({keys::Enter, keys::Esc, keys::plain('E'), keys::F2});  // the box, keep the remains
    s.type("X");
    s.run({keys::CtrlP, keys::CtrlP, keys::F1, keys::F1});
    s.type("KIERROS.KAR");
    s.run({keys::Enter});
    s.workspace().worlds.modified = true;
    s.run({keys::F1, keys::CtrlX});
    s.type("LYHYT.KAR");
    s.run({keys::Enter, keys::plain('E'), keys::Esc});  // no save first, then the box
    hangUp();
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"KIERROS.KAR", "KIERROS.KAR.save", "KIERROS.KGB",
                                        "LYHYT.KAR", "karel.KGB.save"}));
    EXPECT_EQ(dir.read("karel.KGB.save"), "X\r\n");
    EXPECT_EQ(dir.read("KIERROS.KAR.save"), dir.read("KIERROS.KAR"));
}

}  // namespace
