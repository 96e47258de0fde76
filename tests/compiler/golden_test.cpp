// Classic programs compile to the listings checked in beside them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "compile_fixture.h"
#include "disassembler.h"

namespace {

using compiler_testing::CompilerTest;

const std::string GoldenDir = std::string(KAREL_SOURCE_DIR) + "/tests/compiler/golden/";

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class GoldenListing : public CompilerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenListing, MatchesTheCheckedInListing) {
    std::string program = readFile(GoldenDir + GetParam() + ".kgb");
    ASSERT_FALSE(program.empty()) << GetParam();
    auto outcome = compile(linesOf(program));
    ASSERT_TRUE(outcome.compiled) << outcome.message;
    EXPECT_EQ(compiler_testing::disassemble(compiler_testing::lastProgram()),
              readFile(GoldenDir + GetParam() + ".listing"));
}

INSTANTIATE_TEST_SUITE_P(Programs, GoldenListing,
                         ::testing::Values("walk_to_wall", "climb_stairs", "maze_walker"));

}  // namespace
