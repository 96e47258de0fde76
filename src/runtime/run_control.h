#pragma once
// The run command as the editor's face shows it: the compile's first message over its
// highlighted word, and a run watched on the screen with its keys: 0 for single-stepping, 1-9
// for the speed, + to switch the highlight, Esc to interrupt.

#include "compiler/compile_errors.h"
#include "runtime/interpreter.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_files.h"

namespace runtime {

// The main menu's run command on the program text and the world.
class RunControl {
  public:
    RunControl(ui::Screen& itsScreen, const text::ProgramText& text, text::TextPane& textPane,
               world::Worlds& itsWorlds, world::WorldPane& itsWorldPane,
               const world::WorldDocument& itsWorldFile)
        : screen(itsScreen),
          program(text),
          pane(textPane),
          worlds(itsWorlds),
          worldPane(itsWorldPane),
          worldFile(itsWorldFile) {}

    // Compiles the program text and, when that succeeded, runs it from the initial world in
    // single-step mode with the highlight on. False when the compile gave a message.
    bool compileAndRun();

    // The settings of the run on the screen, or of the last one when none is running (each
    // run sets them afresh).
    const RunSettings& settings() const { return running != nullptr ? *running : last; }

  private:
    ui::Screen& screen;
    const text::ProgramText& program;
    text::TextPane& pane;
    world::Worlds& worlds;
    world::WorldPane& worldPane;
    const world::WorldDocument& worldFile;
    const RunSettings* running = nullptr;
    RunSettings last;
};

// A run watched on the screen: the paced word highlighted, the step delay or the single
// step, the keys answered, the end message over its instruction's highlighted word.
class OnScreen final : public RunObserver {
  public:
    OnScreen(ui::Screen& itsScreen, text::TextPane& textPane, world::WorldPane& itsWorldPane)
        : screen(itsScreen), pane(textPane), worldPane(itsWorldPane) {}
    void beforeStep(RunSettings& settings, compiler::Instruction record) override;
    void lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) override;
    void runEnded(const RunResult& result, compiler::Instruction endedBy) override;
    // The run's key line for the highlight on or off.
    void showRunKeyLine(bool highlight);
    // The run watched, asked at each look whether the beepers moved (without it every look
    // compares the whole world with the pane).
    void watch(Run& watched) { run = &watched; }

  private:
    void showWord(compiler::Instruction record);
    void handleRunKey(RunSettings& settings, compiler::Instruction paced);
    bool actOnKey(RunSettings& settings, compiler::Instruction paced, ui::KeyEvent key);
    bool askToInterrupt(RunSettings& settings);

    ui::Screen& screen;
    text::TextPane& pane;
    world::WorldPane& worldPane;  // shows the run's world
    bool framed = false;          // the world pane was brought up to date during the run
    Run* run = nullptr;
};

// The word highlighted in the text pane and the message in the error box, waiting for a key.
void showDiagnostic(ui::Screen& screen, text::TextPane& pane,
                    const compiler::Diagnostic& diagnostic);

}  // namespace runtime
