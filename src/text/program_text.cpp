/*
 * Edits text held in two tables of line blocks, the program and the cut buffer. ProgramText works
 * on whole lines through LineTable, which reorders slot numbers while the characters stay in their
 * blocks. Cutting copies the marked stretch to the buffer and then erases it; pasting first splits
 * lines to make room and then inserts the buffer's pieces. Lines are trimmed back to 80 characters
 * after an operation that may lengthen them, and the program keeps at least one line.
 */
#include "text/program_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace text {

namespace {

// 1-based column of the first non-blank character; 1 for an empty or blank line.
int indentColumn(const platform::Text& s) {
    std::size_t first = s.find_first_not_of(' ');
    return first == platform::Text::npos ? 1 : static_cast<int>(first) + 1;
}

bool before(int line, int column, int endLine, int endColumn) {
    return line < endLine || (line == endLine && column < endColumn);
}

}  // namespace

// The slots must start as a permutation of the block numbers: insert and remove only move numbers
// around, so each block stays named exactly once.
LineTable::LineTable() {
    for (int i = 0; i < MaxLines; ++i) {
        slots[i] = static_cast<std::int16_t>(i);
        blocks[i].reserve(MaxLineLength);
    }
}

const platform::Text& LineTable::line(int n) const {
    static const platform::Text none;  // what a slot without a line reads as
    if (n < 1 || n > MaxLines) return none;
    return blocks[slots[n - 1]];
}

bool LineTable::insert(int n) {
    if (used >= MaxLines) return false;
    ++changes;
    // The first free block is taken out before the shift overwrites its slot. With slots 5 7 in
    // use and 9 free, insert(2) gives 5 9 7.
    std::int16_t fresh = slots[used];
    std::copy_backward(slots.begin() + (n - 1), slots.begin() + used, slots.begin() + used + 1);
    slots[n - 1] = fresh;
    ++used;
    return true;
}

void LineTable::remove(int n) {
    ++changes;
    std::int16_t freed = slots[n - 1];
    // Free blocks are kept empty, because insert hands one out as a new line without clearing it.
    blocks[freed].clear();
    std::copy(slots.begin() + n, slots.begin() + used, slots.begin() + (n - 1));
    --used;
    slots[used] = freed;
}

void LineTable::clear() {
    ++changes;
    for (int n = 1; n <= used; ++n) line(n).clear();
    used = 0;
}

ProgramText::ProgramText() { program.insert(1); }

// Inserts s into line n before column c (appended when c lies beyond the end), cut at 80.
void ProgramText::insertInto(int n, int c, const platform::Text& s) {
    platform::Text& target = program.line(n);
    std::size_t at = std::min(static_cast<std::size_t>(c - 1), target.size());
    target.insert(at, s);
    if (target.size() > MaxLineLength) target.resize(MaxLineLength);
}

void ProgramText::copyMarkToCutBuffer() {
    clearCutBuffer();
    int lines = mark.endLine - mark.startLine + 1;
    for (int i = 1; i <= lines; ++i) cutBuffer.insert(i);
    int j = mark.startLine, k = mark.startColumn, i = 1;
    // Walks the span one character at a time. Passing a line's end moves on to the next line of
    // both texts, and the buffer's lines were all inserted beforehand, so line i exists.
    while (before(j, k, mark.endLine, mark.endColumn)) {
        if (k > lengthOf(j)) {
            ++j;
            k = 1;
            ++i;
        } else {
            platform::Text& target = cutBuffer.line(i);
            if (target.size() < MaxLineLength) target += getLine(j)[k - 1];
            ++k;
        }
    }
}

void ProgramText::removeMarkedText() {
    int j = mark.startLine, k = mark.startColumn;
    int endLine = mark.endLine, endColumn = mark.endColumn;
    while (before(j, k, endLine, endColumn)) {
        if (k <= lengthOf(j)) {
            program.line(j).erase(k - 1, 1);
            // The characters after the erased one move left, so on the end line the end column
            // must follow, while k stays where it is.
            if (j == endLine) --endColumn;
        } else if (getLine(j).empty()) {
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

std::vector<platform::Text> ProgramText::allLines() const {
    std::vector<platform::Text> lines;
    lines.reserve(static_cast<std::size_t>(lineCount()));
    for (int n = 1; n <= lineCount(); ++n) lines.push_back(getLine(n));
    return lines;
}

void ProgramText::clear() {
    program.clear();
    program.insert(1);
}

void ProgramText::appendLoadedLine(const platform::Text& s) {
    int last = program.count();
    // Inserting at the last line's number pushes the empty line down, and the new slot in front of
    // it takes s.
    if (!program.insert(last)) return;
    program.set(last, s);
}

Position ProgramText::splitLine(int line, int column) {
    if (!program.insert(line)) return {line, column};
    // The insert went in above, so the old line is now line + 1 and keeps the tail; only the head
    // is copied up. Splitting "  go on" at column 5 leaves "  go" above and "   on" below, with
    // the cursor at column 3.
    platform::Text& rest = program.line(line + 1);
    std::size_t cut = std::min(static_cast<std::size_t>(column - 1), rest.size());
    program.line(line).assign(rest, 0, cut);
    rest.erase(0, cut);
    int indent = indentColumn(getLine(line));
    rest.insert(0, getLine(line), 0, static_cast<std::size_t>(indent - 1));
    if (rest.size() > MaxLineLength) rest.resize(MaxLineLength);
    modified = true;
    return {line + 1, indent};
}

Position ProgramText::joinWithPrevious(int line) {
    int previous = line - 1;
    int oldLength = lengthOf(previous);
    // With 75 characters above and 8 below, 5 move up and 3 stay behind as the lower line.
    std::size_t room = static_cast<std::size_t>(MaxLineLength - oldLength);
    platform::Text& lower = program.line(line);
    std::size_t moved = std::min(room, lower.size());
    program.line(previous).append(lower, 0, moved);
    lower.erase(0, moved);
    if (lower.empty()) deleteLine(line);
    modified = true;
    return {previous, oldLength + 1};
}

void ProgramText::deleteLine(int line) {
    if (program.count() > 1)
        program.remove(line);
    else
        program.line(1).clear();
    modified = true;
}

void ProgramText::normaliseMark() { mark = normalised(mark); }

SourceSpan ProgramText::normalised(SourceSpan span) const {
    auto count = static_cast<std::int16_t>(program.count());
    // Lines are clamped before columns, since the column limit is read from the clamped line.
    span.endLine = std::min(span.endLine, count);
    span.startLine = std::min(span.startLine, count);
    auto endOf = [this](int n) { return static_cast<std::int16_t>(lengthOf(n) + 1); };
    span.endColumn = std::min(span.endColumn, endOf(span.endLine));
    span.startColumn = std::min(span.startColumn, endOf(span.startLine));
    if (before(span.endLine, span.endColumn, span.startLine, span.startColumn)) {
        std::swap(span.startLine, span.endLine);
        std::swap(span.startColumn, span.endColumn);
    }
    return span;
}

void ProgramText::cutMark() {
    if (mark.startLine > program.count() || mark.endLine > program.count()) normaliseMark();
    // The copy must come before the removal, which erases the characters it reads.
    copyMarkToCutBuffer();
    removeMarkedText();
    mark = SourceSpan{};
    modified = true;
}

Position ProgramText::pasteCut(int line, int column) {
    int pieces = cutBuffer.count();
    if (program.count() + pieces > MaxLines) return {line, column};
    Position cursor{line, column};
    for (int i = 1; i < pieces; ++i) cursor = splitLine(cursor.line, cursor.column);
    for (int i = 1; i <= pieces; ++i)
        insertInto(line + i - 1, i == 1 ? column : 1, cutBuffer.line(i));
    modified = true;
    return cursor;
}

}  // namespace text
