#pragma once
// The one reporter of compile errors and of the messages that end a run. Only the first
// message after stopFlag was cleared is shown: its word is highlighted in the text pane and
// the message waits in the error box for a key. Later reports stay silent.

#include "ui/text.h"

namespace compiler {

// Set by the first report (and by an interrupted run); a compile with it set has failed and a
// running program stops.
extern bool stopFlag;

// Highlights the scanner's current word and shows message, unless a message has been shown
// already. Always false, so a rule can give it as its own result.
bool reportError(const ui::Text& message);

}  // namespace compiler
