// The bytes that terminals send for the keys beyond F1-F5 and the cursor keys, and for Alt with
// a letter, reach the program as the PC's keys: sent raw into a real terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tmux_driver.h"

namespace {

using e2e::TmuxSession;

const std::string Karel = KAREL_BINARY;
const char* const MainTitle = "PÄÄVALIKKO:";
const char* const EditorKeys = "F1=alku F2=loppu F3=leikkaa";

struct SentKey {
    const char* name;
    std::string bytes;
};

struct TerminalFamily {
    const char* name;
    std::vector<SentKey> keys;
};

std::ostream& operator<<(std::ostream& out, const TerminalFamily& t) { return out << t.name; }

const TerminalFamily Families[] = {
    {"xterm",
     {{"F6", "\x1b[17~"},
      {"F12", "\x1b[24~"},
      {"Shift+F1", "\x1b[1;2P"},
      {"Ctrl+F10", "\x1b[21;5~"},
      {"Alt+F1", "\x1b[1;3P"},
      {"Shift+Tab", "\x1b[Z"},
      {"Ctrl+Home", "\x1b[1;5H"},
      {"Ctrl+Down", "\x1b[1;5B"}}},
    {"linux",
     {{"F5", "\x1b[[E"}, {"F11", "\x1b[23~"}, {"Shift+F3", "\x1b[25~"}, {"Shift+F10", "\x1b[34~"}}},
    {"rxvt", {{"Ctrl+F1", "\x1b[11^"}, {"Ctrl+Up", "\x1bOa"}, {"Shift+F11", "\x1b[23$"}}},
};

class ExtendedKeys : public ::testing::TestWithParam<TerminalFamily> {
  protected:
    testing_support::TempDir dir;
};

// The compile error of the empty text waits for a key; any key closes it, an extended one
// too, and the editor opens.
TEST_P(ExtendedKeys, EachClosesAnErrorBox) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, MainTitle)) << tmux.capture();
    for (const SentKey& key : GetParam().keys) {
        tmux.sendKeys({"F3"});
        ASSERT_TRUE(tmux.waitFor("Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM")) << key.name;
        tmux.sendBytes(key.bytes);
        ASSERT_TRUE(tmux.waitForRow(25, EditorKeys)) << key.name << "\n" << tmux.capture();
        tmux.sendKeys({"C-p"});
        ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << key.name;
        tmux.sendKeys({"C-p"});
        ASSERT_TRUE(tmux.waitForRow(1, MainTitle)) << key.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ExtendedKeys, ::testing::ValuesIn(Families),
                         [](const auto& p) { return std::string(p.param.name); });

class AltKeys : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

// xterm and the Linux console both send Alt+letter as Esc and the letter in one write.
TEST_F(AltKeys, AltQEndsTheFileDialog) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, MainTitle)) << tmux.capture();
    tmux.sendKeys({"F2"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTI:"));
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForRow(1, "TEKSTIN LATAUS:")) << tmux.capture();
    tmux.sendBytes("\x1bq");
    EXPECT_TRUE(tmux.waitForRow(1, "TEKSTI:")) << tmux.capture();
}

TEST_F(AltKeys, TypeNothingIntoTheText) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, MainTitle)) << tmux.capture();
    tmux.sendKeys({"F2", "F2"});
    ASSERT_TRUE(tmux.waitForRow(25, EditorKeys)) << tmux.capture();
    tmux.type("a");
    tmux.sendBytes("\x1bk");
    tmux.type("b");
    ASSERT_TRUE(tmux.waitFor("ab")) << tmux.capture();
    EXPECT_EQ(tmux.cell(41, 2) + tmux.cell(42, 2) + tmux.cell(43, 2), "ab ");
}

// On a slow link Esc and the answer can arrive bunched: that is Alt+K, which answers no
// question; the question stays until the next key.
TEST_F(AltKeys, AnswerNoQuestion) {
    TmuxSession tmux(Karel, dir.path());
    ASSERT_TRUE(tmux.waitForRow(1, MainTitle)) << tmux.capture();
    tmux.sendKeys({"C-p"});
    ASSERT_TRUE(tmux.waitFor("(K/E)?")) << tmux.capture();
    tmux.sendBytes("\x1bk");
    tmux.sendKeys({"IC"});  // a key the program surely reads after the Alt+K
    ASSERT_TRUE(tmux.waitFor("OVR")) << tmux.capture();
    EXPECT_TRUE(tmux.running());
    EXPECT_TRUE(tmux.waitFor("(K/E)?")) << "the question is still up";
    tmux.sendKeys({"e"});
    EXPECT_TRUE(tmux.waitForGone("(K/E)?"));
    EXPECT_TRUE(tmux.running());
}

}  // namespace
