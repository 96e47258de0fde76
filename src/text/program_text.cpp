#include "text/program_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace text {

bool textModified = false;
SourceSpan mark;

namespace {

// A fixed table of line blocks, each with room for one full line, and the slot table that
// orders them. Slots 1..count name the lines in use; the slots above name the free blocks,
// so inserting or removing a line moves only block numbers, never characters.
class LineTable {
  public:
    LineTable() {
        for (int i = 0; i < MaxLines; ++i) {
            slots[i] = static_cast<std::int16_t>(i);
            blocks[i].reserve(MaxLineLength);
        }
    }

    int count() const { return used; }

    const platform::Text& line(int n) const {
        static const platform::Text none;
        if (n < 1 || n > MaxLines) return none;
        return blocks[slots[n - 1]];
    }
    // Every way of changing the table passes here or below, and counts as a change.
    platform::Text& line(int n) {
        ++changes;
        return blocks[slots[n - 1]];
    }

    void set(int n, const platform::Text& s) { line(n).assign(s, 0, MaxLineLength); }

    std::uint64_t changeCount() const { return changes; }

    // A new empty line at n (1..count + 1); the lines from n on move down one slot.
    bool insert(int n) {
        if (used >= MaxLines) return false;
        ++changes;
        std::int16_t fresh = slots[used];
        std::copy_backward(slots.begin() + (n - 1), slots.begin() + used, slots.begin() + used + 1);
        slots[n - 1] = fresh;
        ++used;
        return true;
    }

    // Line n is released; the lines below move up and its block becomes free.
    void remove(int n) {
        ++changes;
        std::int16_t freed = slots[n - 1];
        blocks[freed].clear();
        std::copy(slots.begin() + n, slots.begin() + used, slots.begin() + (n - 1));
        --used;
        slots[used] = freed;
    }

    void clear() {
        ++changes;
        for (int n = 1; n <= used; ++n) line(n).clear();
        used = 0;
    }

  private:
    std::array<platform::Text, MaxLines> blocks;
    std::array<std::int16_t, MaxLines> slots;
    int used = 0;
    std::uint64_t changes = 0;
};

LineTable program;
LineTable cutBuffer;

// Read through the const table: measuring a line is no change of the text.
int lengthOf(int n) { return static_cast<int>(std::as_const(program).line(n).size()); }

// Inserts s into line n before column c (appended when c lies beyond the end), cut at 80.
void insertInto(int n, int c, const platform::Text& s) {
    platform::Text& target = program.line(n);
    std::size_t at = std::min(static_cast<std::size_t>(c - 1), target.size());
    target.insert(at, s);
    if (target.size() > MaxLineLength) target.resize(MaxLineLength);
}

// 1-based column of the first non-blank character; 1 for an empty or blank line.
int indentColumn(const platform::Text& s) {
    std::size_t first = s.find_first_not_of(' ');
    return first == platform::Text::npos ? 1 : static_cast<int>(first) + 1;
}

bool before(int line, int column, int endLine, int endColumn) {
    return line < endLine || (line == endLine && column < endColumn);
}

void copyMarkToCutBuffer() {
    clearCutBuffer();
    int lines = mark.endLine - mark.startLine + 1;
    for (int i = 1; i <= lines; ++i) cutBuffer.insert(i);
    int j = mark.startLine, k = mark.startColumn, i = 1;
    while (before(j, k, mark.endLine, mark.endColumn)) {
        if (k > lengthOf(j)) {
            ++j;
            k = 1;
            ++i;
        } else {
            platform::Text& target = cutBuffer.line(i);
            if (target.size() < MaxLineLength) target += program.line(j)[k - 1];
            ++k;
        }
    }
}

void removeMarkedText() {
    int j = mark.startLine, k = mark.startColumn;
    int endLine = mark.endLine, endColumn = mark.endColumn;
    while (before(j, k, endLine, endColumn)) {
        if (k <= lengthOf(j)) {
            program.line(j).erase(k - 1, 1);
            if (j == endLine) --endColumn;
        } else if (program.line(j).empty()) {
            program.remove(j);
            --endLine;
            k = 1;
        } else {
            ++j;
            k = 1;
        }
    }
    if (program.count() == 0) program.insert(1);
}

}  // namespace

int lineCount() { return program.count(); }

const platform::Text& getLine(int n) { return std::as_const(program).line(n); }

std::vector<platform::Text> allLines() {
    std::vector<platform::Text> lines;
    lines.reserve(static_cast<std::size_t>(lineCount()));
    for (int n = 1; n <= lineCount(); ++n) lines.push_back(getLine(n));
    return lines;
}

std::uint64_t textVersion() { return program.changeCount(); }

void setLine(int n, const platform::Text& s) { program.set(n, s); }

void clearText() {
    program.clear();
    program.insert(1);
}

void appendLoadedLine(const platform::Text& s) {
    int last = program.count();
    if (!program.insert(last)) return;
    program.set(last, s);
}

void clearCutBuffer() { cutBuffer.clear(); }

int cutLineCount() { return cutBuffer.count(); }

const platform::Text& getCutLine(int i) { return std::as_const(cutBuffer).line(i); }

Position splitLine(int line, int column) {
    if (!program.insert(line)) return {line, column};
    platform::Text& rest = program.line(line + 1);
    std::size_t cut = std::min(static_cast<std::size_t>(column - 1), rest.size());
    program.line(line).assign(rest, 0, cut);
    rest.erase(0, cut);
    int indent = indentColumn(program.line(line));
    rest.insert(0, program.line(line), 0, static_cast<std::size_t>(indent - 1));
    if (rest.size() > MaxLineLength) rest.resize(MaxLineLength);
    textModified = true;
    return {line + 1, indent};
}

Position joinWithPrevious(int line) {
    int previous = line - 1;
    int oldLength = lengthOf(previous);
    std::size_t room = static_cast<std::size_t>(MaxLineLength - oldLength);
    platform::Text& lower = program.line(line);
    std::size_t moved = std::min(room, lower.size());
    program.line(previous).append(lower, 0, moved);
    lower.erase(0, moved);
    if (lower.empty()) deleteLine(line);
    textModified = true;
    return {previous, oldLength + 1};
}

void deleteLine(int line) {
    if (program.count() > 1)
        program.remove(line);
    else
        program.line(1).clear();
    textModified = true;
}

void normaliseMark() {
    auto count = static_cast<std::int16_t>(program.count());
    mark.endLine = std::min(mark.endLine, count);
    mark.startLine = std::min(mark.startLine, count);
    auto endOf = [](int n) { return static_cast<std::int16_t>(lengthOf(n) + 1); };
    mark.endColumn = std::min(mark.endColumn, endOf(mark.endLine));
    mark.startColumn = std::min(mark.startColumn, endOf(mark.startLine));
    if (before(mark.endLine, mark.endColumn, mark.startLine, mark.startColumn)) {
        std::swap(mark.startLine, mark.endLine);
        std::swap(mark.startColumn, mark.endColumn);
    }
}

void cutMark() {
    if (mark.startLine > program.count() || mark.endLine > program.count()) normaliseMark();
    copyMarkToCutBuffer();
    removeMarkedText();
    mark = SourceSpan{};
    textModified = true;
}

Position pasteCut(int line, int column) {
    int pieces = cutBuffer.count();
    if (program.count() + pieces > MaxLines) return {line, column};
    Position cursor{line, column};
    for (int i = 1; i < pieces; ++i) cursor = splitLine(cursor.line, cursor.column);
    for (int i = 1; i <= pieces; ++i)
        insertInto(line + i - 1, i == 1 ? column : 1, cutBuffer.line(i));
    textModified = true;
    return cursor;
}

void resetProgramText() {
    clearText();
    clearCutBuffer();
    mark = SourceSpan{};
    textModified = false;
}

}  // namespace text
