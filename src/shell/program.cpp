/*
 * Builds a fresh workspace, runs the main menu on it until that returns, then blanks the screen,
 * keeping the workspace so that a later save request still finds it.
 */
#include "shell/program.h"

#include "platform/console.h"
#include "shell/emergency_save.h"
#include "shell/menus.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "world/task_text.h"
#include "world/world_display.h"
#include "world/world_editor.h"
#include "world/world_files.h"

namespace shell {

namespace {

constexpr std::uint8_t OrdinaryAttribute = 0x07;

void clearForExit(ui::Screen& screen) {
    for (int y = 1; y <= platform::ScreenRows; ++y)
        screen.fillCells(1, y, platform::ScreenColumns, ' ', OrdinaryAttribute);
    platform::setCursor(1, 1);
}

}  // namespace

Karel::Karel() = default;
Karel::~Karel() = default;

int Karel::run() {
    // The old workspace is freed first, so two are never in memory together.
    work.reset();
    work = std::make_unique<Workspace>();
    platform::disableBreak();
    mainMenu(*work);
    clearForExit(work->screen);
    return 0;
}

std::vector<std::string> Karel::saveUnsavedWork() {
    // Null until a workspace has been fully made: there is nothing to copy.
    if (!work) return {};
    return shell::saveUnsavedWork(*work);
}

}  // namespace shell
