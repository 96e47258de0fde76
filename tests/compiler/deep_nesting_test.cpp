// Programs nested as deeply as 1000 lines of 80 characters allow compile, or report their
// error, without running out of stack.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/compile_errors.h"
#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "compiler/scanner.h"
#include "platform/cp437.h"
#include "platform/large_stack_thread.h"
#include "text/program_text.h"

namespace {

using namespace compiler;
using compiler_testing::CompilerTest;
using compiler_testing::lastProgram;
using compiler_testing::loadProgram;
using platform::operator""_cp;

// BEGINNING-OF-PROGRAM, then `levels` openers `perLine` to a line, then "MOVE END-OF-PROGRAM".
std::vector<std::string> nested(const std::string& opener, int perLine, int levels) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (int done = 0; done < levels; done += perLine) {
        std::string line;
        for (int i = done; i < levels && i < done + perLine; ++i) line += opener;
        lines.push_back(line);
    }
    lines.push_back("MOVE END-OF-PROGRAM");
    return lines;
}

struct DeepCase {
    const char* name;
    std::string opener;  // one level, with its separating space
    int perLine;
};

std::ostream& operator<<(std::ostream& out, const DeepCase& c) { return out << c.name; }

class DeepNesting : public CompilerTest, public ::testing::WithParamInterface<DeepCase> {};

// 998 full lines: about 5000 levels of ITERATE, 4000 of IF or WHILE. Three records a level
// fill the array at level 1418; the parser still descends to the bottom and back.
TEST_P(DeepNesting, AsDeepAsTheTextAllowsReportsTheFullArray) {
    const DeepCase& c = GetParam();
    ASSERT_LE(static_cast<int>(c.opener.size()) * c.perLine, text::MaxLineLength);
    loadProgram(nested(c.opener, c.perLine, c.perLine * 998));
    ASSERT_EQ(sourceText.lineCount(), 1000);
    compiler::CompileResult result;
    platform::runWithLargeStack([&result] { result = compiler_testing::compileText(); });
    EXPECT_FALSE(result.compiled);
    ASSERT_TRUE(result.diagnostic);
    EXPECT_EQ(platform::cp437ToUtf8(result.diagnostic->message),
              "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)");
    EXPECT_EQ(lastProgram().instructionCount(), InstructionCapacity);
    EXPECT_TRUE(compiler_testing::lastCompileReadToTheEnd()) << "the parser went on to the end";
}

INSTANTIATE_TEST_SUITE_P(Openers, DeepNesting,
                         ::testing::Values(DeepCase{"iterate", "ITERATE 1 TIMES ", 5},
                                           DeepCase{"if", "IF FACING-EAST THEN ", 4},
                                           DeepCase{"while", "WHILE FACING-EAST DO ", 3},
                                           DeepCase{"if with a block", "IF FACING-EAST THEN BEGIN ",
                                                    3}));

// The rules keep their frames small: the deepest nesting needs well under 4 MB of stack, in
// the sanitizer build too (it needs about 1 MB there), so the logic thread's stack is ample.
TEST_F(CompilerTest, DeepestNestingFitsInAModestStack) {
    loadProgram(nested("ITERATE 1 TIMES ", 5, 5 * 998));
    bool compiled = true;
    platform::LargeStackThread thread;
    ASSERT_TRUE(thread.start([&compiled] { compiled = compiler_testing::compileText().compiled; },
                             4u << 20));
    thread.join();
    EXPECT_FALSE(compiled);
    EXPECT_TRUE(compiler_testing::lastCompileReadToTheEnd());
}

class TooDeepForTheStack : public CompilerTest, public ::testing::WithParamInterface<DeepCase> {};

// A stack far too small for the nesting: a message at the word where the stack ran out, never
// a crash, and the message is the first and only one.
TEST_P(TooDeepForTheStack, GivesAMessageAtTheWordWhereItRanOut) {
    const DeepCase& c = GetParam();
    loadProgram(nested(c.opener, c.perLine, c.perLine * 998));
    compiler::CompileResult result;
    platform::LargeStackThread thread;
    ASSERT_TRUE(thread.start([&result] { result = compiler_testing::compileText(); }, 128 * 1024,
                             128 * 1024));
    thread.join();
    EXPECT_FALSE(result.compiled);
    ASSERT_TRUE(result.diagnostic);
    const compiler::Diagnostic& d = *result.diagnostic;
    EXPECT_EQ(d.message, "Ohjelma on liian syvästi sisäkkäinen"_cp);
    // Somewhere inside the nesting: not at its first line, not past its last.
    EXPECT_GT(d.line, 2);
    EXPECT_LT(d.line, 999);
    const std::string& line = sourceText.getLine(d.line);
    ASSERT_GE(line.size(), static_cast<std::size_t>(d.column));
    std::string word = line.substr(static_cast<std::size_t>(d.column - 1));
    word = word.substr(0, word.find(' '));
    EXPECT_NE(c.opener.find(word + " "), std::string::npos) << "at a word of the nesting: " << word;
}

INSTANTIATE_TEST_SUITE_P(Openers, TooDeepForTheStack,
                         ::testing::Values(DeepCase{"iterate", "ITERATE 1 TIMES ", 5},
                                           DeepCase{"if", "IF FACING-EAST THEN ", 4},
                                           DeepCase{"if with a block", "IF FACING-EAST THEN BEGIN ",
                                                    3}));

TEST_F(CompilerTest, ThousandNestedLoopsCompileAndNestTheirTargets) {
    loadProgram(nested("ITERATE 2 TIMES ", 5, 1000));
    bool compiled = false;
    platform::runWithLargeStack(
        [&compiled] { compiled = compiler_testing::compileText().compiled; });
    ASSERT_TRUE(compiled);
    EXPECT_EQ(lastProgram().instructionCount(), 1000 * 4 + 2);
    // Level k starts at 3k and the MOVE at 3000; the returns follow innermost first, so the
    // return of level k is at 4000 - k and its exit target one after it.
    for (int level = 0; level < 1000; ++level) {
        EXPECT_EQ(lastProgram().instructions[3 * level].opcode, OpIterate);
        ASSERT_EQ(lastProgram().instructions[3 * level + 2].line, 4001 - level) << level;
    }
    EXPECT_EQ(lastProgram().instructions[3000].opcode, OpMove);
}

}  // namespace
