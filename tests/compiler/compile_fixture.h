#pragma once
// Compiling program texts in tests: the text is loaded through the text buffer, the compile
// runs on a program thread of the headless console, and a message box that waits for a key is
// looked at (message on row 13, the scanner's word) before a key closes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/session.h"

namespace compiler_testing {

// Makes the program text exactly these lines (UTF-8).
void loadProgram(const std::vector<std::string>& lines);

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
    bool compiled = false;  // compileProgram's result
    bool reported = false;  // a message box waited for a key
    int boxes = 0;          // boxes shown (more than one is a fault)
    std::string message;    // the box's line, UTF-8, without the padding
    Span word{0, 0, 0};     // the scanner's word while the box was up
};

std::vector<std::uint8_t> compiledOpcodes();

class CompilerTest : public ::testing::Test, public testing_support::Console {
  protected:
    void SetUp() override;
    Outcome compile();
    Outcome compile(const std::vector<std::string>& lines) {
        loadProgram(lines);
        return compile();
    }
};

}  // namespace compiler_testing
