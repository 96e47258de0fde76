#pragma once

namespace shell {

// The whole program on the console backend already installed: start-up in its fixed order,
// the main menu until the user leaves, then the screen cleared. Returns the exit code, 0.
int runKarel();

}  // namespace shell
