#pragma once
// SIGTERM (a service manager's stop) and SIGINT (Ctrl-C) as a call on a thread of their own,
// so that the server can drain its requests and exit as it decides, not at a random point.

#include <functional>

namespace platform {

// Blocks both signals in the calling thread and every thread it starts afterwards (so call it
// before any), then calls onStop on a watching thread when the first arrives.
void onStopSignal(std::function<void()> onStop);

}  // namespace platform
