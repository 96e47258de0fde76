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

}  // namespace

bool readProgramFile(const ui::Text& name) {
    clearText();
    platform::FileHandle file;
    // Unlike the other routines this one must know whether the file opened before it reads.
    if (platform::openForReading(file, name)) {
        ui::Text line;
        while (!platform::endOfText(file) && platform::readTextLine(file, line, ReadLineLength))
            appendLoadedLine(line);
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
    if (writeProgramFile(textFileName)) textModified = false;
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
    showSpan(1, 1, 0);
    textModified = false;
}

void loadTextCommand() {
    if (!files::chooseFile("TEKSTIN LATAUS:"_cp, textPattern, textFileName)) return;
    if (askToSaveText()) return;
    // A failed load has already replaced the text; the user decides whether to keep the rest.
    if (!readProgramFile(textFileName)) clearTextCommand();
    showSpan(1, 1, 0);
    textModified = false;
}

}  // namespace text
