#pragma once
// What a face runs on its console: the program, and what it does when its console goes away.
// The face hands it to the console it starts (runInTerminal, runInBrowser), which calls it.

#include <string>
#include <vector>

namespace platform {

class Application {
  public:
    virtual ~Application() = default;
    // The whole program on the console installed; returns its exit status.
    virtual int run() = 0;
    // The terminal hung up or the program was told to end (it ends once this returns), or the
    // page was hidden: copies of the unsaved work. Called outside any signal handler, while
    // run() waits or after it has ended by running out of memory. Returns the lines for the
    // user: the terminal writes them to standard error once it is restored, the page keeps
    // them beside it.
    virtual std::vector<std::string> saveUnsavedWork() { return {}; }
};

}  // namespace platform
