#include "compile_fixture.h"

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "compiler/scanner.h"
#include "platform/cp437.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace compiler_testing {

namespace {

std::string trimmed(const std::string& s) {
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Tabs are kept as they are: the CP437 conversion has no glyph for them.
ui::Text cp437Line(const std::string& utf8) {
    ui::Text line;
    std::size_t from = 0;
    for (std::size_t tab; (tab = utf8.find('\t', from)) != std::string::npos; from = tab + 1)
        line += platform::utf8ToCp437(utf8.substr(from, tab - from)) + '\t';
    return line + platform::utf8ToCp437(utf8.substr(from));
}

}  // namespace

void loadProgram(const std::vector<std::string>& lines) {
    text::resetProgramText();
    // appendLoadedLine keeps an empty line last; the last line of the program replaces it.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text::appendLoadedLine(cp437Line(lines[i]));
    if (!lines.empty()) text::setLine(static_cast<int>(lines.size()), cp437Line(lines.back()));
}

std::vector<std::uint8_t> compiledOpcodes() {
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < compiler::instructionCount; ++i)
        codes.push_back(compiler::instructions[i].opcode);
    return codes;
}

void CompilerTest::SetUp() {
    ui::initScreen();
    text::initProgramText();
}

Outcome CompilerTest::compile() {
    Outcome out;
    headless().startProgram([&out] {
        out.compiled = compiler::compileProgram();
        return 0;
    });
    while (headless().programRunning()) {
        if (++out.boxes == 1) {
            out.reported = true;
            out.message = trimmed(rowText(13));
            out.word = {compiler::scanLine, compiler::currentWordColumn(),
                        compiler::currentWordLength()};
        }
        press(ui::keys::Space);
        headless().resume();
    }
    return out;
}

}  // namespace compiler_testing
