#pragma once
// The run command and the keys of a running program: 0 for single-stepping, 1-9 for the
// speed, + to switch the highlight, Esc to interrupt.

#include <cstdint>

namespace runtime {

// A step delay no speed key gives: each instruction waits for a key instead.
constexpr std::int16_t StepModeDelay = 180;

// Whether each paced instruction's word is highlighted in the text pane.
extern bool showExecution;
// Milliseconds before each paced instruction, or StepModeDelay.
extern std::int16_t stepDelay;

bool isStepMode();

// Compiles the program text and, when that succeeded, runs it from the initial world in
// single-step mode with the highlight on. False when the compile reported an error.
bool compileAndRun();

// Reads the waiting key and acts on it while the instruction at pacedIndex is being paced.
// In single-step mode "+" and an Esc answered no wait for another key.
void handleRunKey(int pacedIndex);
// Esc during a run: asks whether to interrupt it; true (and stopFlag set) on yes.
bool askToInterrupt();

}  // namespace runtime
