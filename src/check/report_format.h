#pragma once
// What karel-check found for one program, and the five ways of printing it: the text line
// for people, CSV for a gradebook, JSON Lines for scripts, TAP and JUnit XML for CI systems
// and course platforms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace check {

enum class Format : std::uint8_t { Text, Csv, Json, Tap, Junit };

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
    std::int64_t steps = 0;  // what --max-steps counts: paced instructions and loop iterations
    int x = 0, y = 0;
    std::uint8_t direction = 0;
    std::int32_t bag = 0;
    bool compared = false;                 // --expect was given: every program gets a verdict
    std::vector<std::string> differences;  // of a run's final world from the goal
    // Of a run with --expect: the items of the goal counted and the ones the final world has
    // right (see world_score.h).
    int scoreRight = 0, scoreCounted = 0;
    // The program's lines that were longer than 80 characters and were cut as Karel cuts them
    // on loading: what the compiler read is not what the file says.
    std::vector<int> cutLines;
    double seconds = 0;  // how long grading it took (JUnit's time)
};

// "katkaistu 80 merkkiin: rivi 3" or "...: rivit 3, 7"; empty when no line was cut.
std::string cutNote(const ProgramResult& r);

bool ran(const ProgramResult& r);
// The exit status the program calls for: 0 right, 1 wrong or failed, 2 not graded.
int statusOf(const ProgramResult& r);
// With --expect: "oikein" for a program that compiled, ran without a failure and left the goal's
// world (exit status 0), "väärin" for every other one, a file that could not be read included.
const char* verdictOf(const ProgramResult& r);
// The share of the goal a program reached, from 0 to 1: 0 for one that did not run.
double scoreOf(const ProgramResult& r);

// What the whole report is about: the world every program starts from and the goal, as named
// on the command line, for the JUnit document's suite.
struct ReportSubject {
    std::string world;
    std::string goal;            // empty without --expect
    std::string timestamp = {};  // when grading began, ISO 8601 in UTC (JUnit's); empty: none
};

// How the programs ended, for the JUnit document's totals: a failure is a wrong result or a
// failed run (exit status 1), an error a program that could not be graded (exit status 2).
struct ReportTotals {
    std::size_t tests = 0, failures = 0, errors = 0;
    double seconds = 0;  // the programs' times added up
    void count(int status);
};

// What comes before the first program: the CSV header row, TAP's version and plan lines, the
// JUnit document's opening tags (which carry the totals, so JUnit is written at the end).
std::string formatHeader(Format format, std::size_t programs, const ReportSubject& subject = {},
                         const ReportTotals& totals = {});
// What follows the last program: the JUnit document's closing tags.
std::string formatFooter(Format format);
// The program's lines; number counts the programs from 1 (for TAP).
std::string formatResult(const ProgramResult& r, Format format, std::size_t number,
                         const ReportSubject& subject = {});

// Bytes as they may reach a terminal or a file meant for people: printable UTF-8 as it is,
// a backslash doubled, and every other byte (control characters, C1 and bidirectional
// controls, malformed UTF-8) as \xHH.
std::string printable(std::string_view bytes);
// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view utf8);
// A CSV field: quoted when it holds a comma, a quote or a line end; a text that a spreadsheet
// would take for a formula gets a leading apostrophe.
std::string csvField(std::string_view utf8);
// Printable UTF-8 as XML 1.0 character data, or an attribute value: markup characters as
// references (and in an attribute the line ends and tabs, which a parser would turn into
// spaces), other control characters and the two non-characters XML forbids (U+FFFE, U+FFFF)
// as \xHH.
std::string xmlText(std::string_view utf8, bool attribute = false);

}  // namespace check
