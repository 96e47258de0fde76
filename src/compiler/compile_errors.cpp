#include "compiler/compile_errors.h"

#include "compiler/scanner.h"
#include "text/editor_pane.h"
#include "ui/boxes.h"

namespace compiler {

bool stopFlag = false;
Report firstReport;
bool showReports = true;

bool reportError(const ui::Text& message) {
    if (!stopFlag) {
        firstReport = {message, scanLine, currentWordColumn(), currentWordLength()};
        stopFlag = true;
        if (!showReports) return false;
        // The highlight first, so the word is visible beside the box while it waits.
        text::showSpan(firstReport.line, firstReport.column, firstReport.length);
        ui::showError(message);
    }
    return false;
}

}  // namespace compiler
