#pragma once
// The one reporter of compile errors and of the messages that end a run. Only the first
// message after stopFlag was cleared is shown: its word is highlighted in the text pane and
// the message waits in the error box for a key. Later reports stay silent.

#include "ui/text.h"

namespace compiler {

// Set by the first report (and by an interrupted run); a compile with it set has failed and a
// running program stops.
extern bool stopFlag;

// The message that set stopFlag and the word it pointed at, kept for reports without the
// screen (karel-check).
struct Report {
    ui::Text message;
    int line = 0;
    int column = 0;
    int length = 0;
};
extern Report firstReport;
// False when nobody watches the screen: reports are then only kept in firstReport.
extern bool showReports;

// Highlights the scanner's current word and shows message, unless a message has been shown
// already. Always false, so a rule can give it as its own result.
bool reportError(const ui::Text& message);
// The same for a message that ends a run: it points at the instruction that ended it.
bool reportRunEnd(const ui::Text& message, int line, int column, int length);

}  // namespace compiler
