#pragma once
// One program graded on a task's world against its goal, as `karel-check --expect-goal` grades
// it (the same reading, run, limits and comparison), for a caller that keeps the result rather
// than prints it: the class server's hand-ins.

#include <cstdint>
#include <string>

#include "check/check_options.h"
#include "check/report_format.h"

namespace check {

struct GoalGraded {
    bool graded = false;  // false: the world or the goal could not be read (see problems)
    ProgramResult result;
    std::string line;      // the result's line in karel-check's text format
    std::string problems;  // what karel-check would write to standard error
};

GoalGraded gradeAgainstGoal(const std::string& worldFile, const std::string& goalFile,
                            const std::string& programFile, std::int64_t maxSteps,
                            double timeoutSeconds);

}  // namespace check
