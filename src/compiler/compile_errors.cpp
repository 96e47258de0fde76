#include "compiler/compile_errors.h"

#include "compiler/scanner.h"
#include "text/editor_pane.h"
#include "ui/boxes.h"

namespace compiler {

bool stopFlag = false;

bool reportError(const ui::Text& message) {
    if (!stopFlag) {
        // The highlight first, so the word is visible beside the box while it waits.
        text::showSpan(scanLine, currentWordColumn(), currentWordLength());
        ui::showError(message);
        stopFlag = true;
    }
    return false;
}

}  // namespace compiler
