#pragma once
// Program files (code page 437 text, lines ended by CR LF) as the text menu's load, save and
// clear commands see them: the program text as a document.

#include <string>

#include "files/document.h"
#include "platform/text.h"
#include "text/editor_pane.h"
#include "text/program_file.h"
#include "text/program_text.h"

namespace text {

// The lines up to the last one that is not empty, each followed by CR LF.
std::string programFileBytes(const ProgramText& text);

// The program text as the shared document commands see it. A load that had to cut the file
// says so in a box; saving over that file later asks first.
class ProgramDocument final : public files::Document {
  public:
    // No file behind the text, the pattern "*.KGB".
    ProgramDocument(ui::Screen& screen, ProgramText& text, TextPane& pane);

    // What the last readProgramFile could not keep of its file.
    LoadCut lastLoadCut;

    // The text becomes the file's lines (at most 999, each cut at 80) and one empty line;
    // after a disk error (the box shown) it holds the lines read before it. False after a disk
    // error. lastLoadCut tells what was cut; stamp, when given, gets the file as it was read.
    bool readProgramFile(const platform::Text& name, platform::FileStamp* stamp = nullptr);

    std::string fileBytes() const override { return programFileBytes(text); }
    bool read(const platform::Text& name, platform::FileStamp& stamp) override {
        return readProgramFile(name, &stamp);
    }
    bool readWasCut() const override { return lastLoadCut.any(); }
    bool failedReadChangesWork() const override { return true; }
    void clearWork() override { text.clear(); }
    void showLoaded() override { pane.showSpan(1, 1, 0); }
    void showCleared() override { pane.showSpan(1, 1, 0); }

  private:
    ProgramText& text;
    TextPane& pane;
};

}  // namespace text
