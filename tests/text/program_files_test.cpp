/*
 * Tests how a program text travels between the editor's buffer and a file, at two levels. The
 * first fixtures work on a ProgramDocument with a bare screen, text and pane, and compare the
 * bytes written, the lines read and the report of what a load cut off. TextCommands instead runs
 * the whole program on the headless console, sends keys to its menus and dialogs, and checks the
 * boxes shown, the files left in a temporary directory and the modified flag. Its key sequences go
 * on from the screen that the earlier keys reached, so their order matters.
 */
#include "text/program_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "files/document.h"
#include "platform/file_save.h"
#include "platform/file_system.h"
#include "support/failing_allocation.h"
#include "support/save_faults.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text/text_commands.h"
#include "text_fixture.h"
#include "ui/screen.h"

namespace {

namespace keys = ui::keys;
using testing_support::InTempDir;
using testing_support::Session;
using text_fixture::Lines;

// The TextOnScreen base is constructed before the members, so screen, program and pane exist when
// doc is given them.
class ProgramFile : public ::testing::Test, public text_fixture::TextOnScreen {
  protected:
    InTempDir dir;
    text::ProgramDocument doc{screen, program, pane};
    // What saving the text writes, as the file name.
    bool writeProgramFile(const std::string& name) {
        // Calls files::writeFile directly instead of going through doc, so what is tested is the
        // byte form of the text and the write itself.
        return files::writeFile(screen, name, text::programFileBytes(program));
    }
};

struct WriteCase {
    // Becomes part of the gtest name, so it holds only letters, digits and underscores and differs
    // from case to case.
    const char* what;
    Lines text;
    std::string bytes;
};

class ProgramFileWrite : public ProgramFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProgramFileWrite, LinesUpToTheLastNonEmptyOneWithCrLf) {
    text_fixture::loadLines(program, GetParam().text);
    ASSERT_TRUE(writeProgramFile("p.kgb"));
    EXPECT_EQ(dir.read("p.kgb"), GetParam().bytes);
}

// In trailing_empty_lines_dropped the fourth of seven lines is the last with characters, so four
// lines are written, the empty first and third among them, and the last one gets its CR LF too. A
// line of three spaces counts as content and stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProgramFileWrite,
    ::testing::Values(WriteCase{"untouched", {""}, ""},
                      WriteCase{"only_empty_lines", {"", "", ""}, ""},
                      WriteCase{"two_lines", {"MOVE;", "TURNOFF"}, "MOVE;\r\nTURNOFF\r\n"},
                      WriteCase{"trailing_empty_lines_dropped",
                                {"", "MOVE;", "", "TURNOFF", "", "", ""},
                                "\r\nMOVE;\r\n\r\nTURNOFF\r\n"},
                      WriteCase{"blank_line_is_not_empty", {"A", "   "}, "A\r\n   \r\n"},
                      WriteCase{"cp437_kept", {"{ k\x84\x84nny }"}, "{ k\x84\x84nny }\r\n"}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

struct ReadCase {
    const char* what;
    std::string bytes;
    Lines text;  // the lines in the buffer afterwards, the final empty one included
};

class ProgramFileRead : public ProgramFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProgramFileRead, LinesFollowedByOneEmptyLine) {
    // Text already in the buffer shows whether the load replaces it or only adds to it.
    text_fixture::loadLines(program, {"old text"});
    dir.write("p.kgb", GetParam().bytes);
    ASSERT_TRUE(doc.readProgramFile("p.kgb"));
    EXPECT_EQ(text_fixture::textLines(program), GetParam().text);
}

// The change from x to y after 60 characters shows which part of a long line is kept: its first 80
// are 60 x and 20 y.
const std::string Long100 = std::string(60, 'x') + std::string(40, 'y');

// The byte order mark stands in a literal of its own before a text that starts with B, because a
// hex escape takes in every hex digit after it and B is one. With or without a final line end the
// load adds one empty line, so a mark alone gives one line, and a mark with a line end gives two.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramFileRead,
    ::testing::Values(ReadCase{"zero_bytes", "", {""}},
                      ReadCase{"crlf", "MOVE;\r\nTURNOFF\r\n", {"MOVE;", "TURNOFF", ""}},
                      ReadCase{"no_final_crlf", "MOVE;\r\nTURNOFF", {"MOVE;", "TURNOFF", ""}},
                      ReadCase{"lf_only", "MOVE;\nTURNOFF\n", {"MOVE;", "TURNOFF", ""}},
                      ReadCase{"cr_only", "MOVE;\rTURNOFF\r", {"MOVE;", "TURNOFF", ""}},
                      ReadCase{"empty_lines_inside", "A\r\n\r\nB\r\n\r\n", {"A", "", "B", "", ""}},
                      ReadCase{"ctrl_z_ends_file", "MOVE;\r\n\x1ATURNOFF\r\n", {"MOVE;", ""}},
                      ReadCase{"utf8_byte_order_mark_skipped",
                               "\xEF\xBB\xBF"
                               "BEGINNING-OF-PROGRAM\r\nMOVE;\r\n",
                               {"BEGINNING-OF-PROGRAM", "MOVE;", ""}},
                      ReadCase{"byte_order_mark_not_counted_in_80",
                               "\xEF\xBB\xBF" + std::string(80, 'M') + "\r\n",
                               {std::string(80, 'M'), ""}},
                      ReadCase{"byte_order_mark_alone_is_an_empty_file", "\xEF\xBB\xBF", {""}},
                      ReadCase{"byte_order_mark_and_a_line_end", "\xEF\xBB\xBF\r\n", {"", ""}},
                      ReadCase{"byte_order_mark_only_at_the_start",
                               "A\r\n\xEF\xBB\xBF"
                               "B\r\n",
                               {"A",
                                "\xEF\xBB\xBF"
                                "B",
                                ""}},
                      ReadCase{"line_of_100_keeps_80",
                               Long100 + "\r\nEND",
                               {std::string(60, 'x') + std::string(20, 'y'), "END", ""}}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(ProgramFile, MoreThan999LinesKeepsTheFirst999AndTheEmptyLine) {
    std::string bytes;
    // Of the 1200 lines offered 999 are kept, and the empty line that a load adds becomes number
    // 1000, which fills the text exactly to its limit.
    for (int n = 1; n <= 1200; ++n) {
        bytes += 'L';
        bytes += std::to_string(n);
        bytes += "\r\n";
    }
    dir.write("big.kgb", bytes);
    ASSERT_TRUE(doc.readProgramFile("big.kgb"));
    EXPECT_EQ(program.lineCount(), 1000);
    EXPECT_EQ(program.getLine(999), "L999");
    EXPECT_EQ(program.getLine(1000), "");
}

struct CutCase {
    const char* what;
    int lines;                   // lines of "L<n>"
    std::vector<int> longLines;  // lines made 81 or 300 characters long instead
    // The test compares firstCutLine, cutLines and linesDropped from here; the numbers of the cut
    // lines are compared with longLinesRead instead.
    text::LoadCut expected;
    std::vector<int> longLinesRead;  // the cut lines named
};

// gtest uses this to print the parameter; without it a failure would show the struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.what; }

class LoadCut : public ProgramFile, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LoadCut, TellsWhatTheTextCouldNotKeep) {
    const CutCase& c = GetParam();
    std::string bytes;
    for (int n = 1; n <= c.lines; ++n) {
        bool isLong = std::find(c.longLines.begin(), c.longLines.end(), n) != c.longLines.end();
        // An odd long line gets 81 characters, one more than fits, and an even one 300. The others
        // have exactly 80 and must not count as cut.
        bytes += isLong ? std::string(n % 2 ? 81 : 300, 'x') : std::string(80, 'L');
        bytes += "\r\n";
    }
    dir.write("p.kgb", bytes);
    ASSERT_TRUE(doc.readProgramFile("p.kgb"));
    EXPECT_EQ(doc.lastLoadCut.firstCutLine, c.expected.firstCutLine);
    EXPECT_EQ(doc.lastLoadCut.cutLines, c.expected.cutLines);
    EXPECT_EQ(doc.lastLoadCut.linesDropped, c.expected.linesDropped);
    EXPECT_EQ(doc.lastLoadCut.cutLineNumbers, c.longLinesRead);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadCut,
    ::testing::Values(
        CutCase{"999 lines of 80 fit", 999, {}, {0, 0, {}, false}, {}},
        CutCase{"line 6 of 300", 10, {6}, {6, 1, {}, false}, {6}},
        CutCase{"lines 3 and 999 of 81", 999, {3, 999}, {3, 2, {}, false}, {3, 999}},
        CutCase{"1000 lines", 1000, {}, {0, 0, {}, true}, {}},
        CutCase{"long line beyond 999 is only dropped", 1001, {1001}, {0, 0, {}, true}, {}}));

// A line without an end is read no further than the limit, and nothing after it is read.
TEST_F(ProgramFile, LineThatNeverEndsStopsTheLoadAndCountsAsCut) {
    // The second line is twice MaxSkippedBytes long, so its end and L3 lie beyond the point where
    // reading stops. L1, the first 80 x and the added empty line remain.
    dir.write("p.kgb", "L1\r\n" + std::string(2 * platform::MaxSkippedBytes, 'x') + "\r\nL3\r\n");
    ASSERT_TRUE(doc.readProgramFile("p.kgb"));
    EXPECT_EQ(text_fixture::textLines(program), (Lines{"L1", std::string(80, 'x'), ""}));
    EXPECT_EQ(doc.lastLoadCut.unendedLine, 2);
    EXPECT_TRUE(doc.lastLoadCut.any());
}

TEST_F(ProgramFile, SavedTextLoadsBackAsTheSameLinesPlusOneEmptyLine) {
    // Seven lines come back as five: saving drops the three empty ones at the end and writes four,
    // and the load adds one empty line again.
    const Lines original = {"BEGINNING-OF-PROGRAM", "  MOVE;", "", "END-OF-PROGRAM", "", "", ""};
    text_fixture::loadLines(program, original);
    ASSERT_TRUE(writeProgramFile("r.kgb"));
    ASSERT_TRUE(doc.readProgramFile("r.kgb"));
    EXPECT_EQ(text_fixture::textLines(program),
              (Lines{"BEGINNING-OF-PROGRAM", "  MOVE;", "", "END-OF-PROGRAM", ""}));
}

// The text menu through the real program, in a temporary directory.
class TextCommands : public ::testing::Test {
  protected:
    // Must stay declared before s: the directory is then current before the program starts, and s
    // stops the program before the directory is removed.
    InTempDir dir;
    Session s;

    // Strips the blanks at both ends of a screen row, so that a centred box line can be compared
    // by its text alone; a blank row gives an empty string.
    std::string band(int y) const {
        std::string row = s.rowText(y);
        std::size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) return "";
        return row.substr(first, row.find_last_not_of(' ') - first + 1);
    }
    // Main menu F2, text menu F2, the lines typed, back to the text menu.
    void typeProgram(const Lines& lines) {
        s.run({keys::F2, keys::F2});
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Enter goes between the lines and not after the last, so the text gets exactly as
            // many lines as were given.
            if (i > 0) s.press(keys::Enter);
            s.type(lines[i]);
        }
        // press and type only queue their keys; this call works through them all and then leaves
        // the editor with Ctrl+P.
        s.run({keys::CtrlP});
    }
};

const Lines Program = {"BEGINNING-OF-PROGRAM", "BEGINNING-OF-EXECUTION", "MOVE;", "TURNOFF",
                       "END-OF-EXECUTION",     "END-OF-PROGRAM"};
const std::string ProgramBytes =
    "BEGINNING-OF-PROGRAM\r\nBEGINNING-OF-EXECUTION\r\nMOVE;\r\nTURNOFF\r\n"
    "END-OF-EXECUTION\r\nEND-OF-PROGRAM\r\n";

TEST_F(TextCommands, SaveClearAndLoadAgain) {
    typeProgram(Program);
    s.run({keys::F3});
    EXPECT_EQ(s.rowText(1, 1, 17), "TEKSTIN TALLETUS:");
    EXPECT_EQ(s.rowText(3, 41, 45), "*.KGB");
    s.type("kierros.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(dir.read("kierros.kgb"), ProgramBytes);
    EXPECT_FALSE(s.workspace().program.modified);
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");

    s.run({keys::F4});
    EXPECT_EQ(band(12), "Hävitetäänkö tämä teksti todellakin");
    EXPECT_EQ(band(13), "");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('K')});  // saved: no second question
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), Lines{""});
    EXPECT_EQ(s.rowText(2, 41, 80), std::string(40, ' '));

    s.run({keys::F1});
    EXPECT_EQ(s.rowText(1, 1, 15), "TEKSTIN LATAUS:");
    EXPECT_EQ(s.rowText(2, 41, 51), "kierros.kgb");
    EXPECT_EQ(s.rowText(4, 41, 51), "kierros.kgb");
    // The name used last stands in row 2 and the listed file in row 4, so two steps down lead from
    // the one to the other.
    s.run({keys::Down, keys::Down, keys::Enter});  // from the listing
    Lines loaded = Program;
    // The loaded text is one line longer than the saved one, yet that added empty line must not
    // set the modified flag.
    loaded.push_back("");
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), loaded);
    EXPECT_FALSE(s.workspace().program.modified);
    EXPECT_EQ(s.rowText(2, 41, 60), "BEGINNING-OF-PROGRAM");
}

TEST_F(TextCommands, LoadWithUnsavedChangesAndRejectedSaveLoadsNothing) {
    dir.write("muu.kgb", "TURNLEFT;\r\n");
    typeProgram({"MOVE;"});
    s.run({keys::F1});
    s.type("muu.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu.");
    EXPECT_EQ(band(13), "Haluatko tallentaa ohjelman");
    // K leads to the save dialog, and leaving that with Ctrl+P must give up the waiting load as
    // well. The save dialog already shows muu.kgb, the name typed for the load, so the file's
    // bytes are checked afterwards to see that nothing was written to it.
    s.run({keys::plain('K')});
    EXPECT_EQ(s.rowText(1, 1, 17), "TEKSTIN TALLETUS:");
    EXPECT_EQ(s.rowText(2, 41, 47), "muu.kgb");
    s.run({keys::CtrlP});
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), Lines{"MOVE;"});
    EXPECT_TRUE(s.workspace().program.modified);
    EXPECT_EQ(dir.read("muu.kgb"), "TURNLEFT;\r\n");
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
}

// The box after a cut load, and the question before the rest of that file would be lost.
TEST_F(TextCommands, CutLoadIsToldAndSavingOverItAsksFirst) {
    std::string original = "BEGINNING-OF-PROGRAM\r\n" + std::string(90, 'M') + "\r\n";
    dir.write("pitka.kgb", original);
    s.run({keys::F2, keys::F1});
    s.type("pitka.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedosto oli liian suuri:");
    EXPECT_EQ(band(13), "vain 999 ensimmäistä riviä ja 80 merkkiä riviltä luettiin.");
    s.run({keys::Space});
    EXPECT_EQ(band(12).find("Tiedosto"), std::string::npos);
    // The text now differs from its file, but through the load and not through an edit, so it does
    // not count as modified.
    EXPECT_FALSE(s.workspace().program.modified);
    EXPECT_EQ(s.workspace().program.getLine(2), std::string(80, 'M'));

    // The same file under another spelling asks; E leaves it whole and the text unsaved.
    s.workspace().program.modified = true;
    // The dialog opens with the name used last, so Ctrl+X empties the field before another name is
    // typed.
    s.run({keys::F3, keys::CtrlX});
    s.type("PITKA.KGB");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedosto lyheni latauksessa.");
    EXPECT_EQ(band(13), "Tallennetaanko silti");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('E')});
    EXPECT_EQ(dir.read("pitka.kgb"), original);
    EXPECT_TRUE(s.workspace().program.modified);

    // Another file takes the text without a question; the cut file still asks.
    s.run({keys::F3, keys::CtrlX});
    s.type("muu.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(12).find("Tiedosto"), std::string::npos);
    EXPECT_FALSE(s.workspace().program.modified);
    s.run({keys::F3, keys::CtrlX});
    s.type("pitka.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedosto lyheni latauksessa.");
    s.run({keys::plain('K')});
    // K accepts the loss: the ten characters cut by the load are now gone from the file too.
    EXPECT_EQ(dir.read("pitka.kgb"), "BEGINNING-OF-PROGRAM\r\n" + std::string(80, 'M') + "\r\n");

    // Now the file is the text: no more questions.
    s.run({keys::F3, keys::Enter});
    // With nothing typed, Enter takes the name that the dialog kept, here pitka.kgb from the save
    // just made.
    EXPECT_EQ(band(12).find("Tiedosto"), std::string::npos);
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
}

// F3 onto another exercise's program asks; E goes back to the dialog with the file as it was,
// K replaces it. A program loaded from a file is saved to it without a question.
TEST_F(TextCommands, SavingOverAnotherProgramAsksAndNoGoesBackToTheDialog) {
    dir.write("02OIKEA.KGB", "TURNLEFT;\r\n");
    dir.write("01SEINA.KGB", "MOVE;\r\n");
    s.run({keys::F2, keys::F1});
    s.type("01SEINA.KGB");
    s.run({keys::Enter});
    s.run({keys::F2, keys::End});
    s.type(" TURNOFF");
    s.run({keys::CtrlP, keys::F3, keys::CtrlX});
    s.type("02OIKEA.KGB");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedosto 02OIKEA.KGB on jo olemassa.");
    EXPECT_EQ(band(13), "Korvataanko se");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('E')});
    // E returns to the name dialog here, so the next keys begin with Ctrl+X and need no F3. After
    // the question about a file changed on disk, E ends in the text menu instead.
    EXPECT_EQ(s.rowText(1, 1, 17), "TEKSTIN TALLETUS:");
    EXPECT_EQ(dir.read("02OIKEA.KGB"), "TURNLEFT;\r\n");
    s.run({keys::CtrlX});
    s.type("01SEINA.KGB");  // its own file: no question
    s.run({keys::Enter});
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    EXPECT_EQ(dir.read("01SEINA.KGB"), "MOVE; TURNOFF\r\n");
    EXPECT_EQ(dir.read("02OIKEA.KGB"), "TURNLEFT;\r\n");

    s.run({keys::F3, keys::CtrlX});
    s.type("02oikea.kgb");  // the same file in other letters
    s.run({keys::Enter});
    // The box repeats the name in the letters typed, but K must replace the content of
    // 02OIKEA.KGB, the file that was there.
    EXPECT_EQ(band(12), "Tiedosto 02oikea.kgb on jo olemassa.");
    s.run({keys::plain('K')});
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
    EXPECT_EQ(dir.read("02OIKEA.KGB"), "MOVE; TURNOFF\r\n");
}

TEST_F(TextCommands, WholeLoadShowsNoBox) {
    dir.write("ok.kgb", std::string(80, 'M') + "\r\n");
    s.run({keys::F2, keys::F1});
    s.type("ok.kgb");
    // A box rings the bell, so the count taken before Enter shows afterwards that none came up, in
    // addition to the look at row 12.
    int bells = s.headless().bells;
    s.run({keys::Enter});
    EXPECT_EQ(band(12).find("Tiedosto"), std::string::npos);
    EXPECT_EQ(s.rowText(2, 41, 50), std::string(10, 'M'));
    EXPECT_EQ(s.headless().bells, bells);
}

TEST_F(TextCommands, ClearOfUnsavedTextAsksToSaveFirst) {
    typeProgram({"MOVE;"});
    // E at the first question ends the command with the text kept. K below leads on to the
    // question about saving, and E there clears the text without a save, which also resets the
    // modified flag.
    s.run({keys::F4, keys::plain('E')});
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), Lines{"MOVE;"});
    s.run({keys::F4, keys::plain('K')});
    EXPECT_EQ(band(13), "Haluatko tallentaa ohjelman");
    s.run({keys::plain('E')});
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), Lines{""});
    EXPECT_FALSE(s.workspace().program.modified);
}

class MissingName : public TextCommands, public ::testing::WithParamInterface<ui::KeyEvent> {};

TEST_P(MissingName, BoxOnceThenTheClearQuestionAndOneEmptyLineEitherWay) {
    // A directory with a fitting name exists but cannot be read as a file; it has to take the same
    // path as a name that is missing.
    dir.makeDirectory("kansio.kgb");
    for (const char* name : {"puuttuu.kgb", "kansio.kgb"}) {
        s.run({keys::F2, keys::F1, keys::CtrlX});
        s.type(name);
        int bells = s.headless().bells;
        s.run({keys::Enter});
        EXPECT_EQ(band(13), "L E V Y V I R H E !") << name;
        s.run({keys::Esc});
        EXPECT_EQ(band(12), "Hävitetäänkö tämä teksti todellakin") << name;
        // The text is a single empty line before the load, so clearing it with K and keeping it
        // with E must end alike.
        s.run({GetParam()});
        EXPECT_EQ(s.headless().bells, bells + 2) << name;  // the box and the question
        EXPECT_EQ(text_fixture::textLines(s.workspace().program), Lines{""}) << name;
        EXPECT_FALSE(s.workspace().program.modified);
        EXPECT_EQ(s.workspace().textPane.view.topLine, 1);
        EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
        // Goes back to the main menu, because the next round starts with F2 from there.
        s.run({keys::CtrlP});
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingName,
                         ::testing::Values(keys::plain('K'), keys::plain('E')));

TEST_F(TextCommands, FailedSaveKeepsOldFileAndTheChangedFlag) {
    dir.write("vanha.kgb", "OLD\r\n");
    // Forty lines of 80 characters with their line ends make 3280 bytes, far above the limit of
    // 1024 set below. Session has the signals of such writes ignored, so the save fails with an
    // error and the test process lives on.
    typeProgram(Lines(40, std::string(80, 'M')));
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. It
    // holds for every file the process writes, which is why it is put back as soon as the save has
    // been tried.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    s.run({keys::F3});
    s.type("vanha.kgb");
    s.run({keys::Enter, keys::plain('K')});  // another file: replaced when the user says so
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(band(13), "L E V Y V I R H E !");
    s.run({keys::Enter});
    EXPECT_TRUE(s.workspace().program.modified);
    EXPECT_EQ(dir.read("vanha.kgb"), "OLD\r\n");
    // The failed save must not leave a partly written file beside the old one either.
    EXPECT_EQ(dir.names(), Lines{"vanha.kgb"});
    // A missing directory fails the same way.
    s.run({keys::F3, keys::CtrlX});
    s.type("ei/ole.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(13), "L E V Y V I R H E !");
    s.run({keys::Enter});
    EXPECT_TRUE(s.workspace().program.modified);
}

// Another writer (a second Karel, an editor) saved the file after it was loaded: saving over
// it asks, and E leaves the other writer's file as it is.
TEST_F(TextCommands, SavingOverAFileChangedOnDiskAsksAndNoKeepsTheOtherWritersFile) {
    dir.write("yhteinen.kgb", "MOVE;\r\n");
    s.run({keys::F2, keys::F1});
    s.type("yhteinen.kgb");
    s.run({keys::Enter});
    s.run({keys::F2, keys::End});
    s.type(" TURNLEFT;");
    s.run({keys::CtrlP});
    ASSERT_TRUE(s.workspace().program.modified);
    // The new content has 9 bytes where the loaded file had 7, so the two differ in size even if
    // both writes carry the same time.
    dir.write("yhteinen.kgb", "TURNOFF\r\n");  // the other writer's save

    // Enter alone keeps the name of the loaded file, so this save aims at the very file that the
    // other writer changed.
    s.run({keys::F3, keys::Enter});
    EXPECT_EQ(band(12), "Toinen ohjelma on muuttanut tiedostoa levyllä.");
    EXPECT_EQ(band(13), "Tallennetaanko silti");
    EXPECT_EQ(band(14), "(K/E)?");
    s.run({keys::plain('E')});
    EXPECT_EQ(dir.read("yhteinen.kgb"), "TURNOFF\r\n");
    EXPECT_TRUE(s.workspace().program.modified);
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");

    // Under another name nothing asks.
    s.run({keys::F3, keys::CtrlX});
    s.type("oma.kgb");
    s.run({keys::Enter});
    EXPECT_EQ(band(12).find("Toinen"), std::string::npos);
    EXPECT_EQ(dir.read("oma.kgb"), "MOVE; TURNLEFT;\r\n");

    // The saved file is now the work's own: saving it again asks nothing, until it changes.
    s.run({keys::F3, keys::Enter});
    EXPECT_EQ(band(12).find("Toinen"), std::string::npos);
    dir.write("oma.kgb", "TURNOFF\r\n");
    s.run({keys::F3, keys::Enter});
    EXPECT_EQ(band(12), "Toinen ohjelma on muuttanut tiedostoa levyllä.");
    s.run({keys::plain('K')});
    EXPECT_EQ(dir.read("oma.kgb"), "MOVE; TURNLEFT;\r\n");
    EXPECT_FALSE(s.workspace().program.modified);
}

// The save in place (a second name) fails and its old content could not be put back: the
// disk error, then the name of the backup that holds the old file.
TEST_F(TextCommands, FailedSaveInPlaceNamesTheBackupThatHoldsTheOldFile) {
    dir.write("vanha.kgb", "OLD\r\n");
    // A hard link gives the file a second name. Putting a new file in its place would part the two
    // names, so the save has to write into the existing one.
    ASSERT_EQ(::link("vanha.kgb", "toinen.kgb"), 0);
    typeProgram({"MOVE;"});
    // Both steps have to fail: if only InPlaceWritten did, the old content could be put back and
    // no backup would need naming. The lambda captures nothing, since SaveFaultHook is a plain
    // function pointer.
    testing_support::setSaveFaults([](platform::SaveStep step) {
        return step == platform::SaveStep::InPlaceWritten || step == platform::SaveStep::Restoring
                   ? EIO
                   : 0;
    });
    s.run({keys::F3});
    s.type("vanha.kgb");
    s.run({keys::Enter, keys::plain('K')});
    // The hook is global and would go on failing later saves in this process, so it is removed
    // before the checks, one of which can leave the test early.
    testing_support::setSaveFaults(nullptr);
    EXPECT_EQ(band(13), "L E V Y V I R H E !");
    s.run({keys::Enter});
    EXPECT_EQ(band(12), "Tiedoston vanha sisältö jäi varmuuskopioon:");
    std::vector<std::string> backups;
    for (const std::string& name : dir.names())
        if (name.ends_with(".backup")) backups.push_back(name);
    // Stops the test here unless there is exactly one backup, since the lines below read
    // backups[0].
    ASSERT_EQ(backups.size(), 1u);
    // Only the end of the path is compared, as the directory in front of it is a temporary one.
    EXPECT_TRUE(band(13).ends_with("/" + backups[0])) << band(13);
    EXPECT_EQ(dir.read(backups[0]), "OLD\r\n");
    s.run({keys::Enter});
    EXPECT_TRUE(s.workspace().program.modified);
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
}

// The lines of a long file take more memory than there is: the box says so, and the text,
// its file and its flag stay as they were.
TEST_F(TextCommands, LoadThatRunsOutOfMemoryLeavesTheTextAsItWas) {
    dir.write("pieni.kgb", "MOVE;\r\n");
    std::string big;
    // 999 lines are the most that load uncut. At 11 bytes each they make 10,989 bytes, so even a
    // block for the whole file stays below the 16,384 allowed further down.
    for (int n = 0; n < 999; ++n) big += "TURNLEFT;\r\n";
    dir.write("suuri.kgb", big);
    s.run({keys::F2, keys::F1});
    s.type("pieni.kgb");
    s.run({keys::Enter, keys::F1, keys::CtrlX});
    s.type("suuri.kgb");
    {
        // Of this load only its table of 999 lines asks for this much at once.
        testing_support::FailingAllocations scarce(16 * 1024);
        // inARow is left at 0, so requests up to the limit still succeed after the large one
        // fails, and the program can show its box. The scope ends before the checks, which
        // allocate memory themselves.
        s.run({keys::Enter});
    }
    EXPECT_EQ(band(13), "Muisti ei riitä tiedoston lataamiseen.");
    s.run({keys::Enter});
    EXPECT_EQ(text_fixture::textLines(s.workspace().program), (Lines{"MOVE;", ""}));
    EXPECT_FALSE(s.workspace().program.modified);
    // The source name has to stay with the text that was kept and not move to the file that failed
    // to load.
    EXPECT_EQ(s.workspace().programFile.sourceName, "pieni.kgb");
    EXPECT_EQ(s.rowText(1, 1, 7), "TEKSTI:");
}

}  // namespace
