#pragma once
// What a page around Karel asks of the program between its waits (the class server's page opens
// an exercise's world and hands in the program). Such a request comes while the program waits
// for a key, so it may change only what a menu's key could change and never waits itself: no
// box is shown, and a question is the page's to ask.

#include <string>

#include "platform/text.h"
#include "shell/workspace.h"

namespace shell {

enum class OpenWorldResult {
    Opened,      // the world and its name are Karel's, drawn; a run's goal check follows it
    NotAtMenu,   // Karel is in the editor, a dialog, a box or a run: nothing changed
    Unsaved,     // the world has unsaved changes and they were not to be dropped
    Unreadable,  // the file could not be read as a world: nothing changed
};

// Loads the world file name (CP437) as the world menu's F1 would, provided Karel is waiting
// for a key in one of its menus. Unsaved changes to the world are dropped only when
// dropChanges says so.
OpenWorldResult openWorldBetweenWaits(Workspace& workspace, const platform::Text& name,
                                      bool dropChanges);

// Exactly what saving the program writes, and the name it was last loaded or saved under
// (CP437; empty when it has none).
std::string currentProgramBytes(const Workspace& workspace);
platform::Text currentProgramName(const Workspace& workspace);

}  // namespace shell
