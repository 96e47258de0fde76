#pragma once
// The interpreter: walks the compiled program from an entry, pacing each instruction (its
// word highlighted, the step delay or the single-step wait, a waiting key handled) and
// carrying it out on workingWorld.
//
// Every call of a new instruction and every iteration of a loop body is one activation. The
// activations live on a fixed stack of small frames rather than on the C++ stack, so the
// depth of a Karel program never depends on the stack the program was given; a run that
// would nest deeper than MaxActivations ends with a message.

#include <chrono>
#include <cstdint>
#include <optional>

#include "ui/text.h"

namespace runtime {

// Activations nested at most, the main program's own included.
constexpr int MaxActivations = 100'000;

struct RunOptions {
    // Nobody watches: no highlight, no pauses, no keys, and the end message is only recorded,
    // not shown.
    bool unattended = false;
    // Paced instructions plus loop iterations that a run may take; 0 sets no limit.
    std::int64_t stepLimit = 0;
    // A run still going at this time ends (looked at every few thousand steps); none if unset.
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
};

enum class RunEnd : std::uint8_t {
    Finished,     // the end of the main program, without TURNOFF
    TurnedOff,    // TURNOFF
    Failed,       // an action that could not be done, too deep a nesting, a damaged program
    Interrupted,  // Esc answered yes
    StepLimit,    // the step limit ran out
    TimeLimit,    // the deadline passed
};

// What a run did; workingWorld holds the world it left.
struct RunResult {
    RunEnd end = RunEnd::Finished;
    ui::Text message;               // the end message, empty when none was raised
    std::int64_t instructions = 0;  // paced instructions carried out
    std::int64_t iterations = 0;    // loop bodies started
};

// Runs the program from the record at entry until the main program's OpReturn, an end
// message or an interruption.
RunResult execute(int entry, const RunOptions& options = {});

// The test record at index, on workingWorld.
bool evaluateTest(int index);

}  // namespace runtime
