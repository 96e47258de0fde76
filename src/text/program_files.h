#pragma once
// Program files (code page 437 text, lines ended by CR LF) and the text menu's load, save and
// clear commands with the question that offers to save unsaved changes.

#include "ui/text.h"

namespace text {

// The text becomes the file's lines (at most 999, each cut at 80) and one empty line; after a
// disk error (the box shown) it holds the lines read before it. False after a disk error.
bool readProgramFile(const ui::Text& name);
// The lines up to the last one that is not empty, each followed by CR LF.
bool writeProgramFile(const ui::Text& name);

void loadTextCommand();
void saveTextCommand();
void clearTextCommand();
// True when the caller must give up its action: the user chose to save and the text is still
// unsaved.
bool askToSaveText();

}  // namespace text
