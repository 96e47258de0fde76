#pragma once
// The real terminal behind the console interface (ncursesw).

#include "platform/application.h"

namespace platform {

// Sets the terminal up, runs the application on the logic thread with this terminal as the
// console, and restores the terminal exactly as it was. When the terminal hangs up, the program
// is told to end or memory runs out, the application saves its unsaved work first. Returns its
// exit status.
int runInTerminal(Application& application);

}  // namespace platform
