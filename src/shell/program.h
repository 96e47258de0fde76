#pragma once
// Karel itself, as each face runs it on its console: start-up in its fixed order (the making
// of its workspace), the main menu until the user leaves, then the screen cleared.

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "shell/workspace.h"

namespace shell {

class Karel final : public platform::Application {
  public:
    Karel();
    ~Karel() override;

    // Returns the exit code, 0.
    int run() override;
    // The workspace outlives a run that ended by running out of memory, so that its work can
    // still be copied.
    std::vector<std::string> saveUnsavedWork() override;

    // The workspace of the run, once it has started.
    bool started() const { return work != nullptr; }
    Workspace& workspace() { return *work; }
    const Workspace& workspace() const { return *work; }

  private:
    // On the heap: the program text alone is larger than a small thread stack.
    std::unique_ptr<Workspace> work;
};

}  // namespace shell
