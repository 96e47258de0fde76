#pragma once
// The keyword table of the language. Keywords 1-21 are numbered like their instruction codes;
// the two beeper-bag tests (22, 23) compile to codes 28 and 29 and are not reserved, so a new
// instruction may take their names.

#include <array>
#include <string_view>

namespace compiler {

enum Keyword : int {
    KwMove = 1,
    KwTurnLeft,
    KwPickBeeper,
    KwPutBeeper,
    KwTurnOff,
    KwFrontIsClear,
    KwFrontIsBlocked,
    KwLeftIsClear,
    KwLeftIsBlocked,
    KwRightIsClear,
    KwRightIsBlocked,
    KwNextToABeeper,
    KwNotNextToABeeper,
    KwFacingNorth,
    KwNotFacingNorth,
    KwFacingSouth,
    KwNotFacingSouth,
    KwFacingEast,
    KwNotFacingEast,
    KwFacingWest,
    KwNotFacingWest,
    KwAnyBeepersInBeeperbag,
    KwNoBeepersInBeeperbag,
    KwBegin,
    KwEnd,
    KwIf,
    KwThen,
    KwElse,
    KwIterate,
    KwTimes,
    KwWhile,
    KwDo,
    KwDefineNewInstruction,
    KwAs,
    KwEndOfProgram,
    KwBeginningOfProgram,
    KwBeginningOfExecution,
    KwEndOfExecution,
};

constexpr int KeywordCount = 38;

// Indexed by Keyword; entry 0 is unused.
extern const std::array<std::string_view, KeywordCount + 1> Keywords;

// The instruction code of a test keyword (KwFrontIsClear..KwNoBeepersInBeeperbag).
int testCode(Keyword test);
// Every keyword except the two beeper-bag tests.
bool isReservedKeyword(Keyword keyword);

}  // namespace compiler
