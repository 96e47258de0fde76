#include "shell/menus.h"

#include <span>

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
    bool (*command)();
};

// Shows the key line and the title (both flash), reads a key and runs its command, until a
// command asks to leave. A key the menu ignores redraws both lines, unless more keys are
// already waiting: a burst of mistyped keys is passed over at once instead of costing a flash
// each while the screen stays behind.
void runMenu(const platform::Text& title, const platform::Text& keyLine,
             std::span<const MenuEntry> entries) {
    bool leave = false;
    bool redraw = true;
    while (!leave) {
        if (redraw) {
            ui::showKeyLine(keyLine);
            ui::showLeftTitle(title, true);
        }
        const ui::KeyEvent key = ui::readKey();
        const MenuEntry* chosen = nullptr;
        for (const MenuEntry& entry : entries) {
            if (entry.key == key) {
                chosen = &entry;
                break;
            }
        }
        if (chosen) leave = chosen->command();
        redraw = chosen || !platform::keyWaiting();
    }
}

bool leaveMenu() { return true; }

bool openWorldMenu() {
    worldMenu();
    return false;
}

bool openTextMenu() {
    textMenu();
    return false;
}

bool run() {
    runCommand();
    return false;
}

// A command after which the menu goes on.
template <void (*command)()>
bool andStay() {
    command();
    return false;
}

bool refreshWorld() {
    world::resetWorld();
    return false;
}

bool editText() {
    text::editTextCommand();
    return false;
}

bool showMainMenuHelp() {
    ui::showHelp(ui::helppages::mainMenuHelp, ui::RightPane);
    return false;
}

bool showWorldMenuHelp() {
    ui::showHelp(ui::helppages::worldMenuHelp, ui::RightPane);
    return false;
}

bool showTextMenuHelp() {
    // The language guide follows the page: the text menu is where a program is written.
    ui::showHelp(ui::helppages::textMenuHelpWithGuide(), ui::LeftPane);
    return false;
}

}  // namespace

void mainMenu() {
    static const MenuEntry entries[] = {
        {ui::keys::F1, openWorldMenu},
        {ui::keys::F2, openTextMenu},
        {ui::keys::F3, run},
        {ui::keys::F4, refreshWorld},
        {ui::keys::CtrlA, showMainMenuHelp},
        {ui::keys::CtrlP, confirmExit},
    };
    runMenu("PÄÄVALIKKO:"_cp,
            "F1=kenttä, F2=teksti, F3=ajo, F4=kentän päivitys, ^P=poistuminen, ^A=apu"_cp, entries);
}

void worldMenu() {
    static const MenuEntry entries[] = {
        {ui::keys::F1, andStay<world::loadWorldCommand>},
        {ui::keys::F2, andStay<world::worldEditor>},
        {ui::keys::F3, andStay<world::saveWorldCommand>},
        {ui::keys::F4, andStay<world::clearWorldCommand>},
        {ui::keys::CtrlA, showWorldMenuHelp},
        {ui::keys::CtrlP, leaveMenu},
        {ui::keys::CtrlO, andStay<world::editTaskText>},
    };
    runMenu("KENTTÄ:"_cp,
            "F1=lataa F2=muokkaa F3=talleta F4=hävitä ^O=ohje ^P=päävalikkoon ^A=apu"_cp, entries);
}

void textMenu() {
    static const MenuEntry entries[] = {
        {ui::keys::F1, andStay<text::loadTextCommand>},
        {ui::keys::F2, editText},
        {ui::keys::F3, andStay<text::saveTextCommand>},
        {ui::keys::F4, andStay<text::clearTextCommand>},
        {ui::keys::CtrlA, showTextMenuHelp},
        {ui::keys::CtrlP, leaveMenu},
    };
    runMenu("TEKSTI:"_cp, "F1=lataa, F2=muokkaa, F3=talleta, F4=hävitä, ^P=palaa, ^A=apu"_cp,
            entries);
}

void runCommand() {
    ui::showLeftTitle("AJO:"_cp, true);
    if (runtime::compileAndRun()) return;
    // The error's word is highlighted: the editor opens on it, then the text menu follows.
    text::editTextCommand();
    textMenu();
}

bool confirmExit() {
    if (!ui::askYesNo("Olet nyt poistumassa Karelista."_cp, "Tahdotko todellakin suorittaa sen"_cp,
                      "(K/E)?"_cp))
        return false;
    // Both questions are asked even when the first save did not happen, world first.
    bool worldUnsaved = world::askToSaveWorld();
    bool textUnsaved = text::askToSaveText();
    return !worldUnsaved && !textUnsaved;
}

}  // namespace shell
