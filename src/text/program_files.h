#pragma once
// Program files (code page 437 text, lines ended by CR LF) and the text menu's load, save and
// clear commands with the question that offers to save unsaved changes.

#include <string>

#include "files/document.h"
#include "platform/text.h"
#include "text/program_file.h"

namespace text {

// What the last readProgramFile could not keep of its file.
extern LoadCut lastLoadCut;

// The file the text was last loaded from or saved to; empty when there was none. Unlike
// textFileName it changes only when a file was really read or written.
extern platform::Text textSourceName;

// The text becomes the file's lines (at most 999, each cut at 80) and one empty line; after a
// disk error (the box shown) it holds the lines read before it. False after a disk error.
// lastLoadCut tells what was cut; stamp, when given, gets the file as it was read.
bool readProgramFile(const platform::Text& name, platform::FileStamp* stamp = nullptr);
// The lines up to the last one that is not empty, each followed by CR LF.
std::string programFileBytes();
bool writeProgramFile(const platform::Text& name);

// The program text as the shared document commands see it.
files::Document& programDocument();

// A load that had to cut the file says so in a box; saving over that file later asks first.
void loadTextCommand();
void saveTextCommand();
void clearTextCommand();
// Start-up: no file behind the text.
void initProgramFiles();
// True when the caller must give up its action: the user chose to save and the text is still
// unsaved.
bool askToSaveText();

}  // namespace text
