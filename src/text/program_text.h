#pragma once
// The program text: up to 1000 lines of up to 80 CP437 characters, the cut buffer and the
// mark, with the flag of unsaved changes. The editor applies these operations at its cursor;
// the run command hands the lines to the compiler.
// Every limit is met silently: nothing here reports anything.

#include <array>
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

// A fixed table of line blocks, each with room for one full line, and the slot table that
// orders them. Slots 1..count name the lines in use; the slots above name the free blocks, so
// inserting or removing a line moves only block numbers, never characters.
class LineTable {
  public:
    LineTable();

    int count() const { return used; }
    // Line n (1..count); empty for a slot that holds no line.
    const platform::Text& line(int n) const;
    // Every way of changing the table passes here or below, and counts as a change.
    platform::Text& line(int n) {
        ++changes;
        return blocks[slots[n - 1]];
    }
    void set(int n, const platform::Text& s) { line(n).assign(s, 0, MaxLineLength); }
    std::uint64_t changeCount() const { return changes; }

    // A new empty line at n (1..count + 1); the lines from n on move down one slot. False at
    // 1000 lines.
    bool insert(int n);
    // Line n is released; the lines below move up and its block becomes free.
    void remove(int n);
    void clear();

  private:
    std::array<platform::Text, MaxLines> blocks;
    std::array<std::int16_t, MaxLines> slots;
    int used = 0;
    std::uint64_t changes = 0;
};

class ProgramText {
  public:
    // One empty line, not modified, an empty cut buffer and an empty mark.
    ProgramText();

    // The text has changes that were not saved.
    bool modified = false;
    // The marked region that F3 cuts; the text pane highlights it.
    SourceSpan mark;

    // Always 1 to 1000: an empty text is one empty line.
    int lineCount() const { return program.count(); }
    // The text of line n (1..1000); empty for a slot that holds no line.
    const platform::Text& getLine(int n) const { return program.line(n); }
    // Lines 1..lineCount, copied: what the compiler reads.
    std::vector<platform::Text> allLines() const;
    // Grows with every change of the text, so a drawing of it can tell whether it is still true.
    std::uint64_t version() const { return program.changeCount(); }
    // Replaces line n (1..lineCount) with the first 80 characters of s.
    void setLine(int n, const platform::Text& s) { program.set(n, s); }

    // One empty line; leaves modified, the mark and the cut buffer alone.
    void clear();
    // While a file is read after clear: the first 80 characters of s go in front of the last
    // line, so the empty line of clear stays last. Dropped at 1000 lines.
    void appendLoadedLine(const platform::Text& s);
    void clearCutBuffer() { cutBuffer.clear(); }
    int cutLineCount() const { return cutBuffer.count(); }
    const platform::Text& getCutLine(int i) const { return cutBuffer.line(i); }

    // Enter at (line, column): the new line gets the indentation of the line above. The caller
    // keeps lineCount below 1000; at 1000 lines nothing happens. Returns the new cursor.
    Position splitLine(int line, int column);
    // Backspace at column 1 of line 2 or later: only what fits moves up.
    Position joinWithPrevious(int line);
    // Removes the line; the only line is emptied instead.
    void deleteLine(int line);
    // Clamps the mark to the text and puts its start before its end.
    void normaliseMark();
    // The span clamped to the text, its start before its end.
    SourceSpan normalised(SourceSpan span) const;
    // Moves the marked text into the cut buffer; never joins the lines around the mark.
    void cutMark();
    // Inserts the cut buffer at (line, column), leaving it unchanged. Refused when lineCount
    // plus the cut lines would exceed 1000. Returns the new cursor.
    Position pasteCut(int line, int column);

  private:
    int lengthOf(int n) const { return static_cast<int>(program.line(n).size()); }
    void insertInto(int n, int c, const platform::Text& s);
    void copyMarkToCutBuffer();
    void removeMarkedText();

    LineTable program;
    LineTable cutBuffer;
};

}  // namespace text
