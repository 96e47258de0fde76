#pragma once
// Drives the real program on the headless console: keys in, screen cells and state out.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/headless_console.h"
#include "shell/program.h"
#include "ui/keyboard.h"

namespace testing_support {

// Installs a fresh headless console for the lifetime of the object.
class Console {
  public:
    Console();
    ~Console();
    platform::HeadlessConsole& headless() { return console; }

    void press(ui::KeyEvent key) { console.pushKey(key); }
    // Queues a tap on cell (x, y).
    void tap(int x, int y) { console.pushKey(platform::pointerPress(x, y)); }
    void press(std::initializer_list<ui::KeyEvent> keys);
    // Queues the characters of a UTF-8 text as plain keys in CP437.
    void type(std::string_view utf8);

    // The cells of row y, columns from..to, as UTF-8.
    std::string rowText(int y, int from = 1, int to = 80) const;
    // The whole screen, one line per row, as UTF-8 (for failure messages).
    std::string screenText() const;
    std::uint8_t attrAt(int x, int y) const;
    std::uint8_t charAt(int x, int y) const;
    // Every cell a different character and attribute, so a wrong restore shows.
    static void fillRecognisably();

  protected:
    platform::HeadlessConsole console;
};

// Runs Karel (shell::Karel) on the headless console, as a face does. The constructor starts the
// program and returns when it first waits for a key.
class Session : public Console {
  public:
    struct Options {
        bool monochrome = false;
    };
    Session() : Session(Options{}) {}
    explicit Session(Options options);
    ~Session();
    // Runs the queued keys: returns when the program waits for a key or has ended.
    void run();
    // Queues the keys and runs them.
    void run(std::initializer_list<ui::KeyEvent> keys);
    bool ended() const { return console.programEnded(); }
    int exitCode() const { return console.exitCode(); }
    // The program, for what a face asks of it (the copies at a hang-up).
    shell::Karel& karel() { return program; }
    // Everything the program keeps, once it has started.
    shell::Workspace& workspace() { return program.workspace(); }
    const shell::Workspace& workspace() const { return program.workspace(); }

  private:
    shell::Karel program;
};

}  // namespace testing_support
