#pragma once
// The program text: up to 1000 lines of up to 80 CP437 characters, the cut buffer and the
// mark. The editor applies these operations at its cursor; the run command hands the lines to
// the compiler.
// Every limit is met silently: nothing here reports anything.

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace text {

constexpr int MaxLines = 1000;
constexpr int MaxLineLength = 80;

// A stretch of text from a start position up to, not including, an end position. A column
// one past the end of its line stands for the line's end.
struct SourceSpan {
    std::int16_t startLine = 1;
    std::int16_t startColumn = 1;
    std::int16_t endLine = 1;
    std::int16_t endColumn = 1;
    bool operator==(const SourceSpan&) const = default;
};

struct Position {
    int line;
    int column;
    bool operator==(const Position&) const = default;
};

extern bool textModified;
// The marked region that F3 cuts; the text pane highlights it.
extern SourceSpan mark;

// Always 1 to 1000: an empty text is one empty line.
int lineCount();
// The text of line n (1..1000); empty for a slot that holds no line.
const platform::Text& getLine(int n);
// Lines 1..lineCount, copied: what the compiler reads.
std::vector<platform::Text> allLines();
// Grows with every change of the text, so a drawing of it can tell whether it is still true.
std::uint64_t textVersion();
// Replaces line n (1..lineCount) with the first 80 characters of s.
void setLine(int n, const platform::Text& s);

// One empty line; leaves textModified, the mark and the cut buffer alone.
void clearText();
// While a file is read after clearText: the first 80 characters of s go in front of the last
// line, so the empty line of clearText stays last. Dropped at 1000 lines.
void appendLoadedLine(const platform::Text& s);
void clearCutBuffer();
int cutLineCount();
const platform::Text& getCutLine(int i);

// Enter at (line, column): the new line gets the indentation of the line above. The caller
// keeps lineCount below 1000; at 1000 lines nothing happens. Returns the new cursor.
Position splitLine(int line, int column);
// Backspace at column 1 of line 2 or later: only what fits moves up.
Position joinWithPrevious(int line);
// Removes the line; the only line is emptied instead.
void deleteLine(int line);
// Clamps the mark to the text and puts its start before its end.
void normaliseMark();
// Moves the marked text into the cut buffer; never joins the lines around the mark.
void cutMark();
// Inserts the cut buffer at (line, column), leaving it unchanged. Refused when lineCount plus
// the cut lines would exceed 1000. Returns the new cursor.
Position pasteCut(int line, int column);

// Start-up of the buffer: one empty line, not modified, empty cut buffer, empty mark.
void resetProgramText();

}  // namespace text
