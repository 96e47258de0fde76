// Classic programs compile to the listings checked in beside them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compile_fixture.h"
#include "compiler/parser.h"
#include "disassembler.h"
#include "platform/cp437.h"
#include "support/side_by_side.h"

namespace {

using compiler_testing::CompilerTest;

const std::string GoldenDir = std::string(KAREL_SOURCE_DIR) + "/tests/compiler/golden/";

// Binary mode keeps the bytes as they are, so listings are compared exactly, line ends included. A
// file that can't be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        // The text was read in binary mode, so a CRLF file still has its carriage return here;
        // left in, it would reach the compiler as part of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class GoldenListing : public CompilerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenListing, MatchesTheCheckedInListing) {
    std::string program = readFile(GoldenDir + GetParam() + ".kgb");
    // An unreadable program file would otherwise show up only as a puzzling compile error.
    ASSERT_FALSE(program.empty()) << GetParam();
    auto outcome = compile(linesOf(program));
    ASSERT_TRUE(outcome.compiled) << outcome.message;
    EXPECT_EQ(compiler_testing::disassemble(compiler_testing::lastProgram()),
              readFile(GoldenDir + GetParam() + ".listing"));
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenListing,
                         ::testing::Values("walk_to_wall", "climb_stairs", "maze_walker"));

// A compile keeps all its state to itself: compiles on several threads at once, of programs
// that compile and of programs with a message, each give what the same compile gives alone.
TEST(Compiles, OnSeveralThreadsAtOnceGiveWhatEachGivesAlone) {
    // compiler::compile is called directly here, without the fixture's text buffer, so the lines
    // are converted to CP437 first.
    std::vector<std::vector<platform::Text>> texts;
    for (const char* name : {"walk_to_wall", "climb_stairs", "maze_walker"}) {
        texts.emplace_back();
        for (const std::string& line : linesOf(readFile(GoldenDir + name + ".kgb")))
            texts.back().push_back(platform::utf8ToCp437(line));
    }
    // These two stop with a message: THEN is missing before MOVE, and the name 2X begins with a
    // digit.
    texts.push_back({"BEGINNING-OF-PROGRAM", "  ITERATE 3 TIMES MOVE;", "  IF FRONT-IS-CLEAR MOVE",
                     "END-OF-PROGRAM"});
    texts.push_back({"BEGINNING-OF-PROGRAM", "  DEFINE-NEW-INSTRUCTION 2X AS MOVE;"});
    // Listing and message go into one string, so a single comparison covers the records, the
    // message and its position.
    auto outcome = [](const std::vector<platform::Text>& text) {
        const compiler::CompileResult result = compiler::compile(text);
        std::string shown = compiler_testing::disassemble(result.program);
        if (result.diagnostic)
            shown += result.diagnostic->message + " at " + std::to_string(result.diagnostic->line) +
                     ":" + std::to_string(result.diagnostic->column);
        return shown;
    };
    // The reference results must be complete before the threads start; from then on texts and
    // alone are only read.
    std::vector<std::string> alone;
    for (const auto& text : texts) alone.push_back(outcome(text));

    const std::vector<int> failures = testing_support::failuresSideBySide(
        texts.size(), [&](std::size_t i) { return outcome(texts[i]) == alone[i]; }, 6, 40);
    EXPECT_EQ(failures, std::vector<int>(6, 0));
}

}  // namespace
