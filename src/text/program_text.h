#pragma once
// The program text: up to 1000 lines of up to 80 CP437 characters, the cut buffer and the
// mark. The editor applies these operations at its cursor; the compiler reads the lines.

#include <cstdint>

#include "ui/text.h"

namespace text {

constexpr int MaxLines = 1000;
constexpr int MaxLineLength = 80;

// A stretch of text from a start position up to, not including, an end position.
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
extern SourceSpan mark;

int lineCount();
// The text of line n (1..1000); empty for a slot that holds no line.
const ui::Text& getLine(int n);
// Replaces line n (1..lineCount) with the first 80 characters of s.
void setLine(int n, const ui::Text& s);

void clearText();
void appendLoadedLine(const ui::Text& s);
void clearCutBuffer();
int cutLineCount();
const ui::Text& getCutLine(int i);

Position splitLine(int line, int column);
Position joinWithPrevious(int line);
void deleteLine(int line);
void normaliseMark();
void cutMark();
Position pasteCut(int line, int column);

// Start-up of the buffer: one empty line, not modified, empty cut buffer, empty mark.
void resetProgramText();

}  // namespace text
