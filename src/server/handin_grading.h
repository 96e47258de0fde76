#pragma once
// Grading hand-ins away from the server's threads: each program is graded by karel-check's
// grader (check/goal_grading.h) in one of a fixed number of worker processes, the server itself
// started again in its worker mode, so that an endless or hostile program costs one worker
// for at most its time limit and never the server or the other pupils.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "check/check_options.h"

namespace platform {
class ProcessPool;
}

namespace server {

struct GradingLimits {
    std::int64_t maxSteps = check::DefaultMaxSteps;
    double timeoutSeconds = 10;
};

struct GradeRequest {
    std::string world, goal, program;
    std::string file;  // the program's name as the pupil saved it
};

struct GradeResult {
    bool solved = false;
    std::string verdict;  // "oikein" or "väärin"
    std::string message;  // for the pupil, in Finnish
    std::vector<std::string> differences;
    std::int64_t steps = 0;
    std::string status;  // the line karel-check prints for it
};

// The worker's side: one encoded request in, one encoded result out.
std::string gradeEncoded(const std::string& request);

class Grading {
  public:
    // command: how to start a worker (the server binary and its worker-mode argument);
    // maxWaiting: hand-ins that may wait for a worker at once (each holds a thread of the
    // HTTP service while it waits).
    Grading(std::vector<std::string> command, std::size_t workers, GradingLimits limits,
            std::size_t maxWaiting);
    ~Grading();
    // Why a hand-in was not graded: not the program's doing, so nothing of it is to be kept.
    enum class NotGraded {
        Busy,         // every worker busy and too many hand-ins waiting already
        Unreachable,  // no worker could be started or reached
    };
    // A program that took its worker down is graded as a failed run.
    std::variant<GradeResult, NotGraded> grade(const GradeRequest& request);
    std::size_t workers() const;

  private:
    GradingLimits limits;
    std::unique_ptr<platform::ProcessPool> pool;
};

// The program's name as it is written for the grader: the pupil's own when it is a plain file
// name ending .KGB, else OHJELMA.KGB.
std::string programFileName(const std::string& file);

}  // namespace server
