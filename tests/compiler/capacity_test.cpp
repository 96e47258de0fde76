/*
 * Compiles generated programs that just fit or just overflow the compiler's tables, and checks the
 * message, the word it points at and what the tables hold afterwards. A MOVE takes one record and
 * the main program's return another, so the number of MOVEs decides which part of the tail meets
 * the full array. The fixture's compile() gives the outcome, and lastProgram() the records left by
 * that same compilation.
 */
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"

namespace {

using namespace compiler;
using compiler_testing::CompilerTest;
using compiler_testing::lastProgram;
using compiler_testing::Span;

const char* const TooLarge = "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)";

// BEGINNING-OF-PROGRAM, `moves` MOVEs thirteen to a line, the tail line, END-OF-PROGRAM.
std::vector<std::string> programOfMoves(int moves, const std::string& tail) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (int done = 0; done < moves; done += 13) {
        std::string line;
        // Thirteen MOVEs fill 78 characters, and the last line takes what remains.
        for (int i = done; i < moves && i < done + 13; ++i) line += "MOVE; ";
        lines.push_back(line);
    }
    lines.push_back(tail);
    lines.push_back("END-OF-PROGRAM");
    return lines;
}

struct CapacityCase {
    const char* name;
    int moves;
    std::string tail;
    Span word;  // at which the 4252nd record was asked for
};

std::ostream& operator<<(std::ostream& out, const CapacityCase& c) { return out << c.name; }

class FullArray : public CompilerTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(FullArray, OneRecordTooManyIsReportedAtItsWord) {
    const CapacityCase& c = GetParam();
    auto lines = programOfMoves(c.moves, c.tail);
    auto outcome = compile(lines);
    EXPECT_FALSE(outcome.compiled);
    EXPECT_EQ(outcome.boxes, 1);
    EXPECT_EQ(outcome.message, TooLarge);
    Span expected = c.word;
    if (expected.line == 0) expected = {static_cast<int>(lines.size()) + 1, 1, 1};  // end of text
    // The tail is the last line but one, and lines are counted from 1.
    if (expected.line < 0) expected.line = static_cast<int>(lines.size()) - 1;      // the tail
    EXPECT_EQ(outcome.word, expected);
    EXPECT_EQ(lastProgram().instructionCount(), InstructionCapacity);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FullArray,
    ::testing::Values(
        CapacityCase{"the main program's return", 4251, "", {0, 0, 0}},
        CapacityCase{"the exit operand of ITERATE", 4249, "ITERATE 7 TIMES MOVE", {-1, 11, 5}},
        CapacityCase{
            "the false target of IF", 4249, "IF FACING-EAST THEN MOVE ELSE TURNLEFT", {-1, 4, 11}},
        CapacityCase{"a statement after many more", 4300, "", {329, 1, 4}}));

TEST_F(CompilerTest, ProgramOfExactlyTheCapacityCompiles) {
    // 4250 MOVEs and the return make 4251 records, which is the capacity.
    auto outcome = compile(programOfMoves(4250, ""));
    EXPECT_TRUE(outcome.compiled);
    EXPECT_FALSE(outcome.reported);
    EXPECT_EQ(lastProgram().instructionCount(), InstructionCapacity);
    EXPECT_EQ(lastProgram().instructions[InstructionCapacity - 1].opcode, OpReturn);
}

TEST_F(CompilerTest, FullArrayLeavesUnwrittenPlaceholdersAlone) {
    // The IF's false target would be slot 4251: it is neither written nor patched.
    auto outcome = compile(programOfMoves(4249, "IF FACING-EAST THEN MOVE ELSE TURNLEFT"));
    // Slots 4249 and 4250 are read next, so a program that was not refused must stop the test
    // here.
    ASSERT_TRUE(outcome.reported);
    EXPECT_EQ(lastProgram().instructions[4249].opcode, OpIf);
    EXPECT_EQ(lastProgram().instructions[4250].opcode, OpFacingEast);
    EXPECT_EQ(lastProgram().instructions[4250].line,
              static_cast<int>(programOfMoves(4249, "").size()) - 1);
}

std::vector<std::string> programOfDefinitions(int count) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (int n = 1; n <= count; ++n)
        lines.push_back("DEFINE-NEW-INSTRUCTION D" + std::to_string(n) + " AS MOVE;");
    lines.insert(lines.end(), {"BEGINNING-OF-EXECUTION", "D1; D" + std::to_string(count),
                               "END-OF-EXECUTION", "END-OF-PROGRAM"});
    return lines;
}

TEST_F(CompilerTest, HundredDefinitionsAreTheLimit) {
    auto outcome = compile(programOfDefinitions(MaxUserInstructions));
    ASSERT_TRUE(outcome.compiled) << outcome.message;
    EXPECT_EQ(lastProgram().userInstructionCount(), MaxUserInstructions);
    EXPECT_EQ(lastProgram().userInstructions[100].name, "D100");
    // A definition takes two records, its MOVE and its return, so the 99 before D100 fill slots 0
    // to 197.
    EXPECT_EQ(lastProgram().userInstructions[100].entry, 198);
    EXPECT_EQ(lastProgram().mainEntry, 200);
    EXPECT_EQ(lastProgram().instructions[203].opcode, 100);  // the call of D100 carries its number

    outcome = compile(programOfDefinitions(MaxUserInstructions + 1));
    EXPECT_EQ(outcome.message, "Olet määritellyt liian monta uutta käskyä");
    // Column 24 is where the name D101 starts, after "DEFINE-NEW-INSTRUCTION ".
    EXPECT_EQ(outcome.word, (Span{102, 24, 4}));
    EXPECT_EQ(outcome.boxes, 1);
    EXPECT_EQ(lastProgram().userInstructionCount(), MaxUserInstructions);
}

}  // namespace
