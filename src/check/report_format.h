#pragma once
// What karel-check found for one program, and the four ways of printing it: the text line
// for people, CSV for a gradebook, JSON Lines for scripts and TAP for CI-based classrooms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace check {

enum class Format : std::uint8_t { Text, Csv, Json, Tap };

enum class Outcome : std::uint8_t {
    Unreadable,    // the program file could not be read
    CompileError,  // the first compile message
    TurnedOff,     // TURNOFF
    Finished,      // the end of the main program without TURNOFF
    Failed,        // a SHUTOFF message
    StepLimit,     // --max-steps ran out
    TimeLimit,     // --timeout ran out
    GraderFailure  // grading the program ended without a result
};

// The identifier of an outcome in CSV, JSON and TAP ("turned_off", "step_limit").
const char* outcomeName(Outcome outcome);

struct ProgramResult {
    std::string file;  // the name as given on the command line (any bytes)
    Outcome outcome = Outcome::Unreadable;
    std::string message;       // UTF-8: the system's own Finnish text, or why it was unreadable
    int line = 0, column = 0;  // of a compile error
    // Of a run: the paced instructions and the final world's Karel.
    std::int64_t instructions = 0;
    int x = 0, y = 0;
    std::uint8_t direction = 0;
    std::int32_t bag = 0;
    bool compared = false;  // --expect was given
    std::vector<std::string> differences;
};

bool ran(const ProgramResult& r);
// The exit status the program calls for: 0 right, 1 wrong or failed, 2 not graded.
int statusOf(const ProgramResult& r);

// What comes before the first program: the CSV header row, TAP's version and plan lines.
std::string formatHeader(Format format, std::size_t programs);
// The program's lines; number counts the programs from 1 (for TAP). Empty for a program that
// was not graded in the text format: its reason goes to standard error only.
std::string formatResult(const ProgramResult& r, Format format, std::size_t number);

// Bytes as they may reach a terminal or a file meant for people: printable UTF-8 as it is,
// a backslash doubled, and every other byte (control characters, C1 and bidirectional
// controls, malformed UTF-8) as \xHH.
std::string printable(std::string_view bytes);
// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view utf8);
// A CSV field: quoted when it holds a comma, a quote or a line end; a text that a spreadsheet
// would take for a formula gets a leading apostrophe.
std::string csvField(std::string_view utf8);

}  // namespace check
