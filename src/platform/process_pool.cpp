#include "platform/process_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// Below the server's own threads, which answer the other pupils.
constexpr int WorkerNiceness = 10;
// A request or an answer larger than this is a fault.
constexpr std::uint64_t MaxMessage = 64u << 20;

bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sendMessage(int fd, const std::string& message) {
    const std::uint64_t length = message.size();
    return writeAll(fd, reinterpret_cast<const char*>(&length), sizeof length) &&
           writeAll(fd, message.data(), message.size());
}

// Reads exactly size bytes before the deadline; false on the end, an error or the deadline.
bool readAll(int fd, char* bytes, std::size_t size,
             std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // Woken at least each minute, so that a far deadline never overflows the wait.
        const auto wait = std::min<std::chrono::milliseconds::rep>(left.count() + 1, 60'000);
        const int ready = ::poll(&p, 1, static_cast<int>(wait));
        // Nothing yet (or a signal): the deadline at the top decides whether to wait on.
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) return false;
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receiveMessage(int fd, std::string& message, std::chrono::steady_clock::time_point deadline) {
    std::uint64_t length = 0;
    if (!readAll(fd, reinterpret_cast<char*>(&length), sizeof length, deadline)) return false;
    if (length > MaxMessage) return false;
    message.assign(length, '\0');
    return readAll(fd, message.data(), message.size(), deadline);
}

// Above the standard descriptors: were one of the pair 0 or 1, the worker's dup2 onto itself
// would leave it close-on-exec, and the worker would start without its input or output.
bool socketPairAboveStandard(int pair[2]) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        if (pair[i] > 2) continue;
        const int moved = ::fcntl(pair[i], F_DUPFD_CLOEXEC, 3);
        ::close(pair[i]);
        pair[i] = moved;
    }
    if (pair[0] >= 0 && pair[1] >= 0) return true;
    for (int i = 0; i < 2; ++i)
        if (pair[i] >= 0) ::close(pair[i]);
    return false;
}

}  // namespace

ProcessPool::ProcessPool(std::vector<std::string> program, std::size_t workers,
                         std::size_t maxWaitingCallers)
    : command(std::move(program)),
      slots(workers == 0 ? 1 : workers),
      maxWaiting(maxWaitingCallers),
      starter([this] { startWorkers(); }) {
    for (Slot& slot : slots) start(slot);
}

ProcessPool::~ProcessPool() {
    {
        std::lock_guard lock(startMutex);
        stopping = true;
    }
    startAsked.notify_one();
    starter.join();
    for (Slot& slot : slots) end(slot);
}

// A worker ends when the thread that started it ends (that is what PR_SET_PDEATHSIG follows,
// not the process), so every worker is started by this one thread, which outlives them all:
// had a caller's thread started it, the worker would die the moment that thread ended, with
// some other caller's request in it.
void ProcessPool::startWorkers() {
    // Signals are for the process's own threads to take (a stop signal for its watcher); the
    // workers are given an empty mask of their own.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(startMutex);
    for (;;) {
        startAsked.wait(lock, [&] { return stopping || !toStart.empty(); });
        if (toStart.empty()) return;
        StartJob* job = toStart.front();
        toStart.pop_front();
        lock.unlock();
        job->started = spawn(*job->slot);
        job->error = errno;
        lock.lock();
        job->done = true;
        startFinished.notify_all();
    }
}

bool ProcessPool::start(Slot& slot) {
    StartJob job{&slot};
    std::unique_lock lock(startMutex);
    toStart.push_back(&job);
    startAsked.notify_one();
    startFinished.wait(lock, [&] { return job.done; });
    errno = job.error;
    return job.started;
}

bool ProcessPool::spawn(Slot& slot) {
    int pair[2];
    if (!socketPairAboveStandard(pair)) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    std::vector<char*> argv;
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The worker starts with no signal blocked and every one at its default, whatever the
    // server set for its own threads.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (failed != 0) {
        ::close(pair[0]);
        errno = failed;
        return false;
    }
    slot.pid = pid;
    slot.channel = pair[0];
    return true;
}

void ProcessPool::end(Slot& slot) {
    if (slot.pid <= 0) return;
    ::close(slot.channel);
    // An idle worker leaves as its input ends; one still at work is stopped.
    ::kill(slot.pid, SIGKILL);
    while (::waitpid(slot.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    slot.pid = -1;
    slot.channel = -1;
}

ProcessPool::Reply ProcessPool::call(const std::string& request, std::chrono::milliseconds limit) {
    Slot* slot = nullptr;
    {
        std::unique_lock lock(mutex);
        auto freeSlot = [&]() -> Slot* {
            for (Slot& s : slots)
                if (!s.busy) return &s;
            return nullptr;
        };
        if (!freeSlot() && waiting >= maxWaiting) return {End::Busy, "", "all workers busy"};
        ++waiting;
        freed.wait(lock, [&] { return (slot = freeSlot()) != nullptr; });
        --waiting;
        slot->busy = true;
    }
    Reply reply;
    // A worker that is found gone before it took the request (killed while it waited, say)
    // lost nothing of it: a new one is started and given the request, once.
    bool sent = false;
    std::string why = "no worker took the request";
    for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
        if (slot->pid <= 0 && !start(*slot)) {
            why = std::string("a worker cannot be started: ") + std::strerror(errno);
            break;
        }
        sent = sendMessage(slot->channel, request);
        if (!sent) end(*slot);
    }
    if (!sent) {
        reply.end = End::Unstarted;
        reply.failure = why;
    } else if (!receiveMessage(slot->channel, reply.bytes,
                               std::chrono::steady_clock::now() + limit)) {
        reply.failure = "the worker gave no answer in time or ended";
        reply.bytes.clear();
        end(*slot);
    } else {
        reply.end = End::Answered;
    }
    {
        std::lock_guard lock(mutex);
        slot->busy = false;
    }
    freed.notify_one();
    return reply;
}

int serveRequests(const std::function<std::string(const std::string&)>& handle,
                  std::size_t addressSpaceBytes) {
    // Should the server go while this one grades, it goes too; while it waits, the end of
    // its input ends it. (No check of the parent's number: a server that is process 1, as in a
    // container, or one under a subreaper is no sign of an orphan.)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::setpriority(PRIO_PROCESS, 0, WorkerNiceness);
    if (addressSpaceBytes > 0) {
        rlimit limit{addressSpaceBytes, addressSpaceBytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    std::string request;
    const auto never = std::chrono::steady_clock::time_point::max();
    while (receiveMessage(0, request, never)) {
        if (!sendMessage(1, handle(request))) return 1;
    }
    return 0;
}

}  // namespace platform
