#pragma once
// The world's three task lines: edited in the message band from the world menu, and shown
// there from the text editor while the program is written.

#include "ui/screen.h"
#include "world/world.h"

namespace world {

// Edits the designed world's task lines until Esc; the design then becomes the initial and
// working world (the pane is not redrawn).
void editTaskText(ui::Screen& screen, Worlds& worlds);
// Shows the world's task lines until a key is pressed.
void showTaskText(ui::Screen& screen, const World& w);

}  // namespace world
