/*
 * Plays a scripted key queue and a virtual clock to a program, and trades control between that
 * program's thread and the test's. The flag programsTurn, guarded by lock, says which side may
 * run; the script, clock and tone record are touched without the lock, because the other side is
 * blocked in a wait meanwhile. A blocking read on an empty script gives the turn to the test, and
 * resume gives it back. Stopping uses the same handover, but the wait then ends in an exception.
 */
#include "platform/headless_console.h"

namespace platform {

HeadlessConsole::HeadlessConsole() = default;

HeadlessConsole::~HeadlessConsole() { stopProgram(); }

void HeadlessConsole::pushKey(KeyPress key, int polls, std::uint64_t atMs) {
    script.push_back({key, polls, atMs});
}

void HeadlessConsole::pushKeys(std::initializer_list<KeyPress> keys) {
    for (const KeyPress& key : keys) pushKey(key);
}

bool HeadlessConsole::frontReady() const {
    return !script.empty() && script.front().polls <= 0 && script.front().atMs <= clock;
}

bool HeadlessConsole::keyWaiting() {
    // Only the program thread can be judged hung; a test polling directly is never interrupted
    // here.
    if (++pollsWithoutRead > pollLimit && std::this_thread::get_id() == programThread) {
        hangDetected = true;
        throw HeadlessStop{};
    }
    // A key pushed with polls 2 answers false twice and can be seen by the third call. Polling
    // does not move the clock, so a later atMs still holds the key back.
    if (!script.empty() && script.front().polls > 0) {
        --script.front().polls;
        return false;
    }
    return frontReady();
}

// The screen is shown wherever the test may look at it: each key read, wait and pause.
KeyPress HeadlessConsole::readKeyPress() {
    paintFrame();
    if (beforeKeyRead) beforeKeyRead();
    // A loop, since the test may resume without adding a key. Off the program thread nobody could
    // add one, so the read throws instead of blocking forever.
    while (script.empty()) {
        if (std::this_thread::get_id() != programThread) throw HeadlessStop{};
        handBackToTest();
    }
    ScriptedKey next = script.front();
    script.pop_front();
    if (next.atMs > clock) clock = next.atMs;
    pollsWithoutRead = 0;
    return next.key;
}

// The keys typed so far: the front once ready, and behind it every key that needs neither more
// polls nor a later time.
bool HeadlessConsole::takeWaitingKey(KeyPress key) {
    if (!keyWaiting()) return false;
    for (auto k = script.begin(); k != script.end(); ++k) {
        if (k != script.begin() && (k->polls > 0 || k->atMs > clock)) break;
        if (k->key == key) {
            script.erase(k);
            pollsWithoutRead = 0;
            return true;
        }
    }
    return false;
}

void HeadlessConsole::waitForKey() {
    paintFrame();
    while (script.empty()) {
        if (std::this_thread::get_id() != programThread) throw HeadlessStop{};
        handBackToTest();
    }
    // Waiting lets the time pass and the polls happen that the key was scripted after.
    ScriptedKey& next = script.front();
    next.polls = 0;
    if (next.atMs > clock) clock = next.atMs;
    pollsWithoutRead = 0;
}

void HeadlessConsole::toneOn(int hertz) {
    tones.push_back(hertz);
    // Tones 440 and 880 without a toneOff between them record two frequencies but one bell.
    if (!sounding) ++bells;
    sounding = true;
}

void HeadlessConsole::toneOff() { sounding = false; }

void HeadlessConsole::pause(int milliseconds) {
    paintFrame();
    if (milliseconds > 0) clock += static_cast<std::uint64_t>(milliseconds);
    if (onPause) onPause(milliseconds);
}

int HeadlessConsole::randomBelow(int bound) {
    // The distribution needs a range that is not empty; this path also leaves the generator's
    // sequence unchanged.
    if (bound <= 1) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(random);
}

void HeadlessConsole::handBackToTest() {
    std::unique_lock<std::mutex> guard(lock);
    programsTurn = false;
    turnChanged.notify_all();
    turnChanged.wait(guard, [this] { return programsTurn; });
    if (stopRequested) throw HeadlessStop{};
}

void HeadlessConsole::waitForProgram() {
    std::unique_lock<std::mutex> guard(lock);
    turnChanged.wait(guard, [this] { return !programsTurn; });
}

void HeadlessConsole::startProgram(std::function<int()> entry) {
    stopProgram();
    ended = false;
    hangDetected = false;
    stopRequested = false;
    exitStatus = -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set before the thread starts, or waitForProgram below could return before entry has run.
        programsTurn = true;
    }
    thread.start([this, entry] {
        programThread = std::this_thread::get_id();
        int status = -1;
        bool stopped = false;
        try {
            status = entry();
        } catch (const HeadlessStop&) {
            stopped = true;
        }
        std::lock_guard<std::mutex> guard(lock);
        // An unwound program has no status of its own, so exitStatus stays -1.
        if (!stopped) exitStatus = status;
        ended = true;
        programsTurn = false;
        turnChanged.notify_all();
    });
    waitForProgram();
}

void HeadlessConsole::resume() {
    if (!programRunning()) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        programsTurn = true;
    }
    turnChanged.notify_all();
    waitForProgram();
}

void HeadlessConsole::stopProgram() {
    if (!thread.running()) return;
    if (!ended) {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopRequested = true;
            programsTurn = true;
        }
        turnChanged.notify_all();
        waitForProgram();
    }
    thread.join();
    // The system may reuse a joined thread's id; the default id matches no running thread.
    programThread = std::thread::id();
}

}  // namespace platform
