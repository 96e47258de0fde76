#pragma once
// The plainest interpreter of the compiled records that the tests hold the real run against:
// one recursive activation per call and per loop body, one step at a time, no countdown, no
// observer, no hand-over. It knows the same ends and messages as the run, and the step limit:
// a paced instruction or a new iteration that would be step number limit + 1 ends the run
// before it.

#include <cstdint>

#include "compiler/instruction_code.h"
#include "platform/text.h"
#include "runtime/interpreter.h"
#include "world/world.h"

namespace run_testing {

struct ReferenceResult {
    runtime::RunEnd end = runtime::RunEnd::Finished;
    platform::Text message;
    compiler::Instruction endedBy{};  // the instruction whose end raised the message
    std::int64_t instructions = 0;
    std::int64_t iterations = 0;
};

// Runs program from its main entry on w; stepLimit 0 sets no limit. A program nested deeper
// than runtime::MaxActivations recurses as deep: run it on a large stack.
ReferenceResult referenceRun(const compiler::Program& program, world::World& w,
                             std::int64_t stepLimit);

}  // namespace run_testing
