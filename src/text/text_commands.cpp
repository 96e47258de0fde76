/*
 * Draws the editor's key line on the screen, then hands control to the pane's own text editor.
 */
#include "text/text_commands.h"

#include "ui/status_lines.h"

namespace text {

using platform::operator""_cp;

void editTextCommand(ui::Screen& screen, TextPane& pane) {
    ui::showKeyLine(
        screen,

        "F1=alku F2=loppu F3=leikkaa F4=liimaa F5=rivi_pois ^O=ohje ^P=palaa ^A=Apu"_cp);
    pane.textEditor();
}

}  // namespace text
