#include "platform/large_stack_thread.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/terminal_signals.h"

namespace platform {

namespace {

// What is left for the routine that gives up: its message box and the way back up. A small
// stack keeps at most half of itself back.
constexpr std::size_t StackReserve = 256 * 1024;

struct StackBounds {
    std::uintptr_t lowest = 0;  // 0: not known yet for this thread
    std::uintptr_t reserve = 0;
};

// Per thread, as stacks are: the check runs deep in the compiler's and the interpreter's
// recursion, where nothing is handed down to it.
thread_local StackBounds bounds;

void findStackBounds() {
    pthread_attr_t attributes;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &address, &size);
        pthread_attr_destroy(&attributes);
    }
    if (address == nullptr || size == 0) {
        // Unknown: never refuse, as before.
        bounds.lowest = 1;
        bounds.reserve = 0;
        return;
    }
    bounds.lowest = reinterpret_cast<std::uintptr_t>(address);
    bounds.reserve = std::min(StackReserve, size / 2);
}

// Bytes the process has mapped now, from /proc/self/statm; 0 when it cannot be told.
std::size_t mappedBytes() {
    int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    return static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) *
           static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::size_t stackRoomUnderLimits() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const std::size_t used = mappedBytes();
    const auto allowed = static_cast<std::size_t>(limit.rlim_cur);
    // Unknown use: the limit alone, halved like the rest.
    const std::size_t left = used < allowed ? allowed - used : 0;
    return left / 2;
}

LargeStackThread::~LargeStackThread() { join(); }

void* LargeStackThread::trampoline(void* self) {
    // A crash on this thread must still find a stack for the handler that restores the
    // terminal.
    AlternateSignalStack signalStack;
    static_cast<LargeStackThread*>(self)->work();
    return nullptr;
}

bool LargeStackThread::start(std::function<void()> body, std::size_t stackBytes,
                             std::size_t smallestBytes) {
    work = std::move(body);
    const std::size_t room = stackRoomUnderLimits();
    if (room != SIZE_MAX) {
#ifdef M_ARENA_MAX
        // One thread works at a time; an arena of its own would reserve 64 MiB of the little
        // address space there is.
        ::mallopt(M_ARENA_MAX, 1);
#endif
        stackBytes = std::min(stackBytes, room);
    }
    for (std::size_t size = stackBytes; !started && size >= smallestBytes; size /= 2) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_t thread;
        started = pthread_attr_setstacksize(&attributes, size) == 0 &&
                  pthread_create(&thread, &attributes, &LargeStackThread::trampoline, this) == 0;
        pthread_attr_destroy(&attributes);
        if (started) {
            handle = thread;
            granted = size;
        }
    }
    return started;
}

void LargeStackThread::join() {
    if (!started) return;
    pthread_join(static_cast<pthread_t>(handle), nullptr);
    started = false;
}

namespace {

// The calling thread's stack as the limit gives it; SIZE_MAX without one.
std::size_t ownStackBytes() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

bool runWithLargeStack(const std::function<void()>& body) {
    const std::size_t own = ownStackBytes();
    {
        LargeStackThread thread;
        if (thread.start(body, LogicStackBytes, std::min(SmallestLogicStackBytes, own)))
            return true;
    }
    if (own >= SmallestLogicStackBytes) {
        body();
        return true;
    }
    // A small stack of its own and little address space: a thread smaller than the usual
    // least, if it still has more than the caller.
    {
        LargeStackThread thread;
        if (own < LeastStackBytes && thread.start(body, SmallestLogicStackBytes, LeastStackBytes))
            return true;
    }
    if (own < LeastStackBytes) return false;
    body();
    return true;
}

std::string noRoomForStack(const char* who) {
    std::string limits;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        limits = "ulimit -v " + std::to_string(limit.rlim_cur / 1024);
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        limits += (limits.empty() ? "" : ", ") + std::string("ulimit -s ") +
                  std::to_string(limit.rlim_cur / 1024);
    return std::string(who) + ": muisti ei riitä" + (limits.empty() ? "" : " (" + limits + ")") +
           ".";
}

bool stackRunningOut() {
    if (bounds.lowest == 0) findStackBounds();
    // The frame address, not a local's: a sanitizer may keep locals off the stack.
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here < bounds.lowest + bounds.reserve;
}

}  // namespace platform
