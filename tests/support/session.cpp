#include "support/session.h"

#include "shell/program.h"

namespace testing_support {

Session::Session(Options options) {
    console.monochromeDisplay = options.monochrome;
    console.startProgram([] { return shell::runKarel(); });
}

Session::~Session() { console.stopProgram(); }

void Session::run() { console.resume(); }

void Session::run(std::initializer_list<ui::KeyEvent> keys) {
    press(keys);
    run();
}

}  // namespace testing_support
