/*
 * Tests the line buffer behind the program editor: splitting, joining, deleting, cutting, pasting,
 * loading and clearing, along with the limits of 80 characters and 1000 lines. A table of cases
 * drives one parameterised test, which fills the cut buffer, loads the starting text, applies one
 * operation and compares text, cursor and cut buffer with what the case expects. The separate
 * tests after it cover what one operation on a small text can't show, such as limits, repeated
 * pastes and state that outlives a clear. Lines and columns count from 1, and a span's end column
 * lies just past its last character.
 */
#include "text/program_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The lines become the whole text; the cut buffer stays as it is.
void load(text::ProgramText& t, const Lines& lines) {
    t.clear();
    t.setLine(1, lines.empty() ? "" : lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Column 81 lies past the longest possible line, so nothing moves down and the split only
        // adds a line after line i. Any indentation the new line may receive is overwritten by the
        // next call.
        t.splitLine(static_cast<int>(i), 81);
        t.setLine(static_cast<int>(i) + 1, lines[i]);
    }
    // Clearing keeps the old mark and flag, and the splits above set the flag. Both are reset last
    // so that a test sees only the effects of its own operation.
    t.mark = {};
    t.modified = false;
}

Lines textLines(const text::ProgramText& t) {
    Lines out;
    for (int n = 1; n <= t.lineCount(); ++n) out.push_back(t.getLine(n));
    return out;
}

Lines cutLines(const text::ProgramText& t) {
    Lines out;
    for (int i = 1; i <= t.cutLineCount(); ++i) out.push_back(t.getCutLine(i));
    return out;
}

text::SourceSpan span(int l1, int c1, int l2, int c2) {
    // The casts are needed because narrowing an int inside braces does not compile. Test positions
    // are far below the 16-bit limit.
    return {static_cast<std::int16_t>(l1), static_cast<std::int16_t>(c1),
            static_cast<std::int16_t>(l2), static_cast<std::int16_t>(c2)};
}

std::string chars(int count, char c = 'x') {
    return std::string(static_cast<std::size_t>(count), c);
}

enum class Op { Split, Join, Delete, Cut, Paste };

// One editing case: a starting text (and cut buffer), one operation at a position, and the
// text, cursor and cut buffer it must leave.
struct EditCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only characters valid in an identifier.
    const char* name;
    Lines before;
    Lines buffered;  // the cut buffer before the operation
    Op op;
    text::SourceSpan at;  // the mark for Cut; otherwise the operation's line and column
    Lines after;
    text::Position cursor;  // for Split, Join and Paste
    Lines cut;              // the cut buffer afterwards
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Leaves exactly these lines in the cut buffer, by cutting them from a scratch text.
void fillCutBuffer(text::ProgramText& t, const Lines& lines) {
    t.clearCutBuffer();
    // No lines must mean a cut buffer of zero lines. Cutting an empty text would instead store one
    // empty line, which is a different state.
    if (lines.empty()) return;
    load(t, lines);
    int last = static_cast<int>(lines.size());
    // The end column is exclusive, hence the + 1: for {"CDEF", "GHI", "J"} the mark runs from
    // (1,1) to (3,2) and takes in the whole text.
    t.mark = span(1, 1, last, static_cast<int>(lines.back().size()) + 1);
    t.cutMark();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(cutLines(t), lines);
}

// Runs the case's operation and returns the cursor it reports. Delete and Cut report none, so they
// yield {0, 0}, which the test does not compare.
text::Position apply(text::ProgramText& t, const EditCase& c) {
    int line = c.at.startLine, column = c.at.startColumn;
    switch (c.op) {
        case Op::Split:
            return t.splitLine(line, column);
        case Op::Join:
            return t.joinWithPrevious(line);
        case Op::Delete:
            t.deleteLine(line);
            break;
        case Op::Cut:
            t.mark = c.at;
            t.cutMark();
            EXPECT_EQ(t.mark, text::SourceSpan{}) << "the mark is emptied by a cut";
            break;
        case Op::Paste:
            return t.pasteCut(line, column);
    }
    return {0, 0};
}

class Edit : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edit, LeavesTextCursorAndCutBuffer) {
    text::ProgramText t;
    const EditCase& c = GetParam();
    // Must come before load, because it uses the same object as its scratch text and overwrites
    // the lines. Load then leaves the cut buffer alone.
    fillCutBuffer(t, c.buffered);
    load(t, c.before);
    text::Position cursor = apply(t, c);
    EXPECT_EQ(textLines(t), c.after);
    if (c.op == Op::Split || c.op == Op::Join || c.op == Op::Paste) {
        EXPECT_EQ(cursor, c.cursor) << cursor.line << "," << cursor.column;
    }
    EXPECT_EQ(cutLines(t), c.cut);
    // Load cleared the flag, so the operation itself must have set it. This holds even for cases
    // whose text stays the same, such as joining onto a full line or pasting an empty cut buffer.
    EXPECT_TRUE(t.modified);
    // Lines past the end must read as empty, so text left behind by a removed line would show up
    // here. ASSERT stops at the first such slot instead of reporting hundreds.
    for (int n = t.lineCount() + 1; n <= text::MaxLines; ++n)
        ASSERT_EQ(t.getLine(n), "") << "slot " << n << " not released";
}

// An empty span at one position, for operations that read only its start.
text::SourceSpan at(int line, int column) { return span(line, column, line, column); }

// Some results worth tracing. Joining 79 characters onto "ABC" moves 77 of them, since 3 + 77 =
// 80, and "yz" stays behind. A cut does not join what is left: (1,3)-(3,2) leaves "AB" and "KL" as
// two lines. A first line cut from column 1 disappears, while an emptied last line stays. Pasting
// "X", "Y" at (1,9) of "    MOVE;" puts Y before the indentation carried down, giving "Y    ;",
// with the cursor at (2,5).
INSTANTIATE_TEST_SUITE_P(
    Buffer, Edit,
    ::testing::Values(
        EditCase{"SplitKeepsIndentation",
                 {"    MOVE;"},
                 {},
                 Op::Split,
                 at(1, 9),
                 {"    MOVE", "    ;"},
                 {2, 5},
                 {}},
        EditCase{"SplitInsideWord",
                 {"  IF x THEN"},
                 {},
                 Op::Split,
                 at(1, 4),
                 {"  I", "  F x THEN"},
                 {2, 3},
                 {}},
        EditCase{"SplitBlankLineGivesEmptyLine",
                 {"  "},
                 {},
                 Op::Split,
                 at(1, 3),
                 {"  ", ""},
                 {2, 1},
                 {}},
        EditCase{"SplitInsideIndentationAddsNone",
                 {"    MOVE;"},
                 {},
                 Op::Split,
                 at(1, 3),
                 {"  ", "  MOVE;"},
                 {2, 1},
                 {}},
        EditCase{
            "SplitBeyondEnd", {"AB", "CD"}, {}, Op::Split, at(1, 40), {"AB", "", "CD"}, {2, 1}, {}},
        EditCase{"Join79CharacterLineMovesWhatFits",
                 {"ABC", chars(77) + "yz"},
                 {},
                 Op::Join,
                 at(2, 1),
                 {"ABC" + chars(77), "yz"},
                 {1, 4},
                 {}},
        EditCase{"JoinEmptyLineRemovesIt",
                 {"ABC", "", "DEF"},
                 {},
                 Op::Join,
                 at(2, 1),
                 {"ABC", "DEF"},
                 {1, 4},
                 {}},
        EditCase{"JoinOntoFullLineMovesNothing",
                 {chars(80), "AB"},
                 {},
                 Op::Join,
                 at(2, 1),
                 {chars(80), "AB"},
                 {1, 81},
                 {}},
        EditCase{"DeleteMiddleLine", {"A", "B", "C"}, {}, Op::Delete, at(2, 1), {"A", "C"}, {}, {}},
        EditCase{"DeleteOnlyLineEmptiesIt", {"MOVE;"}, {}, Op::Delete, at(1, 1), {""}, {}, {}},
        EditCase{"CutAcrossThreeLines",
                 {"ABCDEF", "GHI", "JKL"},
                 {"old"},
                 Op::Cut,
                 span(1, 3, 3, 2),
                 {"AB", "KL"},
                 {},
                 {"CDEF", "GHI", "J"}},
        EditCase{"EmptyMarkCutsOneEmptyLine",
                 {"ABC", "DEF"},
                 {"old"},
                 Op::Cut,
                 span(2, 2, 2, 2),
                 {"ABC", "DEF"},
                 {},
                 {""}},
        EditCase{"CutFromColumnOneRemovesFirstLine",
                 {"ABC", "DEF"},
                 {},
                 Op::Cut,
                 span(1, 1, 2, 1),
                 {"DEF"},
                 {},
                 {"ABC", ""}},
        EditCase{"CutEverythingLeavesOneEmptyLine",
                 {"ABC", "DEF"},
                 {},
                 Op::Cut,
                 span(1, 1, 2, 4),
                 {""},
                 {},
                 {"ABC", "DEF"}},
        EditCase{"CutKeepsEmptiedLastLine",
                 {"AB", "CD"},
                 {},
                 Op::Cut,
                 span(1, 2, 2, 3),
                 {"A", ""},
                 {},
                 {"B", "CD"}},
        EditCase{"CutRemovesInnerLinesWhole",
                 {"A", "B", "C", "D"},
                 {},
                 Op::Cut,
                 span(1, 2, 4, 1),
                 {"A", "D"},
                 {},
                 {"", "B", "C", ""}},
        EditCase{
            "CutWithinOneLine", {"ABCDEF"}, {}, Op::Cut, span(1, 2, 1, 4), {"ADEF"}, {}, {"BC"}},
        EditCase{"PasteThreeLinesRestoresCut",
                 {"AB", "KL"},
                 {"CDEF", "GHI", "J"},
                 Op::Paste,
                 at(1, 3),
                 {"ABCDEF", "GHI", "J", "KL"},
                 {3, 1},
                 {"CDEF", "GHI", "J"}},
        EditCase{"PasteWholeLineAtTop",
                 {"DEF"},
                 {"ABC", ""},
                 Op::Paste,
                 at(1, 1),
                 {"ABC", "DEF"},
                 {2, 1},
                 {"ABC", ""}},
        EditCase{"PasteTwoLinesIntoIndentedLine",
                 {"    MOVE;"},
                 {"X", "Y"},
                 Op::Paste,
                 at(1, 9),
                 {"    MOVEX", "Y    ;"},
                 {2, 5},
                 {"X", "Y"}},
        EditCase{"PasteOneLineLeavesCursor",
                 {"ABC"},
                 {"ab"},
                 Op::Paste,
                 at(1, 2),
                 {"AabBC"},
                 {1, 2},
                 {"ab"}},
        EditCase{"PasteBeyondEndAppendsWithoutGap",
                 {"AB"},
                 {"xy"},
                 Op::Paste,
                 at(1, 30),
                 {"ABxy"},
                 {1, 30},
                 {"xy"}},
        EditCase{"PasteCutsLineAt80",
                 {chars(79)},
                 {"xyz"},
                 Op::Paste,
                 at(1, 1),
                 {"xyz" + chars(77)},
                 {1, 1},
                 {"xyz"}},
        EditCase{"PasteWithNothingCutChangesNothing",
                 {"ABC"},
                 {},
                 Op::Paste,
                 at(1, 2),
                 {"ABC"},
                 {1, 2},
                 {}}),
    [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST(TextBuffer, PasteTwiceInsertsTwice) {
    text::ProgramText t;
    fillCutBuffer(t, {"ab"});
    load(t, {"ABC"});
    t.pasteCut(1, 2);
    // The first paste gives "AabBC". The second goes in at the same column, before the earlier
    // "ab", and needs the cut buffer to be still filled.
    t.pasteCut(1, 2);
    EXPECT_EQ(textLines(t), Lines{"AababBC"});
}

TEST(TextBuffer, CutAfterLinesWereDeletedClampsTheMarkFirst) {
    text::ProgramText t;
    load(t, {"ABC", "DEF"});
    t.mark = span(1, 2, 3, 1);
    t.deleteLine(2);
    // Called without normaliseMark, so cutMark itself has to bring the mark within the one
    // remaining line.
    t.cutMark();
    // (1,2)-(1,1) after clamping, exchanged to (1,1)-(1,2)
    EXPECT_EQ(textLines(t), Lines{"BC"});
    EXPECT_EQ(cutLines(t), Lines{"A"});
}

TEST(TextBuffer, NewTextIsOneEmptyUnmodifiedLine) {
    text::ProgramText t;
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_EQ(t.getLine(1), "");
    // Reading past the last line gives an empty string, which the slot check in the table test
    // relies on.
    EXPECT_EQ(t.getLine(1000), "");
    EXPECT_FALSE(t.modified);
    EXPECT_EQ(t.mark, text::SourceSpan{});
    EXPECT_EQ(t.cutLineCount(), 0);
}

TEST(TextBuffer, SetLineCutsAt80) {
    text::ProgramText t;
    t.setLine(1, chars(100));
    EXPECT_EQ(t.getLine(1), chars(80));
}

// Makes a text of the given number of empty lines. Assigning a new object also drops the cut
// buffer, mark and flag, so one object can serve several cases.
void fill(text::ProgramText& t, int lines) {
    t = text::ProgramText();
    for (int n = 1; n < lines; ++n) t.splitLine(n, 1);
    ASSERT_EQ(t.lineCount(), lines);
}

TEST(TextBuffer, SplitAtThousandLinesDoesNothing) {
    text::ProgramText t;
    fill(t, 1000);
    t.setLine(1000, "AB");
    text::Position cursor = t.splitLine(1000, 2);
    EXPECT_EQ(t.lineCount(), 1000);
    EXPECT_EQ(t.getLine(1000), "AB");
    EXPECT_EQ(cursor, (text::Position{1000, 2}));
}

// The limit applies to the sum of both counts, not to the resulting length. 999 lines plus 2 cut
// lines is 1001 and is refused, though the paste would give only 1000 lines; 998 plus 2 is
// accepted and gives 999.
TEST(TextBuffer, PasteRefusedWhenLinesPlusCutLinesExceedLimit) {
    text::ProgramText t;
    struct Case {
        int lines;
        int cutLines;
        bool accepted;
    };
    for (Case c :
         {Case{999, 2, false}, Case{998, 2, true}, Case{1000, 1, false}, Case{999, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, " << c.cutLines << " cut");
        // The cut below takes cutLines lines but shortens the text by one less, because its last
        // line remains. For 999 and 2 it starts from 1000 lines.
        fill(t, c.lines + c.cutLines - 1);
        t.setLine(1, "A");
        t.mark = span(1, 1, c.cutLines, 1);
        t.cutMark();
        ASSERT_EQ(t.lineCount(), c.lines);
        ASSERT_EQ(t.cutLineCount(), c.cutLines);
        t.setLine(1, "B");
        // The cut has set the flag, so it is reset to show whether the paste sets it.
        t.modified = false;
        text::Position cursor = t.pasteCut(1, 1);
        EXPECT_EQ(t.lineCount(), c.accepted ? c.lines + c.cutLines - 1 : c.lines);
        EXPECT_EQ(t.modified, c.accepted);
        EXPECT_EQ(cursor, (text::Position{c.accepted ? c.cutLines : 1, 1}));
    }
}

TEST(TextBuffer, CutBufferSurvivesClearingText) {
    text::ProgramText t;
    load(t, {"KEEP", "ME"});
    t.mark = span(1, 1, 1, 5);
    t.cutMark();
    // Reset after the cut so that the check below shows clear does not set the flag.
    t.modified = false;
    t.clear();
    EXPECT_EQ(textLines(t), Lines{""});
    EXPECT_FALSE(t.modified);
    t.pasteCut(1, 1);
    EXPECT_EQ(textLines(t), Lines{"KEEP"});
}

TEST(TextBuffer, ClearTextLeavesFlagAndMark) {
    text::ProgramText t;
    load(t, {"A", "B"});
    t.modified = true;
    t.mark = span(1, 1, 2, 1);
    t.clear();
    EXPECT_EQ(textLines(t), Lines{""});
    EXPECT_TRUE(t.modified);
    EXPECT_EQ(t.mark, span(1, 1, 2, 1));
    EXPECT_EQ(t.getLine(2), "");
}

// A new text's single empty line stays last, and loaded lines go in ahead of it, cut to 80
// characters.
TEST(TextBuffer, LoadedLinesGoBeforeTheEmptyLastLine) {
    text::ProgramText t;
    t.appendLoadedLine("BEGINNING-OF-PROGRAM");
    t.appendLoadedLine(chars(100, 'y'));
    EXPECT_EQ(textLines(t), (Lines{"BEGINNING-OF-PROGRAM", chars(80, 'y'), ""}));
}

TEST(TextBuffer, LoadingKeepsFirst999LinesThenTheEmptyLine) {
    text::ProgramText t;
    for (int i = 1; i <= 1200; ++i) t.appendLoadedLine(std::to_string(i));
    EXPECT_EQ(t.lineCount(), 1000);
    EXPECT_EQ(t.getLine(1), "1");
    EXPECT_EQ(t.getLine(999), "999");
    EXPECT_EQ(t.getLine(1000), "");
}

struct MarkCase {
    text::SourceSpan before;
    text::SourceSpan after;
};

TEST(TextBuffer, NormaliseMarkClampsAndOrders) {
    text::ProgramText t;
    const MarkCase cases[] = {
        {span(1, 2, 3, 4), span(1, 2, 3, 4)},   // already in order, columns within reach
        {span(3, 1, 1, 2), span(1, 2, 3, 1)},   // exchanged as pairs
        {span(1, 3, 1, 1), span(1, 1, 1, 3)},   // same line
        {span(1, 9, 2, 9), span(1, 4, 2, 3)},   // clamped to length + 1
        {span(9, 9, 9, 9), span(3, 5, 3, 5)},   // beyond the text: last line's end
        {span(3, 2, 1, 50), span(1, 4, 3, 2)},  // clamped first, then exchanged
    };
    // The lengths are 3, 2 and 4, so the furthest columns a mark may reach are 4, 3 and 5.
    load(t, {"ABC", "DE", "FGHI"});
    for (const MarkCase& c : cases) {
        t.mark = c.before;
        t.normaliseMark();
        EXPECT_EQ(t.mark, c.after) << c.before.startLine << "," << c.before.startColumn << "-"
                                   << c.before.endLine << "," << c.before.endColumn;
    }
}

}  // namespace
