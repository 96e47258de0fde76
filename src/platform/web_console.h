#pragma once
// The browser page behind the console interface (WebAssembly). The page's script draws the
// cells once per animation frame, turns keydown events into PC keys and plays the tones; the
// program's blocking waits give the page its turn through Asyncify.

#include "platform/application.h"

namespace platform {

// The folder that is Karel's working directory in the page, kept in the browser's IndexedDB
// file by file and shared by the page's tabs (platform/shared_folder.h).
constexpr const char* PageFolder = "/karel";

// Loads the folder from the browser's storage (giving it the lesson's files it has not had),
// runs the application with the page as the console, waits until the storage has every change
// and tells the page the program has ended. Each time the page is hidden (or goes away) while
// the program runs, the application saves its unsaved work, and its notes go to the page.
// Returns the application's exit status.
int runInBrowser(Application& application);

}  // namespace platform
