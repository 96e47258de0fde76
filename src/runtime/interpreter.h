#pragma once
// The interpreter: walks a compiled program from an entry and carries it out on the world it
// is given, which it only changes: whoever shows the world draws it when the run hands over.
// A run owns all its state (its activations, its settings, the stop request) and tells a
// RunObserver what a face may want to show: the paced instruction, the moment to look at the
// keys, the end. It draws nothing and waits for nothing itself, so runs of their own programs
// on their own worlds may go on side by side on several threads.
//
// Every call of a new instruction and every iteration of a loop body is one activation. The
// activations live on a fixed stack of small frames rather than on the C++ stack, so the
// depth of a Karel program never depends on the stack the program was given; a run that
// would nest deeper than MaxActivations ends with a message.
//
// A run carries out the records as compiler::fuse() makes them when the run is made, each
// instruction one record with its test and targets.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "compiler/instruction_code.h"
#include "platform/text.h"
#include "world/world.h"

namespace runtime {

// Activations nested at most, the main program's own included.
constexpr int MaxActivations = 100'000;
// A step delay no speed key gives: each instruction waits for a key instead.
constexpr std::int16_t StepModeDelay = 180;

// What a face may change while the run goes on.
struct RunSettings {
    bool highlight = true;                   // each paced instruction's word is shown
    std::int16_t stepDelay = StepModeDelay;  // milliseconds before each paced instruction
    bool stopRequested = false;              // the run ends after the instruction at hand
    // Paced instructions plus loop iterations that a run may take; 0 sets no limit.
    std::int64_t stepLimit = 0;
    // A run still going at this time ends (looked at every few thousand steps); none if unset.
    std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;

    bool stepMode() const { return stepDelay == StepModeDelay; }
    // Whether every paced instruction goes to the observer first.
    bool paced() const { return highlight || stepDelay > 0; }
};

// For a run that nobody watches: no highlight and no delay, so nothing paces it.
inline RunSettings unattendedSettings(std::int64_t stepLimit = 0) {
    RunSettings settings;
    settings.highlight = false;
    settings.stepDelay = 0;
    settings.stepLimit = stepLimit;
    return settings;
}

enum class RunEnd : std::uint8_t {
    Finished,     // the end of the main program, without TURNOFF
    TurnedOff,    // TURNOFF
    Failed,       // an action that could not be done, too deep a nesting, a damaged program
    Interrupted,  // a stop was requested (Esc answered yes)
    StepLimit,    // the step limit ran out
    TimeLimit,    // the deadline passed
};

// What a run did; the run's world is as the program left it.
struct RunResult {
    RunEnd end = RunEnd::Finished;
    platform::Text message;         // the end message, empty when none was raised
    std::int64_t instructions = 0;  // paced instructions carried out
    std::int64_t iterations = 0;    // loop bodies started
};

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // Before each paced instruction while the settings pace the run: show it, wait for the
    // step delay or the single step, answer the keys.
    virtual void beforeStep(RunSettings& settings, compiler::Instruction record) = 0;
    // The periodic look at the keys, once in StepsPerKeyLook records (and loop iterations begun)
    // of an unpaced run and of a loop body that reaches no pacing. record is the instruction at
    // hand (the loop's own record in a loop); inLoop tells that no paced instruction is waiting for
    // the key.
    virtual void lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) = 0;
    // The end of the run, with the instruction that ended it when its end raised a message.
    virtual void runEnded(const RunResult& result, compiler::Instruction endedBy) = 0;
};

// Nobody watches: nothing is shown and no key is looked at (karel-check, the fuzzer).
class Unattended final : public RunObserver {
  public:
    void beforeStep(RunSettings&, compiler::Instruction) override {}
    void lookAtKeys(RunSettings&, compiler::Instruction, bool) override {}
    void runEnded(const RunResult&, compiler::Instruction) override {}
};

// Microseconds apart at full speed, so a key is answered at once, while the look costs next
// to nothing.
constexpr int StepsPerKeyLook = 256;

class Run {
  public:
    // The run carries the program out on world, which it changes; both outlive the run.
    Run(const compiler::Program& program, world::World& world, RunObserver& observer);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    RunSettings settings;

    // Runs the program from the record at entry until the main program's OpReturn, an end
    // message, a stop request or the step limit. Runs the program's records as they were when
    // the run was made.
    RunResult from(int entry);
    RunResult fromMain() { return from(program.mainEntry); }

    // Whether a beeper action has changed the world's cells since the last time this was
    // asked (or the run began): where none has, a face that shows the world need compare only
    // where Karel was and is.
    bool takeCellsChanged() {
        const bool changed = cellsChanged;
        cellsChanged = false;
        return changed;
    }

  private:
    struct Frame;
    struct Loop;

    const compiler::Program& program;
    world::World& runWorld;
    RunObserver& observer;
    std::vector<compiler::FusedRecord> code;
    std::unique_ptr<Frame[]> frames;
    bool cellsChanged = true;
};

}  // namespace runtime
