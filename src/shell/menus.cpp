#include "shell/menus.h"

#include <span>

#include "files/document.h"
#include "platform/console.h"
#include "runtime/run_control.h"
#include "text/program_files.h"
#include "text/text_commands.h"
#include "ui/boxes.h"
#include "ui/help_viewer.h"
#include "ui/helppages/help_pages.h"
#include "ui/helppages/language_guide.h"
#include "ui/keyboard.h"
#include "ui/status_lines.h"
#include "world/task_text.h"
#include "world/world_display.h"
#include "world/world_editor.h"
#include "world/world_files.h"

namespace shell {

using platform::operator""_cp;

namespace {

// A menu key and its command; the command returns true when the menu is to be left.
struct MenuEntry {
    ui::KeyEvent key;
    bool (*command)(Workspace& workspace);
};

// Shows the key line and the title (both flash), reads a key and runs its command, until a
// command asks to leave. A key the menu ignores redraws both lines, unless more keys are
// already waiting: a burst of mistyped keys is passed over at once instead of costing a flash
// each while the screen stays behind.
void runMenu(Workspace& workspace, const platform::Text& title, const platform::Text& keyLine,
             std::span<const MenuEntry> entries) {
    bool leave = false;
    bool redraw = true;
    while (!leave) {
        if (redraw) {
            ui::showKeyLine(workspace.screen, keyLine);
            ui::showLeftTitle(workspace.screen, title, true);
        }
        workspace.waitingInMenu = true;
        const ui::KeyEvent key = workspace.screen.readKey();
        workspace.waitingInMenu = false;
        const MenuEntry* chosen = nullptr;
        for (const MenuEntry& entry : entries) {
            if (entry.key == key) {
                chosen = &entry;
                break;
            }
        }
        if (chosen) leave = chosen->command(workspace);
        redraw = chosen || !workspace.screen.keyWaiting();
    }
}

bool leaveMenu(Workspace&) { return true; }

bool openWorldMenu(Workspace& workspace) {
    worldMenu(workspace);
    return false;
}

bool openTextMenu(Workspace& workspace) {
    textMenu(workspace);
    return false;
}

bool run(Workspace& workspace) {
    runCommand(workspace);
    return false;
}

bool refreshWorld(Workspace& workspace) {
    world::resetWorld(workspace.worlds, workspace.worldPane);
    return false;
}

bool loadWorld(Workspace& workspace) {
    files::loadCommand(workspace.worldFile);
    return false;
}

bool editWorld(Workspace& workspace) {
    workspace.worldEditor.run();
    return false;
}

bool saveWorld(Workspace& workspace) {
    files::saveCommand(workspace.worldFile);
    return false;
}

bool clearWorld(Workspace& workspace) {
    files::clearCommand(workspace.worldFile);
    return false;
}

bool editTaskText(Workspace& workspace) {
    world::editTaskText(workspace.screen, workspace.worlds);
    return false;
}

bool loadText(Workspace& workspace) {
    files::loadCommand(workspace.programFile);
    return false;
}

bool editText(Workspace& workspace) {
    text::editTextCommand(workspace.screen, workspace.textPane);
    return false;
}

bool saveText(Workspace& workspace) {
    files::saveCommand(workspace.programFile);
    return false;
}

bool clearText(Workspace& workspace) {
    files::clearCommand(workspace.programFile);
    return false;
}

bool showMainMenuHelp(Workspace& workspace) {
    ui::showHelp(workspace.screen, ui::helppages::mainMenuHelp, ui::RightPane);
    return false;
}

bool showWorldMenuHelp(Workspace& workspace) {
    ui::showHelp(workspace.screen, ui::helppages::worldMenuHelp, ui::RightPane);
    return false;
}

bool showTextMenuHelp(Workspace& workspace) {
    // The language guide follows the page: the text menu is where a program is written.
    ui::showHelp(workspace.screen, ui::helppages::textMenuHelpWithGuide(), ui::LeftPane);
    return false;
}

}  // namespace

void mainMenu(Workspace& workspace) {
    static const MenuEntry entries[] = {
        {ui::keys::F1, openWorldMenu},
        {ui::keys::F2, openTextMenu},
        {ui::keys::F3, run},
        {ui::keys::F4, refreshWorld},
        {ui::keys::CtrlA, showMainMenuHelp},
        {ui::keys::CtrlP, confirmExit},
    };
    runMenu(workspace, "PÄÄVALIKKO:"_cp,
            "F1=kenttä, F2=teksti, F3=ajo, F4=kentän päivitys, ^P=poistuminen, ^A=apu"_cp, entries);
}

void worldMenu(Workspace& workspace) {
    static const MenuEntry entries[] = {
        {ui::keys::F1, loadWorld},
        {ui::keys::F2, editWorld},
        {ui::keys::F3, saveWorld},
        {ui::keys::F4, clearWorld},
        {ui::keys::CtrlA, showWorldMenuHelp},
        {ui::keys::CtrlP, leaveMenu},
        {ui::keys::CtrlO, editTaskText},
    };
    runMenu(workspace, "KENTTÄ:"_cp,
            "F1=lataa F2=muokkaa F3=talleta F4=hävitä ^O=ohje ^P=päävalikkoon ^A=apu"_cp, entries);
}

void textMenu(Workspace& workspace) {
    static const MenuEntry entries[] = {
        {ui::keys::F1, loadText},
        {ui::keys::F2, editText},
        {ui::keys::F3, saveText},
        {ui::keys::F4, clearText},
        {ui::keys::CtrlA, showTextMenuHelp},
        {ui::keys::CtrlP, leaveMenu},
    };
    runMenu(workspace, "TEKSTI:"_cp,
            "F1=lataa, F2=muokkaa, F3=talleta, F4=hävitä, ^P=palaa, ^A=apu"_cp, entries);
}

void runCommand(Workspace& workspace) {
    ui::showLeftTitle(workspace.screen, "AJO:"_cp, true);
    if (workspace.run.compileAndRun()) return;
    // The error's word is highlighted: the editor opens on it, then the text menu follows.
    text::editTextCommand(workspace.screen, workspace.textPane);
    textMenu(workspace);
}

bool confirmExit(Workspace& workspace) {
    if (!ui::askYesNo(workspace.screen, "Olet nyt poistumassa Karelista."_cp,
                      "Tahdotko todellakin suorittaa sen"_cp, "(K/E)?"_cp))
        return false;
    // Both questions are asked even when the first save did not happen, world first.
    bool worldUnsaved = files::askToSave(workspace.worldFile);
    bool textUnsaved = files::askToSave(workspace.programFile);
    return !worldUnsaved && !textUnsaved;
}

}  // namespace shell
