#pragma once
// The text menu's F2 on the program text.

#include "text/editor_pane.h"
#include "ui/screen.h"

namespace text {

// Text menu F2: the editor's key line, then the editor until Ctrl+P.
void editTextCommand(ui::Screen& screen, TextPane& pane);

}  // namespace text
