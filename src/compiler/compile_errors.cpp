#include "compiler/compile_errors.h"

#include "compiler/scanner.h"

namespace compiler {

namespace {

int textLines = 0;
bool anyReport = false;
Diagnostic first;

}  // namespace

void resetReports(int lineCount) {
    textLines = lineCount;
    anyReport = false;
    first = {};
}

bool reportError(const platform::Text& message) {
    if (anyReport) return false;
    anyReport = true;
    first.message = message;
    first.word = {scanLine, currentWordColumn(), currentWordLength()};
    if (scanLine > textLines) {
        first.line = textLines;
        first.column = 1;
        first.length = 0;
    } else {
        first.line = first.word.line;
        first.column = first.word.column;
        first.length = first.word.length;
    }
    return false;
}

bool reported() { return anyReport; }
const Diagnostic& firstDiagnostic() { return first; }

}  // namespace compiler
