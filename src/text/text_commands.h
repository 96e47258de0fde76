#pragma once
// The text menu's commands on the program text, and their start-up.

#include "platform/text.h"

namespace text {

// The file dialog's search pattern and last chosen name, shared by loading and saving.
extern platform::Text textPattern;
extern platform::Text textFileName;

// Text menu F2: the editor's key line, then the editor until Ctrl+P.
void editTextCommand();
// Start-up: pattern and name afresh, and the empty text pane drawn.
void initTextCommands();

}  // namespace text
