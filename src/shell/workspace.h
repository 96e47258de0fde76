#pragma once
// Everything Karel keeps while it runs, in one value: each face makes one, hands it down, and
// nothing else holds any of it. The members are made in the order of start-up, so constructing
// the workspace is starting Karel up: each part is ready (and drawn) before the next needs it.

#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_files.h"
#include "text/program_text.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_editor.h"
#include "world/world_files.h"

namespace shell {

// Ctrl+O in the text editor: the initial world's task lines, shown beside the text.
class TaskTextOfWorld final : public text::TaskTextViewer {
  public:
    explicit TaskTextOfWorld(const world::Worlds& itsWorlds) : worlds(itsWorlds) {}
    void showTaskText() override;

  private:
    const world::Worlds& worlds;
};

struct Workspace {
    text::ProgramText program;
    world::Worlds worlds;
    world::WorldPane worldPane{worlds.working};
    world::WorldEditor worldEditor{worlds, worldPane};
    world::WorldDocument worldFile{worlds, worldPane, worldEditor};
    TaskTextOfWorld taskText{worlds};
    text::TextPane textPane{program, taskText};
    text::ProgramDocument programFile{program, textPane};
    runtime::RunControl run{program, textPane, worlds, worldPane, worldFile};
};

}  // namespace shell
