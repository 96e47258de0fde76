#pragma once
// The menu hierarchy: the main, world and text menus, the run command and the exit question.

namespace shell {

void mainMenu();
void worldMenu();
void textMenu();
void runCommand();
// True when the program may end.
bool confirmExit();

}  // namespace shell
