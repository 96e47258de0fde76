#include "compiler/compile_errors.h"

#include "compiler/scanner.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/boxes.h"

namespace compiler {

bool stopFlag = false;
Report firstReport;
bool showReports = true;

namespace {

void report(const ui::Text& message, int line, int column, int length) {
    if (stopFlag) return;
    stopFlag = true;
    // Past the last line (the end of the text) the editor puts the cursor on the last line's
    // first column; the kept position says the same.
    if (line > text::lineCount())
        firstReport = {message, text::lineCount(), 1, 0};
    else
        firstReport = {message, line, column, length};
    if (!showReports) return;
    // The highlight first, so the word is visible beside the box while it waits.
    text::showSpan(line, column, length);
    ui::showError(message);
}

}  // namespace

bool reportError(const ui::Text& message) {
    report(message, scanLine, currentWordColumn(), currentWordLength());
    return false;
}

bool reportRunEnd(const ui::Text& message, int line, int column, int length) {
    report(message, line, column, length);
    return false;
}

}  // namespace compiler
