#pragma once
// The program that the speed benchmarks run, natively and in the browser alike, so that their
// figures can stand side by side.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/parser.h"
#include "platform/cp437.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world_display.h"

namespace bench {

// One round is 1000 sweeps of 22 paced instructions. The highlight redraws the text pane on
// every instruction, so runs with it are given fewer rounds; each figure is the best of three.
constexpr int RoundsPlain = 1500;
constexpr int RoundsHighlighted = 100;
constexpr int Repeats = 3;

inline std::vector<std::string> walk(int rounds) {
    return {
        "BEGINNING-OF-PROGRAM",
        "  DEFINE-NEW-INSTRUCTION TURNAROUND AS BEGIN TURNLEFT; TURNLEFT END;",
        "  BEGINNING-OF-EXECUTION",
        "    ITERATE " + std::to_string(rounds) + " TIMES ITERATE 1000 TIMES BEGIN",
        "      WHILE FRONT-IS-CLEAR DO MOVE;",
        "      TURNAROUND",
        "    END",
        "  END-OF-EXECUTION",
        "END-OF-PROGRAM",
    };
}

struct NoTaskText final : text::TaskTextViewer {
    void showTaskText() override {}
};

// The text, the worlds and their panes as start-up makes them.
struct Walk {
    ui::Screen screen;
    text::ProgramText text;
    world::Worlds worlds;
    world::WorldPane worldPane{screen, worlds.working};
    NoTaskText taskText;
    text::TextPane pane{screen, text, taskText};
};

// The system as start-up leaves it, with the walk (of its usual rounds unless given) in the
// text pane and compiled into program.
inline bool prepareWalk(bool highlight, std::unique_ptr<Walk>& shown, compiler::Program& program,
                        int rounds = 0) {
    shown.reset();
    shown = std::make_unique<Walk>();
    if (rounds <= 0) rounds = highlight ? RoundsHighlighted : RoundsPlain;
    std::vector<std::string> lines = walk(rounds);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        shown->text.appendLoadedLine(platform::utf8ToCp437(lines[i]));
    shown->text.setLine(static_cast<int>(lines.size()), platform::utf8ToCp437(lines.back()));
    compiler::CompileResult compiled = compiler::compile(shown->text.allLines());
    if (!compiled.compiled) return false;
    program = std::move(compiled.program);
    world::resetWorld(shown->worlds, shown->worldPane);
    return true;
}

}  // namespace bench
