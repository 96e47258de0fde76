#pragma once
// The real terminal behind the console interface (ncursesw).

namespace platform {

// Sets the terminal up, runs entry on the logic thread with this terminal as the console, and
// restores the terminal exactly as it was. Returns entry's result.
int runInTerminal(int (*entry)());

}  // namespace platform
