/*
 * Connects the program text to the shared document commands. A load takes its lines from
 * readProgramLines and rebuilds the text from them; a save turns the text back into CR LF bytes.
 * The constructor gives the base class the Finnish wording, the file pattern and the modified
 * flag.
 */
#include "text/program_files.h"

#include "files/disk_error.h"

namespace text {

using platform::operator""_cp;

namespace {

const files::DocumentWords ProgramWords = {
    .loadTitle = "TEKSTIN LATAUS:"_cp,
    .saveTitle = "TEKSTIN TALLETUS:"_cp,
    .unsavedLine1 = "Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu."_cp,
    .unsavedLine2 = "Haluatko tallentaa ohjelman"_cp,
    .clearLine1 = "Hävitetäänkö tämä teksti todellakin"_cp,
    .clearLine2 = platform::Text(),
    .clearLine3 = "(K/E)?"_cp,
    .copyWhat = "Tallentamaton ohjelma",
    .copyDefault = "karel.KGB",
};

}  // namespace

ProgramDocument::ProgramDocument(ui::Screen& itsScreen, ProgramText& itsText, TextPane& itsPane)
    : Document(itsScreen, ProgramWords, "*.KGB"_cp, itsText.modified),
      text(itsText),
      pane(itsPane) {}

bool ProgramDocument::readProgramFile(const platform::Text& name, platform::FileStamp* stamp) {
    ProgramFile loaded = readProgramLines(name);
    // From here on nothing is allocated: the text's lines have their room from the start.
    text.clear();
    for (const platform::Text& line : loaded.lines) text.appendLoadedLine(line);
    // Recorded after a failed read too, so readWasCut speaks of the latest attempt.
    lastLoadCut = loaded.cut;
    if (stamp != nullptr) *stamp = loaded.stamp;
    return !files::reportDiskError(screen, loaded.error);
}

std::string programFileBytes(const ProgramText& text) {
    // Trailing empty lines are not written, among them the one a load leaves last; a text of empty
    // lines only gives no bytes.
    int last = text.lineCount();
    while (last > 0 && text.getLine(last).empty()) --last;
    std::string bytes;
    for (int n = 1; n <= last; ++n) {
        bytes += text.getLine(n);
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace text
