#pragma once
// SIGTERM (a service manager's stop) and SIGINT (Ctrl-C) as a call on a thread of their own,
// so that the server can drain its requests and exit as it decides, not at a random point.

#include <atomic>
#include <functional>
#include <thread>

namespace platform {

class StopSignals {
  public:
    // Blocks both signals in the calling thread and every thread it starts afterwards (so make
    // it before any), then calls onStop on a watching thread when the first arrives.
    explicit StopSignals(std::function<void()> onStop);
    // Ends the watching thread; onStop is not called from then on.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    std::atomic<bool> ending{false};
    std::thread watcher;
};

}  // namespace platform
