// The error box over the highlighted word, as the user sees it while the box waits for a key.
#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "compiler/parser.h"
#include "runtime/run_control.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace {

using compiler_testing::CompilerTest;
using compiler_testing::loadProgram;

class ErrorScreen : public CompilerTest {
  protected:
    // Starts the compile and returns while its message box waits for a key.
    void compileUntilTheBox() {
        headless().startProgram([this] {
            compiler::CompileResult result = compiler_testing::compileText();
            if (result.diagnostic) runtime::showDiagnostic(screen, sourcePane, *result.diagnostic);
            return result.compiled ? 1 : 0;
        });
        ASSERT_TRUE(headless().programRunning()) << "no message box";
    }
    void closeTheBox() {
        press(ui::keys::Esc);
        headless().resume();
        EXPECT_TRUE(headless().programEnded()) << "a second box waits";
    }
    // Attributes of text pane cells of screen row y, columns 41..80, as a string: '#' for
    // the highlight, '.' for plain text.
    std::string highlightOfRow(int y) {
        std::string shown;
        for (int x = 41; x <= 80; ++x) shown += attrAt(x, y) == screen.colours.barAttr ? '#' : '.';
        return shown;
    }
};

TEST_F(ErrorScreen, BoxShowsTheMessageWhileTheWordIsHighlighted) {
    loadProgram({"BEGINNING-OF-PROGRAM", "MOVE;", "  MOVE FOO;", "END-OF-PROGRAM"});
    int bells = headless().bells;
    compileUntilTheBox();
    EXPECT_EQ(rowText(13), std::string(33, ' ') + "Kirjoitusvirhe" + std::string(33, ' '));
    EXPECT_EQ(headless().bells, bells + 1);
    EXPECT_EQ(rowText(4, 41, 52), "  MOVE FOO; ");
    const std::string wordOnly = ".......###..............................";
    EXPECT_EQ(highlightOfRow(4), wordOnly);
    EXPECT_EQ(highlightOfRow(3), std::string(40, '.'));
    closeTheBox();
    EXPECT_EQ(headless().exitCode(), 0);                   // the compile failed
    EXPECT_EQ(rowText(13, 41, 80), std::string(40, ' '));  // the box is gone
    EXPECT_EQ(highlightOfRow(4), wordOnly);                // the word stays marked
    EXPECT_EQ(sourceText.mark, (text::SourceSpan{3, 8, 3, 11}));
}

TEST_F(ErrorScreen, OnlyTheFirstErrorIsHighlighted) {
    loadProgram({"BEGINNING-OF-PROGRAM", "IF FACING-EAST MOVE;", "FOO; BAR", "END-OF-PROGRAM"});
    compileUntilTheBox();
    EXPECT_NE(rowText(13).find("THEN puuttuu"), std::string::npos);
    closeTheBox();
    EXPECT_EQ(sourceText.mark, (text::SourceSpan{2, 16, 2, 20}));
    EXPECT_EQ(highlightOfRow(4), std::string(40, '.'));
}

TEST_F(ErrorScreen, ErrorAtTheEndOfTheTextKeepsTheMarkInTheText) {
    loadProgram({"BEGINNING-OF-PROGRAM", "MOVE;"});
    compileUntilTheBox();
    EXPECT_NE(rowText(13).find("Kirjoitusvirhe"), std::string::npos);
    closeTheBox();
    EXPECT_LE(sourceText.mark.startLine, sourceText.lineCount());
    EXPECT_LE(sourceText.mark.endLine, sourceText.lineCount());
}

}  // namespace
