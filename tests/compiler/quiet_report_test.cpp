/*
 * Compiles programs with a mistake in them and checks the diagnostic that comes back in the
 * result. One text goes through the loaded program, the other straight into the compiler, and the
 * expected positions count lines and columns from 1.
 */
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/parser.h"
#include "platform/cp437.h"

namespace {

using compiler_testing::CompilerTest;
using compiler_testing::loadProgram;

using QuietReports = CompilerTest;

TEST_F(QuietReports, KeepTheFirstMessageAndItsWordWithoutTouchingTheScreen) {
    loadProgram({"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR MOVE", "END-OF-PROGRAM"});
    // Taken before compiling, so that the comparison below shows whether the compiler wrote to the
    // screen.
    auto before = platform::videoMemory();
    compiler::CompileResult result = compiler_testing::compileText();
    EXPECT_FALSE(result.compiled);
    ASSERT_TRUE(result.diagnostic);
    EXPECT_EQ(platform::cp437ToUtf8(result.diagnostic->message), "THEN puuttuu");
    EXPECT_EQ(result.diagnostic->line, 2);
    // IF takes columns 1-2 and FRONT-IS-CLEAR 4-17, so MOVE, found where THEN belongs, starts at
    // 19.
    EXPECT_EQ(result.diagnostic->column, 19);
    EXPECT_EQ(result.diagnostic->length, 4);
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(headless().bells, 0);
}

// Past the last line the message points where the editor puts the cursor: the last line's
// first column.
TEST_F(QuietReports, AnErrorAtTheEndOfTheTextPointsAtTheLastLine) {
    compiler::CompileResult result =
        compiler::compile({"BEGINNING-OF-PROGRAM", "  MOVE;", "  MOVE"});
    ASSERT_TRUE(result.diagnostic);
    EXPECT_EQ(platform::cp437ToUtf8(result.diagnostic->message), "Kirjoitusvirhe");
    EXPECT_EQ(result.diagnostic->line, 3);
    EXPECT_EQ(result.diagnostic->column, 1);
    EXPECT_EQ(result.diagnostic->length, 0);
    EXPECT_EQ(result.diagnostic->word.line, 4) << "the scanner's word lies past the text";
}

}  // namespace
