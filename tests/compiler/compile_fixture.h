#pragma once
// Compiling program texts in tests: the text is loaded through the text buffer and compiled as
// the run command compiles it, on a program thread of the headless console; the message box
// that the run command then shows is looked at (message on row 13) before a key closes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/parser.h"
#include "support/session.h"
#include "support/text_pane.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace compiler_testing {

// Makes the program text of the test at hand exactly these lines (UTF-8).
void loadProgram(const std::vector<std::string>& lines);
// The program text of the test at hand, and its pane.
text::ProgramText& programText();
text::TextPane& textPane();

struct Span {
    int line;
    int column;
    int length;
    bool operator==(const Span&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "(" << s.line << ", " << s.column << ", " << s.length << ")";
}

struct Outcome {
    bool compiled = false;  // the compile's result
    bool reported = false;  // a message box waited for a key
    int boxes = 0;          // boxes shown (more than one is a fault)
    std::string message;    // the box's line, UTF-8, without the padding
    Span word{0, 0, 0};     // the word the message points at, as the scanner read it
};

// The text buffer's lines compiled, without any screen; the program is kept for lastProgram.
compiler::CompileResult compileText();
// The program of the last compile in this test.
const compiler::Program& lastProgram();
// Whether the last compile's scanner stood at the end of the text when it ended.
bool lastCompileReadToTheEnd();
std::vector<std::uint8_t> compiledOpcodes();

// Each test has a text and a pane of its own, on a fresh screen.
class CompilerTest : public ::testing::Test,
                     public testing_support::Console,
                     public testing_support::PaneOnText {
  protected:
    void SetUp() override;
    void TearDown() override;
    Outcome compile();
    Outcome compile(const std::vector<std::string>& lines) {
        loadProgram(lines);
        return compile();
    }
};

}  // namespace compiler_testing
