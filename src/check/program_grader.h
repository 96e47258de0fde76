#pragma once
// Grading one program: read, compiled and run on a world of its own from the start world,
// then compared with the goal and formatted. Nothing is kept between programs and nothing is
// shared but what the grader was made with, so programs may be graded one after the other or
// side by side, on threads or in worker processes, with the same bytes as the result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "check/check_options.h"
#include "check/report_format.h"
#include "world/world.h"

namespace check {

constexpr auto WorldBytes = static_cast<std::int64_t>(sizeof(world::World));

// What grading one program gives: its lines for standard output and standard error, the exit
// status it calls for and that of its result alone (a world that --save-final could not write
// leaves the result as it was).
struct Graded {
    int status = 0;
    int resultStatus = 0;
    std::string out;
    std::string err;
};

class ProgramGrader {
  public:
    // All four outlive the grader.
    ProgramGrader(const Options& o, const world::World& startWorld,
                  const std::optional<world::World>& goalWorld, const ReportSubject& about)
        : options(o), start(startWorld), goal(goalWorld), subject(about) {}

    // The program in file, the number-th of the report (counted from 1).
    Graded grade(const std::string& file, std::size_t number) const;
    // The same run's result itself, for a caller that words it in its own way.
    ProgramResult result(const std::string& file, std::string& err) const;

  private:
    ProgramResult runWithin(const std::string& file, world::World& w, std::string& err) const;
    ProgramResult run(const std::string& file, world::World& w, std::string& err,
                      bool& reading) const;

    const Options& options;
    const world::World& start;
    const std::optional<world::World>& goal;
    const ReportSubject& subject;
};

// Why a file named path could not be used, for the error number the readers gave.
std::string reasonOf(int error, const std::string& path);
// The line on standard error that names a file (what: "program file", "world file", ...) and
// its problem.
std::string problem(const char* what, const std::string& path, const std::string& reason);

}  // namespace check
