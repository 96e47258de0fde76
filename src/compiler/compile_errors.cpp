/*
 * Latches one message and clamps its position to the text.
 */
#include "compiler/compile_errors.h"

namespace compiler {

bool FirstError::report(const platform::Text& message, SourceWord word) {
    if (first) return false;
    Diagnostic& d = first.emplace();
    d.message = message;
    d.word = word;
    if (word.line > textLines) {
        d.line = textLines;
        d.column = 1;
        d.length = 0;
    } else {
        d.line = word.line;
        d.column = word.column;
        d.length = word.length;
    }
    return false;
}

}  // namespace compiler
