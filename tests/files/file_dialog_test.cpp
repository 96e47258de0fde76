#include "files/file_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/session.h"
#include "support/temp_dir.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

namespace keys = ui::keys;
using platform::operator""_cp;

// The dialog on the headless screen, in a temporary current directory; the test looks at the
// screen whenever the dialog waits for a key.
class FileDialog : public ::testing::Test, public testing_support::Console {
  protected:
    ui::Screen screen;
    void SetUp() override { before = platform::videoMemory(); }

    void open(const char* startPattern, const char* startName = "") {
        pattern = startPattern;
        name = startName;
        headless().startProgram([this] {
            result = files::chooseFile(screen, "TEKSTIN LATAUS:"_cp, pattern, name);
            return 0;
        });
    }
    void keys(std::initializer_list<ui::KeyEvent> k) {
        press(k);
        headless().resume();
    }
    bool closed() { return headless().programEnded(); }
    std::string row(int y) const { return rowText(y, 41, 80); }
    static std::string field(const std::string& text, char fill) {
        return text + std::string(40 - text.size(), fill);
    }

    testing_support::InTempDir dir;
    platform::CellMemory before;
    platform::Text pattern, name;
    bool result = false;
};

TEST_F(FileDialog, FirstCallShowsNamePatternFilesThenDirectories) {
    dir.write("kierros.kgb", "");
    dir.write("Alku.KGB", "");
    dir.write("muu.kar", "");
    dir.makeDirectory("SUB");
    open("*.KGB");
    ASSERT_FALSE(closed());
    EXPECT_EQ(rowText(1, 1, 15), "TEKSTIN LATAUS:");
    EXPECT_EQ(rowText(25, 1, 69),
              "F1=kopioi hakukaava tiedoston nimeksi, RET=valinta, ^P=hylkää, ^A=apu");
    EXPECT_EQ(row(2), field("", '_'));
    EXPECT_EQ(attrAt(41, 2), screen.colours.barAttr);  // the cursor bar on the name row
    EXPECT_EQ(row(3), field("*.KGB", '_'));
    EXPECT_EQ(attrAt(80, 3), screen.colours.brightAttr);
    const char* entries[] = {"Alku.KGB", "kierros.kgb", "<DIR> SUB", "<DIR> .."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(row(4 + i), field(entries[i], ' '));
        EXPECT_EQ(attrAt(41, 4 + i), screen.colours.paneAttr);
    }
    for (int y = 8; y <= 24; ++y) EXPECT_EQ(row(y), field("", ' '));
    EXPECT_EQ(rowText(12, 1, 40), std::string(40, ' '));  // the left half stays as it was

    keys({keys::Down});  // the bar moves; the name row gets its own colours back
    EXPECT_EQ(attrAt(41, 2), screen.colours.brightAttr);
    EXPECT_EQ(attrAt(41, 3), screen.colours.barAttr);
    keys({keys::CtrlP});
    ASSERT_TRUE(closed());
    EXPECT_FALSE(result);
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(platform::cursorX(), 1);
    EXPECT_EQ(platform::cursorY(), 1);
}

TEST_F(FileDialog, EnterOnDirectoryEntersItAndOnFileChoosesIt) {
    dir.makeDirectory("SUB");
    dir.write("SUB/robo.kgb", "");
    open("*.KGB");
    keys({keys::Down, keys::Down, keys::Enter});  // "<DIR> SUB"
    ASSERT_FALSE(closed());
    EXPECT_EQ(pattern, "SUB/*.KGB");
    EXPECT_EQ(attrAt(41, 2), screen.colours.barAttr);  // the cursor is back on the name row
    EXPECT_EQ(row(3), field("SUB/*.KGB", '_'));
    EXPECT_EQ(row(4), field("robo.kgb", ' '));
    EXPECT_EQ(row(5), field("<DIR> ..", ' '));
    keys({keys::Down, keys::Down, keys::Down, keys::Enter});  // ".." back up
    EXPECT_EQ(pattern, "SUB/../*.KGB");
    keys({keys::Down, keys::Down, keys::Enter});  // SUB again, from the parent
    EXPECT_EQ(pattern, "SUB/../SUB/*.KGB");
    keys({keys::Down, keys::Down, keys::Enter});  // robo.kgb
    ASSERT_TRUE(closed());
    EXPECT_TRUE(result);
    EXPECT_EQ(name, "SUB/../SUB/robo.kgb");
}

// A tap on a row puts the cursor there; a second tap on it, or Enter, is its Enter.
TEST_F(FileDialog, ATapChoosesARowAndASecondTapOrEnterConfirms) {
    dir.write("a.kgb", "");
    dir.write("b.kgb", "");
    dir.makeDirectory("SUB");
    dir.write("SUB/c.kgb", "");
    const ui::KeyEvent Tap5 = platform::pointerPress(50, 5);  // b.kgb, the second entry
    struct Case {
        const char* what;
        std::vector<ui::KeyEvent> keys;
        bool chosen;
        const char* name;
    } cases[] = {
        {"tap, tap", {Tap5, Tap5}, true, "b.kgb"},
        {"tap, Enter", {Tap5, keys::Enter}, true, "b.kgb"},
        {"tap a, tap b, tap b", {platform::pointerPress(41, 4), Tap5, Tap5}, true, "b.kgb"},
        {"tap the directory twice, tap its file twice",
         {platform::pointerPress(80, 6), platform::pointerPress(80, 6),
          platform::pointerPress(45, 4), platform::pointerPress(45, 4)},
         true,
         "SUB/c.kgb"},
        {"tap, then off the rows",
         {Tap5, platform::pointerPress(40, 5), platform::pointerPress(60, 9), keys::CtrlP},
         false,
         ""},
        {"the name row, then the entry",
         {platform::pointerPress(41, 2), Tap5, keys::Enter},
         true,
         "b.kgb"},
    };
    for (const Case& c : cases) {
        open("*.KGB");
        for (ui::KeyEvent key : c.keys) headless().pushKey(key);
        headless().resume();
        ASSERT_TRUE(closed()) << c.what;
        EXPECT_EQ(result, c.chosen) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(platform::videoMemory(), before) << c.what;
    }
}

// The first tap on an entry moves the bar there, as the arrows do.
TEST_F(FileDialog, ATapMovesTheBarToTheTappedEntry) {
    dir.write("a.kgb", "");
    dir.write("b.kgb", "");
    open("*.KGB");
    keys({platform::pointerPress(60, 5)});
    ASSERT_FALSE(closed());
    EXPECT_EQ(attrAt(41, 5), screen.colours.barAttr);
    EXPECT_EQ(attrAt(41, 2), screen.colours.brightAttr);
    keys({platform::pointerPress(60, 3)});  // the pattern row
    EXPECT_EQ(attrAt(41, 3), screen.colours.barAttr);
    EXPECT_EQ(attrAt(41, 5), screen.colours.paneAttr);
    keys({keys::CtrlP});
}

TEST_F(FileDialog, F1CopiesPatternAsNameAndEnterReturnsIt) {
    open("*.KGB", "vanha.kgb");
    EXPECT_EQ(row(2), field("vanha.kgb", '_'));
    keys({keys::F1});
    EXPECT_EQ(row(2), field("*.KGB", '_'));
    keys({keys::Enter});
    ASSERT_TRUE(closed());
    EXPECT_TRUE(result);
    EXPECT_EQ(name, "*.KGB");
}

TEST_F(FileDialog, TypedNameIsChosenAndEmptyNameIsARejection) {
    open("*.KGB", "x");
    keys({keys::CtrlX});
    type("uusi.kgb");
    keys({keys::Enter});
    ASSERT_TRUE(closed());
    EXPECT_TRUE(result);
    EXPECT_EQ(name, "uusi.kgb");

    open("*.KGB", "x");
    keys({keys::CtrlX, keys::Enter});
    ASSERT_TRUE(closed());
    EXPECT_FALSE(result);
}

TEST_F(FileDialog, RejectingKeepsTheTypedPatternAndAltQRejectsToo) {
    dir.makeDirectory("maailmat");
    dir.write("maailmat/a.kar", "");
    open("*.KGB");
    keys({keys::Down, keys::CtrlX});
    type("maailmat/*.kar");
    keys({keys::Enter});  // the pattern is applied; the dialog goes on
    ASSERT_FALSE(closed());
    EXPECT_EQ(row(4), field("a.kar", ' '));
    keys({keys::Down, keys::Down});
    type("XX");  // typing on an entry does not change the listing
    keys({keys::Up, keys::Down});
    EXPECT_EQ(row(4).substr(0, 5), "a.kar");
    keys({ui::KeyEvent{0x10, true}});
    ASSERT_TRUE(closed());
    EXPECT_FALSE(result);
    EXPECT_EQ(pattern, "maailmat/*.kar");
}

TEST_F(FileDialog, CtrlAShowsItsHelpOverTheLeftPaneAndTheDialogGoesOn) {
    dir.write("a.kgb", "");
    open("*.KGB");
    const platform::CellMemory dialogScreen = platform::videoMemory();
    keys({keys::CtrlA});
    bool inLeftHalf = false;
    for (int y = 2; y <= 24; ++y)
        inLeftHalf |=
            rowText(y, 1, 40).find("TIEDOSTON NIMEN VALITSEMISEN APU:") != std::string::npos;
    EXPECT_TRUE(inLeftHalf) << screenText();
    EXPECT_EQ(row(4), field("a.kgb", ' '));  // the right half still shows the dialog
    keys({keys::CtrlP});                     // closes the help only
    ASSERT_FALSE(closed());
    EXPECT_EQ(platform::videoMemory(), dialogScreen);
    keys({keys::CtrlP});
    EXPECT_TRUE(closed());
}

TEST_F(FileDialog, DrawingYieldsRowByRowToAWaitingKey) {
    for (const char* file : {"a.kgb", "b.kgb", "c.kgb", "d.kgb", "e.kgb"}) dir.write(file, "");
    // The first key becomes ready after five polls: five rows are drawn before it is read.
    headless().pushKey(keys::Down, 5);
    std::vector<std::string> atFirstRead;
    headless().beforeKeyRead = [&] {
        if (atFirstRead.empty())
            for (int y = 2; y <= 8; ++y) atFirstRead.push_back(row(y));
    };
    open("*.KGB");
    ASSERT_EQ(atFirstRead.size(), 7u);
    EXPECT_EQ(atFirstRead[0], field("", '_'));
    EXPECT_EQ(atFirstRead[1], field("*.KGB", '_'));
    EXPECT_EQ(atFirstRead[2], field("a.kgb", ' '));
    EXPECT_EQ(atFirstRead[4], field("c.kgb", ' '));
    EXPECT_EQ(atFirstRead[5], field("", ' '));  // "d.kgb" waits until no key is waiting
    EXPECT_EQ(row(7), field("d.kgb", ' '));     // and is drawn once the key is handled
    EXPECT_EQ(row(8), field("e.kgb", ' '));
    headless().beforeKeyRead = nullptr;
    keys({keys::CtrlP});
}

TEST_F(FileDialog, PageDownWithThirtyEntriesThenScrollingBackUp) {
    for (int i = 1; i <= 29; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "f%02d.kgb", i);
        dir.write(file, "");
    }
    open("*.KGB");
    keys({keys::PgDn});  // index 23, the entry in row 24, no scroll
    EXPECT_EQ(attrAt(41, 24), screen.colours.barAttr);
    EXPECT_EQ(row(24), field("f21.kgb", '_'));
    EXPECT_EQ(row(4), field("f01.kgb", ' '));
    keys({keys::PgDn});  // stops at index 32, the last entry, scrolled into row 24
    EXPECT_EQ(row(24), field("<DIR> ..", '_'));
    EXPECT_EQ(row(4), field("f10.kgb", ' '));
    EXPECT_EQ(row(2), field("", '_'));
    EXPECT_EQ(row(3), field("*.KGB", '_'));
    keys({keys::PgDn});  // nothing further
    EXPECT_EQ(row(24), field("<DIR> ..", '_'));
    for (int i = 0; i < 21; ++i) press(keys::Up);
    keys({keys::Up});  // index 10, one above the first visible entry: it comes to row 4
    EXPECT_EQ(row(4), field("f08.kgb", '_'));
    EXPECT_EQ(attrAt(41, 4), screen.colours.barAttr);
    keys({keys::PgUp});  // to the name row: the window goes back to the top
    EXPECT_EQ(row(4), field("f01.kgb", ' '));
    EXPECT_EQ(attrAt(41, 2), screen.colours.barAttr);
    keys({keys::CtrlP});
}

}  // namespace
