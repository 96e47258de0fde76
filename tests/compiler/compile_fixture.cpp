/*
 * Runs the compiler for the tests the way a user would meet it: the source goes into the fixture's
 * program text, the compiler runs as a headless program, and its error boxes are read off the
 * screen and dismissed. The free functions reach the text through the test that SetUp registered,
 * so they work only between SetUp and TearDown. Each compilation leaves its program here for the
 * tests to look into.
 */
#include "compile_fixture.h"

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace compiler_testing {

namespace {

// A copy, because the Compiler that made the program is gone when compileText() returns.
compiler::Program kept;
// The test at hand, whose text the free functions use.
CompilerTest* active = nullptr;
bool keptAtEnd = false;

std::string trimmed(const std::string& s) {
    std::size_t first = s.find_first_not_of(' ');
    // A blank row has no first character to count from, and gives an empty string.
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Tabs are kept as they are: the CP437 conversion has no glyph for them.
platform::Text cp437Line(const std::string& utf8) {
    platform::Text line;
    std::size_t from = 0;
    // Converts the text before each tab and adds the tab itself. What follows the last tab is
    // converted after the loop.
    for (std::size_t tab; (tab = utf8.find('\t', from)) != std::string::npos; from = tab + 1)
        line += platform::utf8ToCp437(utf8.substr(from, tab - from)) + '\t';
    return line + platform::utf8ToCp437(utf8.substr(from));
}

}  // namespace

text::ProgramText& programText() { return active->sourceText; }
text::TextPane& textPane() { return active->sourcePane; }

void loadProgram(const std::vector<std::string>& lines) {
    text::ProgramText& text = programText();
    text = text::ProgramText();
    // appendLoadedLine keeps an empty line last; the last line of the program replaces it.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text.appendLoadedLine(cp437Line(lines[i]));
    if (!lines.empty()) text.setLine(static_cast<int>(lines.size()), cp437Line(lines.back()));
}

compiler::CompileResult compileText() {
    const std::vector<platform::Text> lines = programText().allLines();
    compiler::Compiler compiler(lines);
    compiler::CompileResult result = compiler.compile();
    kept = result.program;
    // Has to be asked here, while the compiler and its scanner still exist.
    keptAtEnd = compiler.scanner().atEndOfText();
    return result;
}

const compiler::Program& lastProgram() { return kept; }
bool lastCompileReadToTheEnd() { return keptAtEnd; }

std::vector<std::uint8_t> compiledOpcodes() {
    std::vector<std::uint8_t> codes;
    for (const compiler::Instruction& r : kept.instructions) codes.push_back(r.opcode);
    return codes;
}

void CompilerTest::SetUp() {
    active = this;
    // Keeps a test from seeing the program of the test before it.
    kept = {};
    keptAtEnd = false;
}

void CompilerTest::TearDown() { active = nullptr; }

Outcome CompilerTest::compile() {
    Outcome out;
    // The lambda writes to out by reference. That holds because compile() does not return before
    // the program has ended.
    headless().startProgram([this, &out] {
        compiler::CompileResult result = compileText();
        out.compiled = result.compiled;
        if (result.diagnostic) {
            const compiler::SourceWord& w = result.diagnostic->word;
            out.word = {w.line, w.column, w.length};
            runtime::showDiagnostic(screen, sourcePane, *result.diagnostic);
        }
        return 0;
    });
    while (headless().programRunning()) {
        // Each time round the loop is one box waiting for a key. Only the first one's message is
        // kept, but all are counted, so a test can demand exactly one.
        if (++out.boxes == 1) {
            out.reported = true;
            out.message = trimmed(rowText(13));
        }
        press(ui::keys::Space);
        headless().resume();
    }
    return out;
}

}  // namespace compiler_testing
