/*
 * Checks what the compiler makes of whole program texts: the exact records of programs it accepts,
 * and the message and marked word for programs it rejects. Each test passes its lines to the
 * fixture's compile, which loads them into the text buffer and compiles them, and then looks at
 * the returned Outcome or at lastProgram. Since lastProgram is the program of the most recent
 * compile, a test that compiles several times must look at each result before the next compile.
 * Most cases sit in two tables, one of errors and one of accepted programs, each run by one
 * parameterised test.
 */
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"

namespace {

using namespace compiler;
using compiler_testing::compiledOpcodes;
using compiler_testing::CompilerTest;
using compiler_testing::lastProgram;
using compiler_testing::Span;

// One instruction record copied into plain ints, so that a whole program can be compared as a
// vector and a mismatch is printed as numbers. The meaning of the fields depends on the record: an
// operand record keeps its value in line, while column and length still point at a word of the
// source.
struct Record {
    // In the record after OpCall this is the number of the called instruction, not an operation
    // code: {1, 5, 42, 9} calls instruction 1.
    int opcode;
    int line;  // or the operand
    int column;
    int length;
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Record; without it a failed comparison would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.opcode << ", " << r.line << ", " << r.column << ", " << r.length << "}";
}

// Copies only the first instructionCount() records, the used part of the array, in array order, so
// the position in the vector is the index that jump targets refer to.
std::vector<Record> compiledRecords() {
    std::vector<Record> records;
    for (int i = 0; i < lastProgram().instructionCount(); ++i) {
        const Instruction& r = lastProgram().instructions[i];
        records.push_back({r.opcode, r.line, r.column, r.length});
    }
    return records;
}

// Follows one program with a definition, a loop of each kind, an IF with ELSE and a call through
// to its records. The definition takes records 0 to 3 and the main program starts at 4. Targets
// are record indexes: the WHILE at 4 exits to 9, the IF; the false branch of the IF goes to 15,
// the call; the jump at 13 goes to 17, the ITERATE, which exits to 22, TURNOFF. A loop body ends
// in an OpReturn of its own, as at 8 and 21.
TEST_F(CompilerTest, WorkedExampleGivesItsTwentyFourRecords) {
    auto outcome = compile({
        "BEGINNING-OF-PROGRAM",
        "DEFINE-NEW-INSTRUCTION TURNRIGHT AS BEGIN TURNLEFT; TURNLEFT; TURNLEFT END;",
        "BEGINNING-OF-EXECUTION",
        "WHILE FRONT-IS-CLEAR DO MOVE;",
        "IF NEXT-TO-A-BEEPER THEN PICKBEEPER ELSE TURNRIGHT;",
        "ITERATE 2 TIMES TURNLEFT;",
        "TURNOFF",
        "END-OF-EXECUTION",
        "END-OF-PROGRAM",
    });
    ASSERT_TRUE(outcome.compiled);
    EXPECT_FALSE(outcome.reported);
    const std::vector<Record> expected = {
        {OpTurnLeft, 2, 43, 8},
        {OpTurnLeft, 2, 53, 8},
        {OpTurnLeft, 2, 63, 8},
        {OpReturn, 2, 75, 1},
        {OpWhile, 4, 1, 5},
        {OpFrontIsClear, 4, 7, 14},
        {OpOperand, 9, 22, 2},
        {OpMove, 4, 25, 4},
        {OpReturn, 4, 29, 1},
        {OpIf, 5, 1, 2},
        {OpNextToABeeper, 5, 4, 16},
        {OpOperand, 15, 4, 16},
        {OpPickBeeper, 5, 26, 10},
        {OpJump, 5, 37, 4},
        {OpOperand, 17, 37, 4},
        {OpCall, 5, 42, 9},
        {1, 5, 42, 9},
        {OpIterate, 6, 1, 7},
        {OpOperand, 2, 9, 1},
        {OpOperand, 22, 11, 5},
        {OpTurnLeft, 6, 17, 8},
        {OpReturn, 6, 25, 1},
        {OpTurnOff, 7, 1, 7},
        {OpReturn, 10, 1, 1},
    };
    EXPECT_EQ(compiledRecords(), expected);
    EXPECT_EQ(lastProgram().mainEntry, 4);
    ASSERT_EQ(lastProgram().userInstructionCount(), 1);
    // Instruction numbers start at 1, so TURNRIGHT is entry 1 of userInstructions; its code is the
    // first in the array, at record 0, and the main program follows its four records.
    EXPECT_EQ(lastProgram().userInstructions[1].name, "TURNRIGHT");
    EXPECT_EQ(lastProgram().userInstructions[1].entry, 0);
}

// A text that must be rejected, with the single message expected and the word it points at. The
// lines are UTF-8, but the span counts characters: käänny has eight bytes and a length of 6.
struct ErrorCase {
    const char* name;
    std::vector<std::string> lines;
    const char* message;
    // The word at which the parser noticed the error, often the one after the missing word: in IF
    // FRONT-IS-CLEAR MOVE the missing THEN is reported at MOVE, {2, 19, 4}. When the text ran out,
    // it is the line after the last one, column 1, length 1; a text of one empty line gives {2, 1,
    // 1}.
    Span word;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

class CompileErrors : public CompilerTest, public ::testing::WithParamInterface<ErrorCase> {};

// A text may hold several errors, but only the first may be shown. The case with a missing THEN,
// an unknown FOO and a bad count X expects one box, about THEN.
TEST_P(CompileErrors, ShowOneMessageAtTheWord) {
    auto outcome = compile(GetParam().lines);
    EXPECT_FALSE(outcome.compiled);
    ASSERT_TRUE(outcome.reported);
    EXPECT_EQ(outcome.boxes, 1);
    EXPECT_EQ(outcome.message, GetParam().message);
    EXPECT_EQ(outcome.word, GetParam().word);
}

// clang-format off
const ErrorCase errorCases[] = {
    {"first word not the program frame",
     {"MOVE;", "BEGINNING-OF-PROGRAM"},
     "Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM", {1, 1, 4}},
    {"empty text",
     {""},
     "Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM", {2, 1, 1}},
    {"main program missing after definitions",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "MOVE;", "END-OF-PROGRAM"},
     "BEGINNING-OF-EXECUTION puuttuu", {3, 1, 4}},
    {"main list not closed",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "BEGINNING-OF-EXECUTION", "MOVE", "END-OF-PROGRAM"},
     "END-OF-EXECUTION puuttuu tai ; on väärin", {5, 1, 14}},
    {"no semicolon in the main list with definitions",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "BEGINNING-OF-EXECUTION", "MOVE TURNLEFT", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     "END-OF-EXECUTION puuttuu tai ; on väärin", {4, 6, 8}},
    {"execution frame without definitions",
     {"BEGINNING-OF-PROGRAM", "BEGINNING-OF-EXECUTION", "MOVE; TURNOFF", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     "END-OF-PROGRAM tai ; puuttuu", {2, 1, 22}},
    {"no semicolon in the main list",
     {"BEGINNING-OF-PROGRAM", "MOVE TURNLEFT", "END-OF-PROGRAM"},
     "END-OF-PROGRAM tai ; puuttuu", {2, 6, 8}},
    {"block end instead of program end",
     {"BEGINNING-OF-PROGRAM", "MOVE", "END"},
     "END-OF-PROGRAM tai ; puuttuu", {3, 1, 3}},
    {"missing end of program",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "BEGINNING-OF-EXECUTION", "A", "END-OF-EXECUTION"},
     "END-OF-PROGRAM tai ; puuttuu", {6, 1, 1}},
    {"semicolon after end of program",
     {"BEGINNING-OF-PROGRAM", "MOVE", "END-OF-PROGRAM;"},
     "Ohjelman viimeinen käsky on AINA END-OF-PROGRAM", {3, 15, 1}},
    {"word after end of program",
     {"BEGINNING-OF-PROGRAM", "MOVE", "END-OF-PROGRAM", "", "  TURNOFF"},
     "Ohjelman viimeinen käsky on AINA END-OF-PROGRAM", {5, 3, 7}},
    {"definition without AS",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A MOVE;"},
     "DEFINE-NEW-INSTRUCTIONin AS puuttuu", {2, 26, 4}},
    {"definition body not followed by semicolon",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE END", "BEGINNING-OF-EXECUTION"},
     "; puuttuu", {3, 1, 22}},
    {"name begins with a digit",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION 3X AS MOVE;"},
     "Komennon pitää alkaa KIRJAIMELLA", {2, 24, 2}},
    {"name begins with a hyphen",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION -A AS MOVE;"},
     "Komennon pitää alkaa KIRJAIMELLA", {2, 24, 2}},
    {"name with a Finnish letter",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION käänny AS MOVE;"},
     "Outoja merkkejä komennossa", {2, 24, 6}},
    {"name with an underscore",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION TURN_RIGHT AS MOVE;"},
     "Outoja merkkejä komennossa", {2, 24, 10}},
    {"name defined twice",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "DEFINE-NEW-INSTRUCTION a AS TURNLEFT;"},
     "Tämä sana yritetään määritellä toiseen kertaan", {3, 24, 1}},
    {"reserved word as a name",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION FRONT-IS-CLEAR AS MOVE;"},
     "Aliohjelman nimeksi määritellään varattu sana", {2, 24, 14}},
    {"undefined word in the main list",
     {"BEGINNING-OF-PROGRAM", "MOVE; FOO", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 7, 3}},
    {"two semicolons in a row",
     {"BEGINNING-OF-PROGRAM", "MOVE;; TURNLEFT", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 6, 1}},
    {"semicolon first in a list",
     {"BEGINNING-OF-PROGRAM", "; MOVE", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 1, 1}},
    {"semicolon first in a block",
     {"BEGINNING-OF-PROGRAM", "ITERATE 2 TIMES BEGIN ; MOVE END", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 23, 1}},
    {"word with punctuation",
     {"BEGINNING-OF-PROGRAM", "MOVE,", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 1, 5}},
    {"call of an instruction defined further down",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS BEGIN MOVE; B END;", "DEFINE-NEW-INSTRUCTION B AS MOVE;", "BEGINNING-OF-EXECUTION", "A", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 41, 1}},
    {"undefined beeper-bag name as a statement",
     {"BEGINNING-OF-PROGRAM", "ANY-BEEPERS-IN-BEEPERBAG", "END-OF-PROGRAM"},
     "Kirjoitusvirhe", {2, 1, 24}},
    {"text ends inside the main list",
     {"BEGINNING-OF-PROGRAM", "MOVE;"},
     "Kirjoitusvirhe", {3, 1, 1}},
    {"neither statement nor BEGIN after THEN",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR THEN FOO", "END-OF-PROGRAM"},
     "BEGIN puuttuu tai kirjoitusvirhe", {2, 24, 3}},
    {"neither statement nor BEGIN after AS",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS ;"},
     "BEGIN puuttuu tai kirjoitusvirhe", {2, 29, 1}},
    {"no semicolon inside a block",
     {"BEGINNING-OF-PROGRAM", "WHILE FRONT-IS-CLEAR DO BEGIN MOVE TURNLEFT END", "END-OF-PROGRAM"},
     "END tai ; puuttuu tai kirjoitusvirhe", {2, 36, 8}},
    {"ELSE after the semicolon of an IF in a block",
     {"BEGINNING-OF-PROGRAM", "ITERATE 2 TIMES BEGIN IF FRONT-IS-CLEAR THEN MOVE; ELSE TURNLEFT END", "END-OF-PROGRAM"},
     "END tai ; puuttuu tai kirjoitusvirhe", {2, 52, 4}},
    {"ELSE after the semicolon of an IF in the main list",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR THEN MOVE; ELSE TURNLEFT", "END-OF-PROGRAM"},
     "END-OF-PROGRAM tai ; puuttuu", {2, 30, 4}},
    {"BEGIN written as a statement of a list",
     {"BEGINNING-OF-PROGRAM", "MOVE; BEGIN TURNLEFT END", "END-OF-PROGRAM"},
     "END-OF-PROGRAM tai ; puuttuu", {2, 7, 5}},
    {"terminator handed back by an IF",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR THEN MOVE END", "END-OF-PROGRAM"},
     "END-OF-PROGRAM tai ; puuttuu", {2, 29, 3}},
    {"loop body not followed by a terminator",
     {"BEGINNING-OF-PROGRAM", "ITERATE 2 TIMES MOVE TURNLEFT", "END-OF-PROGRAM"},
     "END tai ; puuttuu", {2, 22, 8}},
    {"WHILE body not followed by a terminator",
     {"BEGINNING-OF-PROGRAM", "WHILE FRONT-IS-CLEAR DO MOVE MOVE", "END-OF-PROGRAM"},
     "END tai ; puuttuu", {2, 30, 4}},
    {"ELSE body not followed by a terminator",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR THEN MOVE ELSE TURNLEFT PUTBEEPER", "END-OF-PROGRAM"},
     "END tai ; puuttuu", {2, 43, 9}},
    {"definition body not followed by a terminator",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE TURNLEFT;"},
     "END tai ; puuttuu", {2, 34, 8}},
    {"IF without THEN",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR MOVE", "END-OF-PROGRAM"},
     "THEN puuttuu", {2, 19, 4}},
    {"THEN part not followed by ELSE or a terminator",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR THEN MOVE TURNLEFT", "END-OF-PROGRAM"},
     "ELSE, END tai ; puuttuu", {2, 29, 8}},
    {"IF with an action as its test",
     {"BEGINNING-OF-PROGRAM", "IF MOVE THEN TURNLEFT", "END-OF-PROGRAM"},
     "Virheellinen vertailukomento", {2, 4, 4}},
    {"WHILE with an unknown test",
     {"BEGINNING-OF-PROGRAM", "WHILE FRONT-IS-OPEN DO MOVE", "END-OF-PROGRAM"},
     "Virheellinen vertailukomento", {2, 7, 13}},
    {"count with a letter",
     {"BEGINNING-OF-PROGRAM", "ITERATE 3X TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 2}},
    {"count that is a lone minus",
     {"BEGINNING-OF-PROGRAM", "ITERATE - TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 1}},
    {"count that is a lone dollar",
     {"BEGINNING-OF-PROGRAM", "ITERATE $ TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 1}},
    {"count above the 16-bit range",
     {"BEGINNING-OF-PROGRAM", "ITERATE 40000 TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 5}},
    {"count just above the 16-bit range",
     {"BEGINNING-OF-PROGRAM", "ITERATE 32768 TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 5}},
    {"count just below the 16-bit range",
     {"BEGINNING-OF-PROGRAM", "ITERATE -32769 TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 6}},
    {"hexadecimal count above the range",
     {"BEGINNING-OF-PROGRAM", "ITERATE $8000 TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 5}},
    {"a very long count",
     {"BEGINNING-OF-PROGRAM", "ITERATE 99999999999999999999 TIMES MOVE", "END-OF-PROGRAM"},
     "Toistojen lukumäärässä virhe", {2, 9, 20}},
    {"ITERATE without TIMES",
     {"BEGINNING-OF-PROGRAM", "ITERATE 2 MOVE", "END-OF-PROGRAM"},
     "TIMES puuttuu", {2, 11, 4}},
    {"WHILE without DO",
     {"BEGINNING-OF-PROGRAM", "WHILE FRONT-IS-CLEAR MOVE", "END-OF-PROGRAM"},
     "DO puuttuu", {2, 22, 4}},
    {"several errors: the first is shown",
     {"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR MOVE; FOO; ITERATE X TIMES", "END-OF-PROGRAM"},
     "THEN puuttuu", {2, 19, 4}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Programs, CompileErrors, ::testing::ValuesIn(errorCases));

// A text that must compile without a message, and the opcode field of each of its records in
// order. Operand records appear as OpOperand whatever they hold, so targets and counts are not
// checked here; a call's second record appears as the instruction number, which is why 1 follows
// OpCall.
struct AcceptedCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::uint8_t> opcodes;
};

std::ostream& operator<<(std::ostream& out, const AcceptedCase& c) { return out << c.name; }

class AcceptedPrograms : public CompilerTest, public ::testing::WithParamInterface<AcceptedCase> {};

// The expected lists show how bodies are closed. ITERATE 2 TIMES BEGIN MOVE; END gives two
// returns, the first closing the loop body and the second the main program, while an IF adds none.
// OpJump and its operand appear only where there is an ELSE, so in the nested IF only the inner
// one has them.
TEST_P(AcceptedPrograms, CompileToTheirRecords) {
    auto outcome = compile(GetParam().lines);
    EXPECT_TRUE(outcome.compiled);
    EXPECT_FALSE(outcome.reported) << outcome.message;
    EXPECT_EQ(compiledOpcodes(), GetParam().opcodes);
}

// clang-format off
const AcceptedCase acceptedCases[] = {
    {"empty main program",
     {"BEGINNING-OF-PROGRAM", "END-OF-PROGRAM"}, {OpReturn}},
    {"statements without an execution frame",
     {"BEGINNING-OF-PROGRAM", "MOVE; TURNOFF", "END-OF-PROGRAM"}, {OpMove, OpTurnOff, OpReturn}},
    {"lower case, one line, words glued by semicolons",
     {"beginning-of-program move;TurnLeft;PICKBEEPER;putbeeper;turnoff end-of-program"},
     {OpMove, OpTurnLeft, OpPickBeeper, OpPutBeeper, OpTurnOff, OpReturn}},
    {"semicolon before END-OF-PROGRAM",
     {"BEGINNING-OF-PROGRAM", "MOVE;", "END-OF-PROGRAM"}, {OpMove, OpReturn}},
    {"semicolon before END",
     {"BEGINNING-OF-PROGRAM", "ITERATE 2 TIMES BEGIN MOVE; END", "END-OF-PROGRAM"},
     {OpIterate, OpOperand, OpOperand, OpMove, OpReturn, OpReturn}},
    {"semicolon before END-OF-EXECUTION",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;", "BEGINNING-OF-EXECUTION",
      "A;", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpMove, OpReturn, OpCall, 1, OpReturn}},
    {"empty block and empty main list with definitions",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS BEGIN END;", "BEGINNING-OF-EXECUTION",
      "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpReturn, OpReturn}},
    {"definition body followed by END and then a semicolon",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE END;", "BEGINNING-OF-EXECUTION",
      "A", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpMove, OpReturn, OpCall, 1, OpReturn}},
    {"definition ending in an IF with ELSE",
     {"BEGINNING-OF-PROGRAM",
      "DEFINE-NEW-INSTRUCTION A AS IF FRONT-IS-CLEAR THEN MOVE ELSE TURNLEFT;",
      "BEGINNING-OF-EXECUTION", "A", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpIf, OpFrontIsClear, OpOperand, OpMove, OpJump, OpOperand, OpTurnLeft, OpReturn,
      OpCall, 1, OpReturn}},
    {"an instruction that calls itself",
     {"BEGINNING-OF-PROGRAM",
      "DEFINE-NEW-INSTRUCTION GO AS IF FRONT-IS-CLEAR THEN BEGIN MOVE; GO END;",
      "BEGINNING-OF-EXECUTION", "GO", "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpIf, OpFrontIsClear, OpOperand, OpMove, OpCall, 1, OpReturn, OpCall, 1, OpReturn}},
    {"a beeper-bag test as the name of a new instruction",
     {"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION ANY-BEEPERS-IN-BEEPERBAG AS PUTBEEPER;",
      "BEGINNING-OF-EXECUTION",
      "ANY-BEEPERS-IN-BEEPERBAG; WHILE ANY-BEEPERS-IN-BEEPERBAG DO MOVE",
      "END-OF-EXECUTION", "END-OF-PROGRAM"},
     {OpPutBeeper, OpReturn, OpCall, 1, OpWhile, OpAnyBeepersInBeeperbag, OpOperand, OpMove,
      OpReturn, OpReturn}},
    {"nested IF: the inner one takes the ELSE",
     {"BEGINNING-OF-PROGRAM",
      "IF FRONT-IS-CLEAR THEN IF FACING-NORTH THEN MOVE ELSE TURNLEFT;", "END-OF-PROGRAM"},
     {OpIf, OpFrontIsClear, OpOperand, OpIf, OpFacingNorth, OpOperand, OpMove, OpJump,
      OpOperand, OpTurnLeft, OpReturn}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Programs, AcceptedPrograms, ::testing::ValuesIn(acceptedCases));

// The pairs are written out by hand instead of being generated from language.def, so the test
// stays an independent check of words against codes.
TEST_F(CompilerTest, EveryTestWordCompilesToItsCode) {
    const std::pair<const char*, int> tests[] = {
        {"FRONT-IS-CLEAR", OpFrontIsClear},
        {"FRONT-IS-BLOCKED", OpFrontIsBlocked},
        {"LEFT-IS-CLEAR", OpLeftIsClear},
        {"LEFT-IS-BLOCKED", OpLeftIsBlocked},
        {"RIGHT-IS-CLEAR", OpRightIsClear},
        {"RIGHT-IS-BLOCKED", OpRightIsBlocked},
        {"NEXT-TO-A-BEEPER", OpNextToABeeper},
        {"NOT-NEXT-TO-A-BEEPER", OpNotNextToABeeper},
        {"FACING-NORTH", OpFacingNorth},
        {"NOT-FACING-NORTH", OpNotFacingNorth},
        {"FACING-SOUTH", OpFacingSouth},
        {"NOT-FACING-SOUTH", OpNotFacingSouth},
        {"FACING-EAST", OpFacingEast},
        {"NOT-FACING-EAST", OpNotFacingEast},
        {"FACING-WEST", OpFacingWest},
        {"NOT-FACING-WEST", OpNotFacingWest},
        {"ANY-BEEPERS-IN-BEEPERBAG", OpAnyBeepersInBeeperbag},
        {"NO-BEEPERS-IN-BEEPERBAG", OpNoBeepersInBeeperbag},
    };
    for (auto [word, code] : tests) {
        auto outcome = compile(
            {"BEGINNING-OF-PROGRAM", std::string("WHILE ") + word + " DO MOVE", "END-OF-PROGRAM"});
        ASSERT_TRUE(outcome.compiled) << word;
        // Without definitions the main program starts at record 0, so WHILE is record 0 and its
        // test record 1.
        EXPECT_EQ(lastProgram().instructions[1].opcode, code) << word;
    }
}

// The count is a signed 16-bit number, decimal or, after $, hexadecimal, with an optional sign in
// front of either. It is stored as its value, so 007 becomes 7 and $7FFF becomes 7*4096 + 15*256 +
// 15*16 + 15 = 32767.
TEST_F(CompilerTest, CountsAreStoredAsWritten) {
    // Both ends of the range are here; the error table has their neighbours 32768 and -32769. The
    // sign counts when the range is checked: -$8000 is accepted as -32768, while $8000 alone is
    // rejected.
    const std::pair<const char*, int> counts[] = {
        {"0", 0},           {"-3", -3},         {"+5", 5},        {"007", 7},
        {"32767", 32767},   {"-32768", -32768}, {"$7FFF", 32767}, {"$7fff", 32767},
        {"-$8000", -32768}, {"+$10", 16},       {"$0", 0},
    };
    for (auto [word, value] : counts) {
        auto outcome = compile({"BEGINNING-OF-PROGRAM",
                                std::string("ITERATE ") + word + " TIMES MOVE", "END-OF-PROGRAM"});
        ASSERT_TRUE(outcome.compiled) << word;
        // ITERATE is record 0 and its count record 1, an operand record, so the value is in the
        // line field.
        EXPECT_EQ(lastProgram().instructions[1].line, value) << word;
    }
}

// The false branch must land behind both records of the jump that ends the THEN part. If it landed
// on the jump at 5, a false test would jump on to 8 and the ELSE part would never run.
TEST_F(CompilerTest, ElseTargetIsTheRecordAfterTheJumpOperand) {
    auto outcome =
        compile({"BEGINNING-OF-PROGRAM", "IF FACING-EAST THEN BEGIN MOVE; MOVE END ELSE TURNLEFT;",
                 "PUTBEEPER", "END-OF-PROGRAM"});
    ASSERT_TRUE(outcome.compiled);
    // 0 IF, 1 test, 2 T, 3-4 MOVE MOVE, 5 JUMP, 6 J, 7 TURNLEFT, 8 PUTBEEPER
    EXPECT_EQ(lastProgram().instructions[2].line, 7);
    // The THEN part reaches the jump after its two moves and goes on at 8, PUTBEEPER, skipping
    // TURNLEFT.
    EXPECT_EQ(lastProgram().instructions[6].line, 8);
    EXPECT_EQ(lastProgram().instructions[7].opcode, OpTurnLeft);
}

// A compile must not inherit names, records or the main entry from the one before, above all from
// one that was broken off halfway.
TEST_F(CompilerTest, NextCompileAfterAFailureStartsClean) {
    // This fails at FOO, where a semicolon or END-OF-EXECUTION is expected. By then A has been
    // defined and called, so there is something that could be left over.
    auto failed = compile({"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;",
                           "BEGINNING-OF-EXECUTION", "A FOO", "END-OF-PROGRAM"});
    ASSERT_TRUE(failed.reported);
    auto fixed = compile({"BEGINNING-OF-PROGRAM", "DEFINE-NEW-INSTRUCTION A AS MOVE;",
                          "BEGINNING-OF-EXECUTION", "A", "END-OF-EXECUTION", "END-OF-PROGRAM"});
    EXPECT_TRUE(fixed.compiled);
    EXPECT_FALSE(fixed.reported);
    EXPECT_EQ(lastProgram().userInstructionCount(), 1);  // A is not "defined twice"
    EXPECT_EQ(compiledOpcodes(),
              (std::vector<std::uint8_t>{OpMove, OpReturn, OpCall, 1, OpReturn}));
    // The body of A takes records 0 and 1, MOVE and its return, so the main program starts at 2;
    // records kept from the failed compile would push it further.
    EXPECT_EQ(lastProgram().mainEntry, 2);
}

}  // namespace
