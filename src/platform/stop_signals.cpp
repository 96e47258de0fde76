#include "platform/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace platform {

void onStopSignal(std::function<void()> onStop) {
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::thread([stopping, onStop = std::move(onStop)] {
        int signal = 0;
        while (sigwait(&stopping, &signal) != 0) {
        }
        onStop();
    }).detach();
}

}  // namespace platform
