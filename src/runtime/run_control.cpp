#include "runtime/run_control.h"

#include <new>
#include <optional>

#include "compiler/parser.h"
#include "platform/console.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/status_lines.h"
#include "world/goal_check.h"
#include "world/world_display.h"

namespace runtime {

using platform::operator""_cp;

void OnScreen::showRunKeyLine(bool highlight) {
    ui::showKeyLine(
        screen, highlight
                    ? "0=askellus,  1-9=suoritusnopeus,  +=älä näytä suoritusta,  ESC=keskeytys"_cp
                    : "0=askellus,  1-9=suoritusnopeus,  +=näytä suoritus,  ESC=keskeytys"_cp);
}

// Esc during a run: asks whether to interrupt it; true (and the stop requested) on yes.
bool OnScreen::askToInterrupt(RunSettings& settings) {
    if (!ui::askYesNo(screen, "Haluatko keskeyttää ohjelman ajon"_cp, ""_cp, "(K/E)?"_cp))
        return false;
    settings.stopRequested = true;
    return true;
}

// The run's highlight is the pane's own: the user's mark and view wait for the editor.
void OnScreen::showWord(compiler::Instruction record) {
    pane.showRunSpan(record.line, record.column, record.length);
}

// True when the key lets the paced instruction go.
bool OnScreen::actOnKey(RunSettings& settings, compiler::Instruction paced, ui::KeyEvent key) {
    if (key.extended) return true;
    if (key == ui::keys::Esc) return askToInterrupt(settings);
    if (key.code >= '0' && key.code <= '9') {
        settings.stepDelay = static_cast<std::int16_t>((9 - (key.code - '0')) * 20);
        return true;
    }
    if (key == ui::keys::plain('+')) {
        settings.highlight = !settings.highlight;
        if (settings.highlight) showWord(paced);
        showRunKeyLine(settings.highlight);
        return false;
    }
    return true;
}

// Reads the waiting key and acts on it. In single-step mode "+" and an Esc answered no wait
// for another key.
void OnScreen::handleRunKey(RunSettings& settings, compiler::Instruction paced) {
    while (!actOnKey(settings, paced, screen.readKey()) && settings.stepMode()) {
    }
}

// The world pane is brought up to date wherever the run hands over to the screen: the robot's
// actions since the last look only changed the world. A paced instruction's frame follows the
// run's last frame by at most one action (the instruction before, or the one whose look
// started the pacing), so only what one action changes is compared; the run's first frame
// compares everything.
void OnScreen::beforeStep(RunSettings& settings, compiler::Instruction record) {
    if (framed)
        worldPane.showStep();
    else
        worldPane.showChanges();
    framed = true;
    if (run != nullptr) run->takeCellsChanged();
    if (settings.highlight) showWord(record);
    if (settings.stepMode())
        screen.waitForKey();
    else if (settings.stepDelay > 0)
        platform::pause(settings.stepDelay);
    if (screen.keyWaiting()) handleRunKey(settings, record);
}

// A look may follow many actions; where none of them moved a beeper, only Karel's places and
// the bag can differ, as after one action.
void OnScreen::lookAtKeys(RunSettings& settings, compiler::Instruction record, bool inLoop) {
    if (framed && run != nullptr && !run->takeCellsChanged())
        worldPane.showStep();
    else
        worldPane.showChanges();
    framed = true;
    // A single step waits for its own key: the keys typed ahead for the next steps stay where
    // they are, and only an Esc among them is answered in a loop.
    if (inLoop && settings.stepMode()) {
        if (screen.takeWaitingKey(ui::keys::Esc)) askToInterrupt(settings);
    } else if (screen.keyWaiting()) {
        handleRunKey(settings, record);
    }
}

void OnScreen::runEnded(const RunResult& result, compiler::Instruction endedBy) {
    worldPane.showChanges();
    // What follows the run (a box, the goal) is drawn over the pane as the run left it.
    if (result.message.empty()) return pane.drawRunSpan();
    // The highlight first, so the word is visible beside the box while it waits.
    showWord(endedBy);
    pane.drawRunSpan();
    ui::showError(screen, result.message);
}

void showDiagnostic(ui::Screen& screen, text::TextPane& pane,
                    const compiler::Diagnostic& diagnostic) {
    // The error's word becomes the user's mark, not a run's highlight: the editor opens on it
    // marked, and the screens after a failed compile have always relied on that.
    pane.showSpan(diagnostic.word.line, diagnostic.word.column, diagnostic.word.length);
    ui::showError(screen, diagnostic.message);
}

namespace {

// The run's settings are the control's while it lasts, and kept when it ends, also by an
// exception.
struct Watching {
    Watching(const RunSettings*& itsRunning, RunSettings& itsLast, const RunSettings& settings)
        : running(itsRunning), last(itsLast) {
        running = &settings;
    }
    ~Watching() {
        last = *running;
        running = nullptr;
    }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    const RunSettings*& running;
    RunSettings& last;
};

}  // namespace

bool RunControl::compileAndRun() {
    // The compiler's tables and the run's frames are taken here, before anything changes: when
    // there is not memory enough for them, the user is told and nothing has happened.
    std::optional<compiler::CompileResult> compiling;
    OnScreen watching(screen, pane, worldPane);
    std::optional<Run> made;
    try {
        compiling.emplace(compiler::compile(program.allLines()));
        if (compiling->compiled) made.emplace(compiling->program, worlds.working, watching);
    } catch (const std::bad_alloc&) {
        ui::showError(screen,
                      platform::utf8ToCp437("Muisti ei riitä ohjelman kääntämiseen ja ajoon."));
        return true;
    }
    const compiler::CompileResult& compiled = *compiling;
    if (!compiled.compiled) {
        if (compiled.diagnostic) showDiagnostic(screen, pane, *compiled.diagnostic);
        return false;
    }
    Run& run = *made;
    watching.watch(run);
    Watching kept(running, last, run.settings);
    watching.showRunKeyLine(run.settings.highlight);
    world::resetWorld(worlds, worldPane);
    const RunEnd end = run.fromMain().end;
    // A run that ended well is measured against the task's goal; a failed one is not.
    if (end == RunEnd::TurnedOff || end == RunEnd::Finished)
        world::showGoalCheck(screen, worlds, worldPane, worldFile);
    pane.showRunSpan(1, 1, 0);
    pane.drawRunSpan();
    return true;
}

}  // namespace runtime
