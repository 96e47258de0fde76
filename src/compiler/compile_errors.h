#pragma once
// The first message of a compile and the word it points at. Only the first counts: a later
// report is dropped, so the message a student sees names the first thing that went wrong.

#include <optional>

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

// The message latch of one compile of a text of lineCount lines.
class FirstError {
  public:
    explicit FirstError(int lineCount) : textLines(lineCount) {}

    // Keeps message with the word it points at, unless a message was kept already. Always
    // false, so a rule can give it as its own result.
    bool report(const platform::Text& message, SourceWord word);
    bool reported() const { return first.has_value(); }
    const std::optional<Diagnostic>& diagnostic() const { return first; }

  private:
    int textLines;
    std::optional<Diagnostic> first;
};

}  // namespace compiler
