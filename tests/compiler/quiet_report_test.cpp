#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/compile_errors.h"
#include "compiler/parser.h"
#include "platform/cp437.h"

namespace {

using compiler_testing::CompilerTest;
using compiler_testing::loadProgram;

class QuietReports : public CompilerTest {
  protected:
    void TearDown() override { compiler::showReports = true; }
};

TEST_F(QuietReports, KeepTheFirstMessageAndItsWordWithoutTouchingTheScreen) {
    loadProgram({"BEGINNING-OF-PROGRAM", "IF FRONT-IS-CLEAR MOVE", "END-OF-PROGRAM"});
    compiler::showReports = false;
    auto before = platform::videoMemory();
    EXPECT_FALSE(compiler::compileProgram());
    EXPECT_EQ(platform::cp437ToUtf8(compiler::firstReport.message), "THEN puuttuu");
    EXPECT_EQ(compiler::firstReport.line, 2);
    EXPECT_EQ(compiler::firstReport.column, 19);
    EXPECT_EQ(compiler::firstReport.length, 4);
    EXPECT_EQ(platform::videoMemory(), before);
    EXPECT_EQ(headless().bells, 0);
}

}  // namespace
