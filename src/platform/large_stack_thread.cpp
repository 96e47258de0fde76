#include "platform/large_stack_thread.h"

#include <pthread.h>

namespace platform {

LargeStackThread::~LargeStackThread() { join(); }

void* LargeStackThread::trampoline(void* self) {
    static_cast<LargeStackThread*>(self)->work();
    return nullptr;
}

bool LargeStackThread::start(std::function<void()> body, std::size_t stackBytes) {
    work = std::move(body);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    started = pthread_create(&thread, &attributes, &LargeStackThread::trampoline, this) == 0;
    pthread_attr_destroy(&attributes);
    if (started) handle = thread;
    return started;
}

void LargeStackThread::join() {
    if (!started) return;
    pthread_join(static_cast<pthread_t>(handle), nullptr);
    started = false;
}

void runWithLargeStack(const std::function<void()>& body) {
    LargeStackThread thread;
    if (!thread.start(body)) body();
}

}  // namespace platform
