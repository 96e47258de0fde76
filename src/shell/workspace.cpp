#include "shell/workspace.h"

#include "world/task_text.h"

namespace shell {

void TaskTextOfWorld::showTaskText() { world::showTaskText(worlds.initial); }

}  // namespace shell
