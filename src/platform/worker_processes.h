#pragma once
// Many independent tasks at once, each in a worker process: a task that crashes, or that
// runs out of memory under an address-space limit (each worker has a limit of its own), takes
// only its own result with it. Each worker is forked from the caller, so a task finds in it
// whatever the caller had set up before the call.

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// The processors this process may run on.
std::size_t availableProcessors();

struct TaskOutcome {
    bool completed = false;  // false: the worker ended without handing back a result
    std::string result;      // the task's bytes, when completed
    std::string failure;     // why not, when not completed ("signal 11", "exit status 3")
};

// Runs task(0) .. task(count - 1) in up to `workers` forked processes, each taking the next
// index as soon as it is free, and calls collect for every index in ascending order, each as
// soon as it and all before it are done. A worker that dies takes only its task with it; a
// new one carries on. With one worker (or one task) everything runs in this process.
void runInWorkers(std::size_t count, std::size_t workers,
                  const std::function<std::string(std::size_t)>& task,
                  const std::function<void(std::size_t, const TaskOutcome&)>& collect);

}  // namespace platform
