/*
 * Connects the text editor's viewer interface to the world's task display.
 */
#include "shell/workspace.h"

#include "world/task_text.h"

namespace shell {

void TaskTextOfWorld::showTaskText() { world::showTaskText(screen, worlds.initial); }

}  // namespace shell
