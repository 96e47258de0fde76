#pragma once
// World files (one 1674-byte World record, nothing else) and the world menu's load, save and
// clear commands with the question that offers to save unsaved changes.

#include <string>

#include "files/document.h"
#include "platform/text.h"
#include "world/world.h"

namespace world {

// w is changed only by a read that succeeded; false after a disk error (the box shown). stamp,
// when given, gets the file as it was read.
bool readWorldFile(World& w, const platform::Text& name, platform::FileStamp* stamp = nullptr);
bool writeWorldFile(const World& w, const platform::Text& name);

// The designed world as the shared document commands see it.
files::Document& worldDocument();

void loadWorldCommand();
void saveWorldCommand();
void clearWorldCommand();
// True when the caller must give up its action: the user chose to save and the world is still
// unsaved.
bool askToSaveWorld();

// Start-up: no name, the pattern "*.KAR".
void initWorldFiles();

}  // namespace world
