#pragma once
// Karel itself, as each face runs it on its console: start-up in its fixed order, the main menu
// until the user leaves, then the screen cleared.

#include <string>
#include <vector>

#include "platform/application.h"

namespace shell {

class Karel final : public platform::Application {
  public:
    // Returns the exit code, 0.
    int run() override;
    std::vector<std::string> saveUnsavedWork() override;
};

}  // namespace shell
