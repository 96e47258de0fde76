#pragma once
// The run command as the editor's face shows it: the compile's first message over its
// highlighted word, and a run watched on the screen with its keys: 0 for single-stepping, 1-9
// for the speed, + to switch the highlight, Esc to interrupt.

#include "compiler/compile_errors.h"
#include "runtime/interpreter.h"

namespace runtime {

// Compiles the program text and, when that succeeded, runs it from the initial world in
// single-step mode with the highlight on. False when the compile gave a message.
bool compileAndRun();

// A run watched on the screen: the paced word highlighted, the step delay or the single
// step, the keys answered, the end message over its instruction's highlighted word.
class OnScreen final : public RunObserver {
  public:
    void beforeStep(RunSettings& settings, compiler::Instruction record) override;
    void lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) override;
    void runEnded(const RunResult& result, compiler::Instruction endedBy) override;
};

// The word highlighted in the text pane and the message in the error box, waiting for a key.
void showDiagnostic(const compiler::Diagnostic& diagnostic);

// The settings of the run on the screen, or of the last one when none is running.
const RunSettings& watchedRunSettings();

}  // namespace runtime
