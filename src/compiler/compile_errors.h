#pragma once
// The first message of a compile and the word it points at. Only the first counts: a later
// report is dropped, so the message a student sees names the first thing that went wrong.

#include "platform/text.h"

namespace compiler {

// A word of the program text: its line, first column (both 1-based) and length.
struct SourceWord {
    int line = 0;
    int column = 0;
    int length = 0;
    bool operator==(const SourceWord&) const = default;
};

struct Diagnostic {
    platform::Text message;
    // Where the message points. Past the last line (the end of the text) that is the last
    // line's first column with no length, where the editor puts the cursor.
    int line = 0;
    int column = 0;
    int length = 0;
    // The word as the scanner read it: past the last line it lies on a line the text does not
    // have, and the editor scrolls by that line when it highlights the word.
    SourceWord word;
};

// Start of a compile of a text of lineCount lines: nothing reported.
void resetReports(int lineCount);
// Keeps message with the scanner's current word, unless a message was kept already. Always
// false, so a rule can give it as its own result.
bool reportError(const platform::Text& message);
// Whether a message was kept since resetReports, and which.
bool reported();
const Diagnostic& firstDiagnostic();

}  // namespace compiler
