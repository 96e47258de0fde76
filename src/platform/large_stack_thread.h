#pragma once
// Karel's logic runs on a thread of its own with a large stack, so that deeply nested programs
// and deep recursion never overflow the small stack a user's shell may have set (ulimit -s).

#include <cstddef>
#include <functional>

namespace platform {

constexpr std::size_t LogicStackBytes = std::size_t{1} << 30;  // reserved, touched only as used

class LargeStackThread {
  public:
    LargeStackThread() = default;
    LargeStackThread(const LargeStackThread&) = delete;
    LargeStackThread& operator=(const LargeStackThread&) = delete;
    ~LargeStackThread();

    // Starts body on a new thread; returns false when no thread could be made.
    bool start(std::function<void()> body, std::size_t stackBytes = LogicStackBytes);
    void join();
    bool running() const { return started; }

  private:
    static void* trampoline(void* self);
    std::function<void()> work;
    unsigned long handle = 0;
    bool started = false;
};

// Runs body on a large-stack thread and waits for it; falls back to the calling thread.
void runWithLargeStack(const std::function<void()>& body);

}  // namespace platform
