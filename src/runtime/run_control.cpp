#include "runtime/run_control.h"

#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "runtime/interpreter.h"
#include "text/editor_pane.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/status_lines.h"
#include "world/world_display.h"

namespace runtime {

using ui::operator""_cp;

bool showExecution = true;
std::int16_t stepDelay = StepModeDelay;

namespace {

void showRunKeyLine() {
    ui::showKeyLine(
        showExecution
            ? "0=askellus,  1-9=suoritusnopeus,  +=älä näytä suoritusta,  ESC=keskeytys"_cp
            : "0=askellus,  1-9=suoritusnopeus,  +=näytä suoritus,  ESC=keskeytys"_cp);
}

void switchHighlight(int pacedIndex) {
    showExecution = !showExecution;
    if (showExecution) {
        const compiler::Instruction record = compiler::instructions[pacedIndex];
        text::showSpan(record.line, record.column, record.length);
    }
    showRunKeyLine();
}

// Acts on lastKey; true when the key lets the paced instruction go.
bool actOnKey(int pacedIndex) {
    const ui::KeyEvent key = ui::lastKey;
    if (key.extended) return true;
    if (key == ui::keys::Esc) return askToInterrupt();
    if (key.code >= '0' && key.code <= '9') {
        stepDelay = static_cast<std::int16_t>((9 - (key.code - '0')) * 20);
        return true;
    }
    if (key == ui::keys::plain('+')) {
        switchHighlight(pacedIndex);
        return false;
    }
    return true;
}

}  // namespace

bool isStepMode() { return stepDelay == StepModeDelay; }

bool askToInterrupt() {
    if (!ui::askYesNo("Haluatko keskeyttää ohjelman ajon"_cp, ""_cp, "(K/E)?"_cp)) return false;
    compiler::stopFlag = true;
    return true;
}

void handleRunKey(int pacedIndex) {
    do {
        ui::readKey();
    } while (!actOnKey(pacedIndex) && isStepMode());
}

bool compileAndRun() {
    compiler::resetCompiler();
    showExecution = true;
    stepDelay = StepModeDelay;
    if (!compiler::parseProgram() || compiler::stopFlag) return false;
    showRunKeyLine();
    world::resetWorld();
    execute(compiler::mainEntry);
    text::showSpan(1, 1, 0);
    return true;
}

}  // namespace runtime
