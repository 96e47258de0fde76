/*
 * Grades one program by filling Options directly and passing both worlds to a ProgramGrader; a
 * world or goal that cannot be read ends the call early, with graded still false and the reason in
 * problems.
 */
#include "check/goal_grading.h"

#include <optional>

#include "check/program_grader.h"
#include "world/world_record.h"

namespace check {

GoalGraded gradeAgainstGoal(const std::string& worldFile, const std::string& goalFile,
                            const std::string& programFile, std::int64_t maxSteps,
                            double timeoutSeconds) {
    GoalGraded g;
    Options options;
    options.worldFile = worldFile;
    options.goalFile = goalFile;
    // Set together with goalFile, a pair parseOptions refuses. Options built here go through none
    // of its checks, so the ranges of maxSteps and timeoutSeconds are not tested either.
    options.expectGoal = true;
    options.maxSteps = maxSteps;
    options.timeoutSeconds = timeoutSeconds;
    world::World start{};
    std::optional<world::World> goal;
    if (int error = world::readWorldRecord(start, worldFile, nullptr, platform::Names::Os)) {
        g.problems = problem("world file", worldFile, reasonOf(error, worldFile));
        return g;
    }
    if (int error =
            world::readWorldRecord(goal.emplace(), goalFile, nullptr, platform::Names::Os)) {
        g.problems = problem("goal world file", goalFile, reasonOf(error, goalFile));
        return g;
    }
    const ReportSubject subject{worldFile, goalFile};
    const ProgramGrader grader(options, start, goal, subject);
    g.result = grader.result(programFile, g.problems);
    g.line = formatResult(g.result, Format::Text, 1, subject);
    // Means that both worlds were read, not that the program passed.
    g.graded = true;
    return g;
}

}  // namespace check
