#include "compiler/keywords.h"

#include "compiler/instruction_code.h"

namespace compiler {

const std::array<std::string_view, KeywordCount + 1> Keywords = {
    "",
    "MOVE",
    "TURNLEFT",
    "PICKBEEPER",
    "PUTBEEPER",
    "TURNOFF",
    "FRONT-IS-CLEAR",
    "FRONT-IS-BLOCKED",
    "LEFT-IS-CLEAR",
    "LEFT-IS-BLOCKED",
    "RIGHT-IS-CLEAR",
    "RIGHT-IS-BLOCKED",
    "NEXT-TO-A-BEEPER",
    "NOT-NEXT-TO-A-BEEPER",
    "FACING-NORTH",
    "NOT-FACING-NORTH",
    "FACING-SOUTH",
    "NOT-FACING-SOUTH",
    "FACING-EAST",
    "NOT-FACING-EAST",
    "FACING-WEST",
    "NOT-FACING-WEST",
    "ANY-BEEPERS-IN-BEEPERBAG",
    "NO-BEEPERS-IN-BEEPERBAG",
    "BEGIN",
    "END",
    "IF",
    "THEN",
    "ELSE",
    "ITERATE",
    "TIMES",
    "WHILE",
    "DO",
    "DEFINE-NEW-INSTRUCTION",
    "AS",
    "END-OF-PROGRAM",
    "BEGINNING-OF-PROGRAM",
    "BEGINNING-OF-EXECUTION",
    "END-OF-EXECUTION",
};

int testCode(Keyword test) {
    if (test == KwAnyBeepersInBeeperbag) return OpAnyBeepersInBeeperbag;
    if (test == KwNoBeepersInBeeperbag) return OpNoBeepersInBeeperbag;
    return test;
}

bool isReservedKeyword(Keyword keyword) {
    return keyword != KwAnyBeepersInBeeperbag && keyword != KwNoBeepersInBeeperbag;
}

}  // namespace compiler
