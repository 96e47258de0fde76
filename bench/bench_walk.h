#pragma once
// The program that the speed benchmarks run, natively and in the browser alike, so that their
// figures can stand side by side.

#include <string>
#include <vector>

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

}  // namespace bench
