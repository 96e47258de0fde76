#include "text/text_commands.h"

#include "text/editor_pane.h"
#include "text/program_files.h"
#include "ui/status_lines.h"

namespace text {

using platform::operator""_cp;

platform::Text textPattern;
platform::Text textFileName;

void editTextCommand() {
    ui::showKeyLine(
        "F1=alku F2=loppu F3=leikkaa F4=liimaa F5=rivi_pois ^O=ohje ^P=palaa ^A=Apu"_cp);
    textEditor();
}

void initTextCommands() {
    textFileName.clear();
    initProgramFiles();
    textPattern = "*.KGB"_cp;
    showSpan(1, 1, 0);
}

}  // namespace text
