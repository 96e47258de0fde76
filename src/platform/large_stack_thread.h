#pragma once
// Karel's logic runs on a thread of its own with a large stack, so that deeply nested programs
// and deep recursion never overflow the small stack a user's shell may have set (ulimit -s).
// Under an address-space limit (ulimit -v) the stack takes at most half of what the limit
// leaves, so the heap keeps the other half; recursion that could still run out asks
// stackRunningOut before it goes deeper.

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

constexpr std::size_t LogicStackBytes = std::size_t{1} << 30;  // reserved, touched only as used
// Below this a thread of its own gains little over the caller's stack.
constexpr std::size_t SmallestLogicStackBytes = std::size_t{4} << 20;
// Below this no stack is used at all: Karel's start-up (the terminal's description, the
// screen) and the grader's need about this much before any recursion of a program.
constexpr std::size_t LeastStackBytes = std::size_t{512} << 10;

class LargeStackThread {
  public:
    LargeStackThread() = default;
    LargeStackThread(const LargeStackThread&) = delete;
    LargeStackThread& operator=(const LargeStackThread&) = delete;
    ~LargeStackThread();

    // Starts body on a new thread with a stack of stackBytes (or of stackRoomUnderLimits, when
    // that is less), or of half as much, and so on down to smallestBytes, whichever the limits
    // allow first; false when no thread could be made.
    bool start(std::function<void()> body, std::size_t stackBytes = LogicStackBytes,
               std::size_t smallestBytes = SmallestLogicStackBytes);
    void join();
    bool running() const { return started; }
    // The stack the running thread got.
    std::size_t stackBytes() const { return granted; }

  private:
    static void* trampoline(void* self);
    std::function<void()> work;
    unsigned long handle = 0;
    std::size_t granted = 0;
    bool started = false;
};

// Half of the address space that the limit leaves unmapped now; SIZE_MAX without a limit.
std::size_t stackRoomUnderLimits();

// Runs body on a large-stack thread and waits for it, or on the calling thread where its stack
// is as large as what a thread could have. When neither stack has LeastStackBytes (a small
// ulimit -s together with an address space too small for a thread), body does not run: false.
bool runWithLargeStack(const std::function<void()>& body);

// The line that says so: "<who>: muisti ei riitä (ulimit -v N, ulimit -s N)." with the limits
// there are.
std::string noRoomForStack(const char* who);

// True when the calling thread's stack has less left than deep recursion may use safely: a
// recursive routine checks it before each level and gives up in order instead of crashing.
bool stackRunningOut();

}  // namespace platform
