#include "text/program_files.h"

#include "files/disk_error.h"
#include "files/file_dialog.h"
#include "platform/file_system.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text/text_commands.h"
#include "ui/boxes.h"

namespace text {

using ui::operator""_cp;

namespace {

// Of a longer line only this much is read; the buffer keeps the first 80 characters of it.
constexpr std::size_t ReadLineLength = 255;
constexpr int MaxLoadedLines = MaxLines - 1;  // the empty line after them takes the last slot

// The file whose load was cut, while the text in memory is still that cut copy: saving over
// it would lose the rest of the file for good.
ui::Text cutFileName;

}  // namespace

LoadCut lastLoadCut;
ui::Text textSourceName;

bool readProgramFile(const ui::Text& name) {
    clearText();
    lastLoadCut = LoadCut{};
    platform::FileHandle file;
    // Unlike the other routines this one must know whether the file opened before it reads.
    if (platform::openForReading(file, name)) {
        ui::Text line;
        int count = 0;
        while (!platform::endOfText(file) && platform::readTextLine(file, line, ReadLineLength)) {
            if (++count > MaxLoadedLines) {
                lastLoadCut.linesDropped = true;
                continue;
            }
            if (line.size() > static_cast<std::size_t>(MaxLineLength)) {
                if (lastLoadCut.cutLines++ == 0) lastLoadCut.firstCutLine = count;
            }
            appendLoadedLine(line);
        }
    }
    platform::closeFile(file);
    return !files::checkDiskError();
}

bool writeProgramFile(const ui::Text& name) {
    int last = lineCount();
    while (last > 0 && getLine(last).empty()) --last;
    platform::FileHandle file;
    platform::createForWriting(file, name);
    for (int n = 1; n <= last; ++n) platform::writeTextLine(file, getLine(n));
    platform::closeFile(file);
    return !files::checkDiskError();
}

void saveTextCommand() {
    if (!files::chooseFile("TEKSTIN TALLETUS:"_cp, textPattern, textFileName)) return;
    if (!cutFileName.empty() && platform::sameFile(textFileName, cutFileName) &&
        !ui::askYesNo("Tiedosto lyheni latauksessa."_cp, "Tallennetaanko silti"_cp, "(K/E)?"_cp))
        return;
    if (!writeProgramFile(textFileName)) return;
    textModified = false;
    textSourceName = textFileName;
    if (platform::sameFile(textFileName, cutFileName)) cutFileName.clear();
}

void initProgramFiles() {
    lastLoadCut = LoadCut{};
    textSourceName.clear();
    cutFileName.clear();
}

bool askToSaveText() {
    if (!textModified) return false;
    if (!ui::askYesNo("Ohjelmaan viimeksi tehtyjä muutoksia EI ole talletettu."_cp,
                      "Haluatko tallentaa ohjelman"_cp, "(K/E)?"_cp))
        return false;
    saveTextCommand();
    return textModified;
}

void clearTextCommand() {
    if (!ui::askYesNo("Hävitetäänkö tämä teksti todellakin"_cp, ui::Text(), "(K/E)?"_cp)) return;
    if (askToSaveText()) return;
    clearText();
    cutFileName.clear();
    showSpan(1, 1, 0);
    textModified = false;
}

void loadTextCommand() {
    if (!files::chooseFile("TEKSTIN LATAUS:"_cp, textPattern, textFileName)) return;
    if (askToSaveText()) return;
    // A failed load has already replaced the text; the user decides whether to keep the rest.
    cutFileName.clear();
    if (readProgramFile(textFileName)) {
        textSourceName = textFileName;
        if (lastLoadCut.any()) {
            cutFileName = textFileName;
            ui::showInfo("Tiedosto oli liian suuri:"_cp,
                         "vain 999 ensimmäistä riviä ja 80 merkkiä riviltä luettiin."_cp,
                         ui::Text());
        }
    } else {
        // The remains of a failed load are not the file's text: a copy must not be named so.
        textSourceName.clear();
        clearTextCommand();
    }
    showSpan(1, 1, 0);
    textModified = false;
}

}  // namespace text
