#pragma once
// Everything Karel keeps while it runs, in one value: each face makes one, hands it down, and
// nothing else holds any of it. The members are made in the order of start-up, so constructing
// the workspace is starting Karel up: each part is ready (and drawn) before the next needs it.

#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_files.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_editor.h"
#include "world/world_files.h"

namespace shell {

// Ctrl+O in the text editor: the initial world's task lines, shown beside the text.
class TaskTextOfWorld final : public text::TaskTextViewer {
  public:
    TaskTextOfWorld(ui::Screen& itsScreen, const world::Worlds& itsWorlds)
        : screen(itsScreen), worlds(itsWorlds) {}
    void showTaskText() override;

  private:
    ui::Screen& screen;
    const world::Worlds& worlds;
};

struct Workspace {
    ui::Screen screen;
    text::ProgramText program;
    world::Worlds worlds;
    world::WorldPane worldPane{screen, worlds.working};
    world::WorldEditor worldEditor{screen, worlds, worldPane};
    world::WorldDocument worldFile{screen, worlds, worldPane, worldEditor};
    TaskTextOfWorld taskText{screen, worlds};
    text::TextPane textPane{screen, program, taskText};
    text::ProgramDocument programFile{screen, program, textPane};
    runtime::RunControl run{screen, program, textPane, worlds, worldPane, worldFile};
    // A menu waits for its key: what the page asks between waits may change the world now.
    bool waitingInMenu = false;
};

}  // namespace shell
