#pragma once
// The menu hierarchy: the main, world and text menus, the run command and the exit question,
// each on the workspace it is given.

#include "shell/workspace.h"

namespace shell {

void mainMenu(Workspace& workspace);
void worldMenu(Workspace& workspace);
void textMenu(Workspace& workspace);
void runCommand(Workspace& workspace);
// True when the program may end.
bool confirmExit(Workspace& workspace);

}  // namespace shell
