#pragma once
// A fixed number of worker processes, each a program started once (with posix_spawn, safe in
// a process with many threads) that answers requests one at a time on its standard input and
// output. A caller waits for a free worker; a worker that dies or overruns its time is killed
// and started again, taking only that request with it. The workers run at a lower priority
// than the caller, so that their work never slows the caller's own threads.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class ProcessPool {
  public:
    // command: the program and its arguments. maxWaiting: callers that may wait for a worker
    // at once; one more is refused at once.
    ProcessPool(std::vector<std::string> command, std::size_t workers, std::size_t maxWaiting);
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    // Lost: the worker took the request with it; Unstarted: no worker could be started for it
    // or took it (the request never reached one, so nothing of its own failed).
    enum class End { Answered, Busy, Lost, Unstarted };
    struct Reply {
        End end = End::Lost;
        std::string bytes;    // the answer, when answered
        std::string failure;  // why not ("killed after 15 s", "the worker ended")
    };
    // limit: from the moment a worker takes the request.
    Reply call(const std::string& request, std::chrono::milliseconds limit);

    std::size_t size() const { return slots.size(); }

  private:
    struct Slot {
        int pid = -1;
        int channel = -1;
        bool busy = false;
    };
    struct StartJob {
        Slot* slot;
        bool done = false;
        bool started = false;
        int error = 0;
    };
    bool start(Slot& slot);  // on the starter thread
    bool spawn(Slot& slot);
    void startWorkers();
    static void end(Slot& slot);

    std::vector<std::string> command;
    std::vector<Slot> slots;
    std::size_t maxWaiting;
    std::size_t waiting = 0;
    std::mutex mutex;
    std::condition_variable freed;
    std::mutex startMutex;
    std::condition_variable startAsked, startFinished;
    std::deque<StartJob*> toStart;
    bool stopping = false;
    std::thread starter;  // last: it starts once all the rest is there
};

// The worker's side: lowers its own priority, ends with the process that started it, and
// answers each request on standard input with handle's bytes on standard output until the
// input ends. addressSpaceBytes: a limit of its memory, 0 for none. Returns the exit status.
int serveRequests(const std::function<std::string(const std::string&)>& handle,
                  std::size_t addressSpaceBytes);

}  // namespace platform
