#include "support/session.h"

#include "platform/file_system.h"

namespace testing_support {

Session::Session(Options options) {
    // As the terminal's face starts: a write beyond a limit fails, it ends nothing.
    platform::ignoreWriteSignals();
    console.monochromeDisplay = options.monochrome;
    console.startProgram([this] { return program.run(); });
}

Session::~Session() { console.stopProgram(); }

void Session::run() { console.resume(); }

void Session::run(std::initializer_list<ui::KeyEvent> keys) {
    press(keys);
    run();
}

}  // namespace testing_support
