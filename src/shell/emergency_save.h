#pragma once
// The hang-up handler: when the terminal goes away or the program is told to end, the program
// text and the world, each only when it has unsaved changes, are written as emergency copies
// ("KIERROS.KGB.save" beside the file the work was last loaded from or saved to,
// "karel.KGB.save" and "karel.KAR.save" in the current directory for work that has no file
// yet; the home directory, then the temporary directory, where that directory takes no file).
// Returns a line for each copy saying where it went or why it could not go.

#include <string>
#include <vector>

#include "shell/workspace.h"

namespace shell {

std::vector<std::string> saveUnsavedWork(const Workspace& workspace);

}  // namespace shell
