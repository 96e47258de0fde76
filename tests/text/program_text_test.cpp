#include "text/program_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The lines become the whole text; the cut buffer stays as it is.
void load(const Lines& lines) {
    text::clearText();
    text::setLine(1, lines.empty() ? "" : lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        text::splitLine(static_cast<int>(i), 81);
        text::setLine(static_cast<int>(i) + 1, lines[i]);
    }
    text::mark = {};
    text::textModified = false;
}

Lines textLines() {
    Lines out;
    for (int n = 1; n <= text::lineCount(); ++n) out.push_back(text::getLine(n));
    return out;
}

Lines cutLines() {
    Lines out;
    for (int i = 1; i <= text::cutLineCount(); ++i) out.push_back(text::getCutLine(i));
    return out;
}

text::SourceSpan span(int l1, int c1, int l2, int c2) {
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
    const char* name;
    Lines before;
    Lines buffered;  // the cut buffer before the operation
    Op op;
    text::SourceSpan at;  // the mark for Cut; otherwise the operation's line and column
    Lines after;
    text::Position cursor;  // for Split, Join and Paste
    Lines cut;              // the cut buffer afterwards
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Leaves exactly these lines in the cut buffer, by cutting them from a scratch text.
void fillCutBuffer(const Lines& lines) {
    text::clearCutBuffer();
    if (lines.empty()) return;
    load(lines);
    int last = static_cast<int>(lines.size());
    text::mark = span(1, 1, last, static_cast<int>(lines.back().size()) + 1);
    text::cutMark();
    ASSERT_EQ(cutLines(), lines);
}

text::Position apply(const EditCase& c) {
    int line = c.at.startLine, column = c.at.startColumn;
    switch (c.op) {
        case Op::Split:
            return text::splitLine(line, column);
        case Op::Join:
            return text::joinWithPrevious(line);
        case Op::Delete:
            text::deleteLine(line);
            break;
        case Op::Cut:
            text::mark = c.at;
            text::cutMark();
            EXPECT_EQ(text::mark, text::SourceSpan{}) << "the mark is emptied by a cut";
            break;
        case Op::Paste:
            return text::pasteCut(line, column);
    }
    return {0, 0};
}

class Edit : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edit, LeavesTextCursorAndCutBuffer) {
    const EditCase& c = GetParam();
    fillCutBuffer(c.buffered);
    load(c.before);
    text::Position cursor = apply(c);
    EXPECT_EQ(textLines(), c.after);
    if (c.op == Op::Split || c.op == Op::Join || c.op == Op::Paste) {
        EXPECT_EQ(cursor, c.cursor) << cursor.line << "," << cursor.column;
    }
    EXPECT_EQ(cutLines(), c.cut);
    EXPECT_TRUE(text::textModified);
    for (int n = text::lineCount() + 1; n <= text::MaxLines; ++n)
        ASSERT_EQ(text::getLine(n), "") << "slot " << n << " not released";
}

text::SourceSpan at(int line, int column) { return span(line, column, line, column); }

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
    fillCutBuffer({"ab"});
    load({"ABC"});
    text::pasteCut(1, 2);
    text::pasteCut(1, 2);
    EXPECT_EQ(textLines(), Lines{"AababBC"});
}

TEST(TextBuffer, CutAfterLinesWereDeletedClampsTheMarkFirst) {
    load({"ABC", "DEF"});
    text::mark = span(1, 2, 3, 1);
    text::deleteLine(2);
    text::cutMark();
    // (1,2)-(1,1) after clamping, exchanged to (1,1)-(1,2)
    EXPECT_EQ(textLines(), Lines{"BC"});
    EXPECT_EQ(cutLines(), Lines{"A"});
}

TEST(TextBuffer, NewTextIsOneEmptyUnmodifiedLine) {
    text::resetProgramText();
    EXPECT_EQ(text::lineCount(), 1);
    EXPECT_EQ(text::getLine(1), "");
    EXPECT_EQ(text::getLine(1000), "");
    EXPECT_FALSE(text::textModified);
    EXPECT_EQ(text::mark, text::SourceSpan{});
    EXPECT_EQ(text::cutLineCount(), 0);
}

TEST(TextBuffer, SetLineCutsAt80) {
    text::resetProgramText();
    text::setLine(1, chars(100));
    EXPECT_EQ(text::getLine(1), chars(80));
}

void fill(int lines) {
    text::resetProgramText();
    for (int n = 1; n < lines; ++n) text::splitLine(n, 1);
    ASSERT_EQ(text::lineCount(), lines);
}

TEST(TextBuffer, SplitAtThousandLinesDoesNothing) {
    fill(1000);
    text::setLine(1000, "AB");
    text::Position cursor = text::splitLine(1000, 2);
    EXPECT_EQ(text::lineCount(), 1000);
    EXPECT_EQ(text::getLine(1000), "AB");
    EXPECT_EQ(cursor, (text::Position{1000, 2}));
}

TEST(TextBuffer, PasteRefusedWhenLinesPlusCutLinesExceedLimit) {
    struct Case {
        int lines;
        int cutLines;
        bool accepted;
    };
    for (Case c :
         {Case{999, 2, false}, Case{998, 2, true}, Case{1000, 1, false}, Case{999, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, " << c.cutLines << " cut");
        fill(c.lines + c.cutLines - 1);
        text::setLine(1, "A");
        text::mark = span(1, 1, c.cutLines, 1);
        text::cutMark();
        ASSERT_EQ(text::lineCount(), c.lines);
        ASSERT_EQ(text::cutLineCount(), c.cutLines);
        text::setLine(1, "B");
        text::textModified = false;
        text::Position cursor = text::pasteCut(1, 1);
        EXPECT_EQ(text::lineCount(), c.accepted ? c.lines + c.cutLines - 1 : c.lines);
        EXPECT_EQ(text::textModified, c.accepted);
        EXPECT_EQ(cursor, (text::Position{c.accepted ? c.cutLines : 1, 1}));
    }
}

TEST(TextBuffer, CutBufferSurvivesClearingText) {
    load({"KEEP", "ME"});
    text::mark = span(1, 1, 1, 5);
    text::cutMark();
    text::textModified = false;
    text::clearText();
    EXPECT_EQ(textLines(), Lines{""});
    EXPECT_FALSE(text::textModified);
    text::pasteCut(1, 1);
    EXPECT_EQ(textLines(), Lines{"KEEP"});
}

TEST(TextBuffer, ClearTextLeavesFlagAndMark) {
    load({"A", "B"});
    text::textModified = true;
    text::mark = span(1, 1, 2, 1);
    text::clearText();
    EXPECT_EQ(textLines(), Lines{""});
    EXPECT_TRUE(text::textModified);
    EXPECT_EQ(text::mark, span(1, 1, 2, 1));
    EXPECT_EQ(text::getLine(2), "");
}

TEST(TextBuffer, LoadedLinesGoBeforeTheEmptyLastLine) {
    text::resetProgramText();
    text::appendLoadedLine("BEGINNING-OF-PROGRAM");
    text::appendLoadedLine(chars(100, 'y'));
    EXPECT_EQ(textLines(), (Lines{"BEGINNING-OF-PROGRAM", chars(80, 'y'), ""}));
}

TEST(TextBuffer, LoadingKeepsFirst999LinesThenTheEmptyLine) {
    text::resetProgramText();
    for (int i = 1; i <= 1200; ++i) text::appendLoadedLine(std::to_string(i));
    EXPECT_EQ(text::lineCount(), 1000);
    EXPECT_EQ(text::getLine(1), "1");
    EXPECT_EQ(text::getLine(999), "999");
    EXPECT_EQ(text::getLine(1000), "");
}

struct MarkCase {
    text::SourceSpan before;
    text::SourceSpan after;
};

TEST(TextBuffer, NormaliseMarkClampsAndOrders) {
    const MarkCase cases[] = {
        {span(1, 2, 3, 4), span(1, 2, 3, 4)},   // already in order, columns within reach
        {span(3, 1, 1, 2), span(1, 2, 3, 1)},   // exchanged as pairs
        {span(1, 3, 1, 1), span(1, 1, 1, 3)},   // same line
        {span(1, 9, 2, 9), span(1, 4, 2, 3)},   // clamped to length + 1
        {span(9, 9, 9, 9), span(3, 5, 3, 5)},   // beyond the text: last line's end
        {span(3, 2, 1, 50), span(1, 4, 3, 2)},  // clamped first, then exchanged
    };
    load({"ABC", "DE", "FGHI"});
    for (const MarkCase& c : cases) {
        text::mark = c.before;
        text::normaliseMark();
        EXPECT_EQ(text::mark, c.after) << c.before.startLine << "," << c.before.startColumn << "-"
                                       << c.before.endLine << "," << c.before.endColumn;
    }
}

}  // namespace
