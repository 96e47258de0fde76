#include "text/program_files.h"

#include "files/disk_error.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "text/text_commands.h"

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

class ProgramDocument final : public files::Document {
  public:
    ProgramDocument()
        : Document(ProgramWords, textPattern, textFileName, textSourceName, textModified) {}

    std::string fileBytes() const override { return programFileBytes(); }
    bool read(const platform::Text& name, platform::FileStamp& stamp) override {
        return readProgramFile(name, &stamp);
    }
    bool readWasCut() const override { return lastLoadCut.any(); }
    bool failedReadChangesWork() const override { return true; }
    void clearWork() override { clearText(); }
    void showLoaded() override { showSpan(1, 1, 0); }
    void showCleared() override { showSpan(1, 1, 0); }
};

}  // namespace

LoadCut lastLoadCut;
platform::Text textSourceName;

bool readProgramFile(const platform::Text& name, platform::FileStamp* stamp) {
    ProgramFile loaded = readProgramLines(name);
    // From here on nothing is allocated: the text's lines have their room from the start.
    clearText();
    for (const platform::Text& line : loaded.lines) appendLoadedLine(line);
    lastLoadCut = loaded.cut;
    if (stamp != nullptr) *stamp = loaded.stamp;
    return !files::reportDiskError(loaded.error);
}

std::string programFileBytes() {
    int last = lineCount();
    while (last > 0 && getLine(last).empty()) --last;
    std::string bytes;
    for (int n = 1; n <= last; ++n) {
        bytes += getLine(n);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeProgramFile(const platform::Text& name) {
    return files::writeFile(name, programFileBytes());
}

files::Document& programDocument() {
    static ProgramDocument document;
    return document;
}

void loadTextCommand() { files::loadCommand(programDocument()); }
void saveTextCommand() { files::saveCommand(programDocument()); }
void clearTextCommand() { files::clearCommand(programDocument()); }
bool askToSaveText() { return files::askToSave(programDocument()); }

void initProgramFiles() {
    lastLoadCut = LoadCut{};
    textSourceName.clear();
    programDocument().cutFileName.clear();
    programDocument().sourceStamp = platform::FileStamp{};
}

}  // namespace text
