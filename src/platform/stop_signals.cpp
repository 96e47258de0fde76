#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace platform {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher = std::thread([this, set, onStop = std::move(onStop)] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        if (!ending) onStop();
    });
}

StopSignals::~StopSignals() {
    ending = true;
    // A signal of its own wakes the watcher if no stop signal came; one that came has ended it.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
}

}  // namespace platform
