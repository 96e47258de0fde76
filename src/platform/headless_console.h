#pragma once
// The console of the tests and the benchmarks: cells in memory, a scripted queue of keys, a
// virtual clock (pauses and flashes take no real time) and a record of every tone. (karel-check
// has no console at all.)
//
// A test can run the real program entry on it. The program then runs on a thread of its own,
// but never at the same time as the test: whenever the program waits for a key that the script
// does not hold, control goes back to the test, which may look at the screen and the state,
// add keys and resume. Ending the test unwinds a waiting program with HeadlessStop.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/large_stack_thread.h"

namespace platform {

// Thrown inside the program's thread when the test ends while the program waits, and when the
// program is judged to hang; it unwinds the program back to HeadlessConsole.
struct HeadlessStop {};

class HeadlessConsole : public Backend {
  public:
    HeadlessConsole();
    ~HeadlessConsole() override;

    // The key script. A key becomes ready once the program has polled for keys `polls` times
    // and the virtual clock has reached `atMs`; a blocking read takes it at once, advancing the
    // clock if needed. A tap is scripted as its pointer press (platform::pointerPress).
    void pushKey(KeyPress key, int polls = 0, std::uint64_t atMs = 0);
    void pushKeys(std::initializer_list<KeyPress> keys);
    std::size_t pendingKeys() const { return script.size(); }
    void clearKeys() { script.clear(); }

    std::uint64_t now() const { return clock; }
    // Runs on the program's thread after each pause, with the pause's length.
    std::function<void(int)> onPause;
    // Runs on the reading thread each time a key is about to be read, before the script is
    // looked at: a soak checks the program's state there and may push the next key.
    std::function<void()> beforeKeyRead;

    std::vector<int> tones;  // every frequency set, in order
    int bells = 0;           // tone starts after silence: one per beep
    bool monochromeDisplay = false;
    bool touchDisplay = false;
    CellArea typing;  // the typing area the program set last

    // Polls without a key read, after which a program that waits for nothing counts as hung.
    std::uint64_t pollLimit = 200'000'000;

    // Runs entry on the program thread until it waits for a key the script lacks, or ends.
    void startProgram(std::function<int()> entry);
    // Continues a waiting program (after adding keys) until it waits again or ends.
    void resume();
    // Unwinds a waiting program; nothing happens when none runs.
    void stopProgram();
    bool programRunning() const { return thread.running() && !ended; }
    bool programEnded() const { return ended; }
    int exitCode() const { return exitStatus; }
    bool hung() const { return hangDetected; }

    // Backend
    bool monochrome() override { return monochromeDisplay; }
    bool keyWaiting() override;
    KeyPress readKeyPress() override;
    bool pointerFirst() override { return !script.empty() && script.front().key.isPointer(); }
    bool takeWaitingKey(KeyPress key) override;
    void waitForKey() override;
    void toneOn(int hertz) override;
    void toneOff() override;
    void pause(int milliseconds) override;
    int randomBelow(int bound) override;
    void disableBreak() override {}
    bool touchFirst() override { return touchDisplay; }
    void typingArea(CellArea area) override { typing = area; }

  private:
    struct ScriptedKey {
        KeyPress key;
        int polls;
        std::uint64_t atMs;
    };
    bool frontReady() const;
    void handBackToTest();  // program thread: wait until the test resumes it
    void waitForProgram();  // test thread: wait until the program waits or ends

    std::deque<ScriptedKey> script;
    std::uint64_t clock = 0;
    std::uint64_t pollsWithoutRead = 0;
    bool sounding = false;
    std::mt19937 random{1};

    std::mutex lock;
    std::condition_variable turnChanged;
    bool programsTurn = false;
    bool stopRequested = false;
    bool ended = false;
    bool hangDetected = false;
    int exitStatus = -1;
    std::thread::id programThread;
    LargeStackThread thread;
};

}  // namespace platform
