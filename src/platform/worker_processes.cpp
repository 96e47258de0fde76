/*
 * Runs numbered tasks in forked copies of this process and hands their outcomes to the caller in
 * index order. runInWorkers() builds a Pool, whose run() hires workers, polls their sockets and
 * delivers finished outcomes. A worker holds one index at a time and gets the next when its result
 * has been read in full. If it dies, the task it held is reported as failed and a replacement is
 * hired while indexes remain. When no worker can be had, the tasks run in the calling process.
 */
#include "platform/worker_processes.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// A task index goes to the worker as 8 bytes; a result comes back as its index and length
// (8 bytes each) and the bytes.
constexpr std::size_t HeaderBytes = 16;

// One slot of the pool. A channel of -1 marks an empty slot; task counts only while busy is set.
struct Worker {
    pid_t pid = -1;
    int channel = -1;  // this process's end of a socket pair with the worker
    bool busy = false;
    std::size_t task = 0;
    std::string received;
};

// send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a dead peer into a
// false return instead of a SIGPIPE.
bool sendAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receiveAll(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::recv(fd, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The worker's life: tasks until the caller sends no more, then an exit that runs none of the
// caller's exit handlers (they belong to the caller's process).
[[noreturn]] void serve(int channel, const std::function<std::string(std::size_t)>& task) {
    std::uint64_t index = 0;
    while (receiveAll(channel, &index, sizeof index)) {
        std::string result = task(static_cast<std::size_t>(index));
        std::uint64_t header[2] = {index, result.size()};
        if (!sendAll(channel, header, sizeof header) ||
            !sendAll(channel, result.data(), result.size()))
            break;
    }
    ::_exit(0);
}

// The worker starts with the caller's memory as it is at the fork, and what a task changes there
// stays there; only the returned string comes back. The caller closes its copy of ends[1], or the
// worker's death would not show as end of input.
bool spawn(Worker& worker, const std::vector<Worker>& others,
           const std::function<std::string(std::size_t)>& task) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    if (pid == 0) {
        // The other workers must see their end of input when the caller closes it.
        for (const Worker& w : others)
            if (w.channel >= 0) ::close(w.channel);
        ::close(ends[0]);
        serve(ends[1], task);
    }
    ::close(ends[1]);
    worker = Worker{};
    worker.pid = pid;
    worker.channel = ends[0];
    return true;
}

// Waits for the process and so reaps it; gives for example "exit status 3" or "signal 9 (Killed)".
// The channel must be closed first, so that a worker waiting for an index ends.
std::string endOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

void retire(Worker& worker) {
    if (worker.channel < 0) return;
    ::close(worker.channel);
    worker.channel = -1;
    endOf(worker.pid);
}

class Pool {
  public:
    Pool(std::size_t count, const std::function<std::string(std::size_t)>& work)
        : task(work), outcomes(count) {}

    void run(std::size_t workerCount,
             const std::function<void(std::size_t, const TaskOutcome&)>& collect);

  private:
    void hire(Worker& worker);
    void assign(Worker& worker);
    void readFrom(Worker& worker);
    void lose(Worker& worker);

    const std::function<std::string(std::size_t)>& task;
    // Empty until the task ends, and again once its outcome has been delivered.
    std::vector<std::optional<TaskOutcome>> outcomes;
    // Not resized after hiring starts: run() and the methods it calls hold references and pointers
    // into it.
    std::vector<Worker> workers;
    std::size_t next = 0;
};

void Pool::hire(Worker& worker) {
    if (!spawn(worker, workers, task)) {
        worker = Worker{};
        return;
    }
    assign(worker);
}

void Pool::assign(Worker& worker) {
    if (next >= outcomes.size()) {
        // Nothing left: the worker reads the end of its input and exits.
        ::shutdown(worker.channel, SHUT_WR);
        worker.busy = false;
        return;
    }
    std::uint64_t index = next++;
    // Set before sending, because lose() reads busy and task when the send fails.
    worker.busy = true;
    worker.task = static_cast<std::size_t>(index);
    if (!sendAll(worker.channel, &index, sizeof index)) lose(worker);
}

// A worker that died: its task ends without a result, and a new worker takes its place.
void Pool::lose(Worker& worker) {
    bool wasBusy = worker.busy;
    std::size_t lost = worker.task;
    ::close(worker.channel);
    worker.channel = -1;
    std::string why = endOf(worker.pid);
    if (wasBusy) outcomes[lost] = TaskOutcome{false, "", why};
    worker = Worker{};
    // The lost task is not tried again. hire(), assign() and lose() can call one another in a
    // chain, but each round uses up an index, so it ends.
    if (next < outcomes.size()) hire(worker);
}

void Pool::readFrom(Worker& worker) {
    char chunk[1 << 16];
    ssize_t n = ::read(worker.channel, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        // End of input is expected from an idle worker whose input was shut down; with a task or
        // part of a result outstanding it means the worker died.
        if (worker.busy || !worker.received.empty())
            lose(worker);
        else
            retire(worker);
        return;
    }
    worker.received.append(chunk, static_cast<std::size_t>(n));
    while (worker.received.size() >= HeaderBytes) {
        std::uint64_t header[2];
        std::memcpy(header, worker.received.data(), sizeof header);
        // A 5-byte result takes 16 + 5 = 21 bytes: with 18 received, 2 < 5 waits for the next
        // read; with 21 it is complete.
        if (worker.received.size() - HeaderBytes < header[1]) return;
        outcomes[header[0]] = TaskOutcome{true, worker.received.substr(HeaderBytes, header[1]), ""};
        worker.received.erase(0, HeaderBytes + header[1]);
        assign(worker);
    }
}

void Pool::run(std::size_t workerCount,
               const std::function<void(std::size_t, const TaskOutcome&)>& collect) {
    workers.resize(workerCount);
    for (Worker& w : workers) hire(w);
    std::size_t delivered = 0;
    while (delivered < outcomes.size()) {
        // Delivers strictly in order: if task 2 ends first, its outcome waits here until 0 and 1
        // are delivered.
        while (delivered < outcomes.size() && outcomes[delivered]) {
            collect(delivered, *outcomes[delivered]);
            outcomes[delivered].reset();
            ++delivered;
        }
        if (delivered == outcomes.size()) break;
        std::vector<pollfd> watched;
        std::vector<Worker*> owners;
        for (Worker& w : workers)
            if (w.channel >= 0) {
                watched.push_back({w.channel, POLLIN, 0});
                owners.push_back(&w);
            }
        // With no worker alive, the indexes below next all have their outcomes, so filling from
        // next on leaves no gap.
        if (watched.empty()) {
            // No worker could be started (or kept): the rest runs here.
            for (; next < outcomes.size(); ++next)
                outcomes[next] = TaskOutcome{true, task(next), ""};
            continue;
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < watched.size(); ++i)
            if (watched[i].revents != 0) readFrom(*owners[i]);
    }
    for (Worker& w : workers) retire(w);
}

}  // namespace

std::size_t availableProcessors() {
    cpu_set_t set;
    // The affinity mask counts the processors this process may use: 2 if it is pinned to 2 of 16.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

void runInWorkers(std::size_t count, std::size_t workers,
                  const std::function<std::string(std::size_t)>& task,
                  const std::function<void(std::size_t, const TaskOutcome&)>& collect) {
    // Workers beyond the number of tasks would idle: 8 for 3 tasks become 3. With at most one,
    // nothing is forked and each outcome is collected right after its task.
    workers = std::min(workers, count);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) collect(i, TaskOutcome{true, task(i), ""});
        return;
    }
    Pool(count, task).run(workers, collect);
}

}  // namespace platform
