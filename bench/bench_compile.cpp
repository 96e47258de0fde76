// Compile time of a full program text: 1000 lines that compile to exactly the 4251 records
// the instruction array holds, with definitions, IFs, loops and calls throughout.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "text/program_text.h"

namespace {

constexpr int Definitions = 20;
constexpr int Runs = 500;

struct StatementLine {
    int records;
    std::string text;  // "%" stands for a defined name
};

// One line of each size from 1 to 8 records, so that any total within reach comes out exactly.
const std::array<StatementLine, 8> Kinds = {{
    {8, "IF FRONT-IS-CLEAR THEN MOVE ELSE %;"},
    {5, "WHILE NEXT-TO-A-BEEPER DO PICKBEEPER;"},
    {6, "ITERATE 3 TIMES BEGIN MOVE; PUTBEEPER END;"},
    {3, "TURNLEFT; %;"},
    {7, "WHILE FRONT-IS-CLEAR DO BEGIN MOVE; % END;"},
    {2, "MOVE; TURNLEFT;"},
    {4, "PUTBEEPER; PICKBEEPER; MOVE; TURNLEFT;"},
    {1, "MOVE;"},
}};

std::string definedName(int n) { return "TURN-" + std::to_string(n % Definitions + 1); }

std::string fill(std::string text, int n) {
    std::size_t at = text.find('%');
    if (at != std::string::npos) text.replace(at, 1, definedName(n));
    return text;
}

// Picks the statement lines in turn, but only where the rest can still come out exactly:
// every remaining line needs one record at least and takes eight at most.
std::vector<std::string> mainLines(int lines, int records) {
    std::vector<std::string> out;
    for (int i = 0; i < lines; ++i) {
        int left = lines - i - 1;
        for (int k = 0; k < static_cast<int>(Kinds.size()); ++k) {
            const StatementLine& kind = Kinds[(i + k) % Kinds.size()];
            int rest = records - kind.records;
            if (rest >= left && rest <= 8 * left) {
                out.push_back(fill(kind.text, i));
                records = rest;
                break;
            }
        }
    }
    return out;
}

void loadBenchmarkProgram(text::ProgramText& text) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (int n = 0; n < Definitions; ++n)
        lines.push_back("DEFINE-NEW-INSTRUCTION " + definedName(n) +
                        " AS BEGIN TURNLEFT; TURNLEFT; TURNLEFT END;");
    lines.push_back("BEGINNING-OF-EXECUTION");
    int mainLineCount = text::MaxLines - static_cast<int>(lines.size()) - 2;
    int mainRecords = compiler::InstructionCapacity - 4 * Definitions - 1;  // 1: its return
    for (const std::string& line : mainLines(mainLineCount, mainRecords)) lines.push_back(line);
    lines.push_back("END-OF-EXECUTION");
    lines.push_back("END-OF-PROGRAM");

    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text.appendLoadedLine(lines[i]);
    text.setLine(static_cast<int>(lines.size()), lines.back());
}

}  // namespace

int main() {
    text::ProgramText text;
    loadBenchmarkProgram(text);
    const std::vector<platform::Text> lines = text.allLines();
    compiler::CompileResult first = compiler::compile(lines);
    const int records = first.program.instructionCount();
    if (!first.compiled || records != compiler::InstructionCapacity) {
        std::printf("benchmark program of %d lines did not compile to %d records (%d)\n",
                    text.lineCount(), compiler::InstructionCapacity, records);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    for (int run = 0; run < Runs; ++run) {
        auto start = Clock::now();
        compiler::compile(lines);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf(
        "compile of %d lines to %d records: median %.0f us, fastest %.0f us, slowest %.0f us"
        " (%d runs)\n",
        text.lineCount(), records, micros[micros.size() / 2], micros.front(), micros.back(), Runs);
    return 0;
}
