/*
 * Pins the exact bytes that the report formatter writes for a graded program, from single escaped
 * strings up to whole records, headers and footers. Small builders make sample results, and tables
 * of named rows pair each sample with a format and the text expected for it. The escaping helpers
 * for terminals, JSON, CSV and XML are tested on their own, so a failure there tells a broken
 * escape from a broken layout. Exit status, verdict and score are checked as functions of the same
 * result type, since the records print the verdict and the score. The samples are built afresh by
 * value, so no test depends on another or on an order.
 */
#include "check/report_format.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using check::Format;
using check::Outcome;
using check::ProgramResult;

// One row: a label that becomes the test name, the raw bytes given in, and the text expected to
// come out.
struct PrintableCase {
    const char* what;
    std::string bytes;
    std::string shown;
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

// The rule the rows spell out: valid UTF-8 letters pass unchanged, while control characters,
// bidirectional overrides and bytes that are not valid UTF-8 turn into \xNN, one escape per byte.
// A literal backslash is doubled, so a name that really holds the characters \x1b cannot be
// mistaken for an escaped control byte.
TEST_P(Printable, ShowsOnlyWhatCannotActOnATerminal) {
    EXPECT_EQ(check::printable(GetParam().bytes), GetParam().shown);
}

// Multi-byte characters that are refused are escaped whole: U+202E comes out as \xe2\x80\xae, not
// just its first byte. In the CSI row the literal is split after \x9b because a C++ hex escape
// takes as many hex digits as follow, and the 2 of "2J" would otherwise join it.
INSTANTIATE_TEST_SUITE_P(
    Names, Printable,
    ::testing::Values(
        PrintableCase{"plain", "liisa.kgb", "liisa.kgb"},
        PrintableCase{"letters beyond code page 437", "pekka€ 日本.kgb", "pekka€ 日本.kgb"},
        PrintableCase{"title change and screen clear", "evil\x1b]0;PWNED\a\x1b[2J.kgb",
                      "evil\\x1b]0;PWNED\\x07\\x1b[2J.kgb"},
        PrintableCase{"line ends and delete", "a\nb\rc\x7f", "a\\x0ab\\x0dc\\x7f"},
        PrintableCase{"backslash doubled", "a\\x1b", "a\\\\x1b"},
        PrintableCase{"C1 control (CSI)",
                      "a\xc2\x9b"
                      "2J",
                      "a\\xc2\\x9b2J"},
        PrintableCase{"bidirectional override", "a\u202eb", "a\\xe2\\x80\\xaeb"},
        PrintableCase{"lone continuation byte", "a\x80z", "a\\x80z"},
        PrintableCase{"sequence cut short", "a\xe2\x82", "a\\xe2\\x82"},
        PrintableCase{"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        PrintableCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        PrintableCase{"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        PrintableCase{"latin-1 file name", "p\xe4iv\xe4.kgb", "p\\xe4iv\\xe4.kgb"}),
    [](const auto& p) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "C1
        // control (CSI)" becomes C1_control__CSI_. Two labels that differ only in punctuation
        // would collide, and names must be unique within one instantiation.
        std::string name = p.param.what;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which bytes above 0x7f have where char is signed.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// An independent reading of a JSON string literal; nullopt when it is not one.
std::optional<std::string> decodeJson(const std::string& literal) {
    // The length is tested first, so that a lone quote is not taken for both the opening and the
    // closing one.
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return {};
    std::string out;
    // Walks the characters between the outer quotes; i + 1 < size stops before the closing one.
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        unsigned char c = literal[i];
        // JSON allows neither a raw control character nor a bare quote inside a string, so either
        // one means the literal is malformed and the comparison in the test fails on nullopt.
        if (c < 0x20 || c == '"') return {};
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // Steps onto the character after the backslash, which picks the kind of escape; the loop's
        // own increment then moves past it.
        char e = literal[++i];
        // The two strings run in parallel: the position of the escape letter in the first is the
        // position of its meaning in the second. For \n the letter n is found at index 5, and
        // index 5 of the other string is the line feed.
        const std::string simple = "\"\\/bfnrt";
        const std::string meant = "\"\\/\b\f\n\r\t";
        if (std::size_t at = simple.find(e); at != std::string::npos) {
            out += meant[at];
        } else if (e == 'u' && i + 4 < literal.size()) {
            out += static_cast<char>(std::stoi(literal.substr(i + 1, 4), nullptr, 16));
            // Leaves i on the last hex digit, and the loop's increment goes on to the character
            // after it.
            i += 4;
        } else {
            return {};
        }
    }
    return out;
}

// Checks the encoder against the separate decoder above rather than against a table, first one
// byte at a time and then all bytes in one string.
TEST(JsonString, EveryControlCharacterQuoteAndBackslashRoundTrip) {
    std::string all;
    // Built by a loop so that the NUL byte is in the set too; appending a string literal would
    // stop at it.
    for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
    all += "\"\\\x7f/é";
    for (char c : all) {
        // The x behind the character shows that the escape ends where it should and does not
        // swallow or lose what follows. The loop goes byte by byte, so the two bytes of é are each
        // tried alone as well.
        std::string literal = check::jsonString(std::string(1, c) + "x");
        // The code is printed as a number on failure, since most of these characters cannot be
        // seen.
        EXPECT_EQ(decodeJson(literal), std::string(1, c) + "x") << int(c) << " " << literal;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // wrongly count as control characters.
        for (char raw : literal) EXPECT_FALSE(static_cast<unsigned char>(raw) < 0x20) << int(c);
    }
    EXPECT_EQ(decodeJson(check::jsonString(all)), all);
    EXPECT_EQ(check::jsonString("a\tb\"c"), "\"a\\tb\\\"c\"");
    EXPECT_EQ(check::jsonString("\x01"), "\"\\u0001\"");
}

// Raw text and the CSV field expected for it, with the surrounding quotes where there are any.
struct CsvCase {
    std::string text;
    std::string field;
};

class CsvField : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvField, IsQuotedWhereCsvNeedsItAndNeverAFormula) {
    EXPECT_EQ(check::csvField(GetParam().text), GetParam().field);
}

// A comma, a quote or a line end makes the field quoted, and inner quotes are doubled; empty text
// stays empty without quotes. Text that starts with =, +, - or @ gets an apostrophe in front,
// because spreadsheets would read it as a formula. The apostrophe goes inside the quotes, as the
// =HYPERLINK row shows, where both rules apply at once.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvField,
    ::testing::Values(CsvCase{"THEN puuttuu", "THEN puuttuu"}, CsvCase{"", ""},
                      CsvCase{"a,b", "\"a,b\""}, CsvCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                      CsvCase{"two\nlines", "\"two\nlines\""},
                      CsvCase{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      CsvCase{"+1", "'+1"}, CsvCase{"-x.kgb", "'-x.kgb"}, CsvCase{"@a", "'@a"}));

// The base sample: a finished run with no goal to compare with, so its verdict and score come out
// empty or null. Instructions (212) and steps (230) differ on purpose of the test, so swapping the
// two columns would show. The position x 38, y 22 is reported as street 1, avenue 19 in the rows
// below. The negative bag is expected as a bare -3 in CSV, so numbers do not get the apostrophe
// that text such as -x.kgb gets.
ProgramResult turnedOff() {
    ProgramResult r;
    r.file = "dir/liisa.kgb";
    r.outcome = Outcome::TurnedOff;
    r.message = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";
    r.instructions = 212;
    r.steps = 230;
    r.x = 38;
    r.y = 22;
    r.direction = 1;  // east
    r.bag = -3;
    return r;
}

// A program that never ran: it has a line and a column but no run fields, which must come out
// empty or null and not as zeros. The comma and the quotes in the file name put CSV, JSON and XML
// escaping to work within a whole record.
ProgramResult compileError() {
    ProgramResult r;
    r.file = "ville, \"v\".kgb";
    r.outcome = Outcome::CompileError;
    r.message = "THEN puuttuu";
    r.line = 4;
    r.column = 12;
    return r;
}

// A run that ended normally in the wrong world. One right out of three counted gives the score
// printed as 0.333, and the two differences show how a list is joined in each format. The # in the
// name matters for TAP, where it would start a directive and so has to be escaped.
ProgramResult wrong() {
    ProgramResult r = turnedOff();
    r.file = "a#1.kgb";
    r.compared = true;
    r.differences = {"1. rivi alhaalta, 3. sarake vasemmalta: beepereitä 0, pitäisi olla 1",
                     "Karelin suunta"};
    r.scoreRight = 1;
    r.scoreCounted = 3;
    return r;
}

// Applies a change to its own copy of the result and returns it, so a table row can adjust a
// sample inline.
template <typename Change>
ProgramResult with(ProgramResult r, Change change) {
    change(r);
    return r;
}

// With --expect every program has a verdict, one that did not run too.
ProgramResult judged(ProgramResult r) {
    r.compared = true;
    return r;
}

// A run that failed after it had left the goal's world: no differences, and still wrong.
ProgramResult failedAtTheGoal() {
    ProgramResult r = judged(turnedOff());
    r.outcome = Outcome::Failed;
    r.message = "SHUTOFF!  Karel ei pääse seinän läpi :-)";
    // Full marks, 2 of 2, on a failed run: the expected rows carry the score 1 beside the verdict
    // väärin, so neither may be derived from the other.
    r.scoreRight = r.scoreCounted = 2;
    return r;
}

// The outcome is left at its default, which the rows expect to be reported as unreadable. The name
// holds a raw escape character, to show that file names pass through the terminal escaping in
// whole records too.
ProgramResult unreadable() {
    ProgramResult r;
    r.file = "evil\x1b[2J.kgb";
    r.message = "does not exist";
    return r;
}

// One row: a test name without spaces or punctuation, the result, the format, and the complete
// text expected, with its final line end.
struct FormatCase {
    const char* name;
    ProgramResult result;
    Format format;
    std::string lines;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

// The 7 is the program's number in the report. Among the expected texts it shows in the TAP rows,
// as "ok 7" and "not ok 7"; the other formats leave it out.
TEST_P(Formats, PrintEveryField) {
    EXPECT_EQ(check::formatResult(GetParam().result, GetParam().format, 7), GetParam().lines);
}

// The message of the base sample, shared by the expected texts. The JUnit test below has to write
// ::Run, because inside a test body the plain name finds the Run member of GoogleTest's Test class
// first.
const std::string Run = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";

// Values that do not apply are an empty column in CSV and null in JSON and TAP, so each record
// keeps all its fields. For cut_lines, [] means that the program was read and nothing was cut,
// while null goes with a program that could not be read. A JSON file name is escaped twice: the
// control byte becomes \x1b for the terminal, and then its backslash is doubled for JSON. CsvRight
// has nothing counted and still gets the score 1.
INSTANTIATE_TEST_SUITE_P(
    Results, Formats,
    ::testing::Values(
        FormatCase{"TextRun", turnedOff(), Format::Text,
                   "dir/liisa.kgb: " + Run +
                       " | käskyjä 212 | x 38, y 22 (1. rivi alhaalta, 19. sarake vasemmalta) | "
                       "suunta itä | pussissa -3\n"},
        FormatCase{"TextCompileError", compileError(), Format::Text,
                   "ville, \"v\".kgb:4:12: THEN puuttuu\n"},
        FormatCase{"TextWrong", wrong(), Format::Text,
                   "a#1.kgb: " + Run +
                       " | käskyjä 212 | x 38, y 22 (1. rivi alhaalta, 19. sarake vasemmalta) | "
                       "suunta itä | pussissa -3 "
                       "| väärin: 1. rivi alhaalta, 3. sarake vasemmalta: beepereitä 0, pitäisi "
                       "olla 1; Karelin "
                       "suunta\n"},
        FormatCase{"TextUnreadable", unreadable(), Format::Text,
                   "evil\\x1b[2J.kgb: does not exist\n"},
        FormatCase{"TextUnreadableWithAGoalIsWrong", judged(unreadable()), Format::Text,
                   "evil\\x1b[2J.kgb: does not exist | väärin\n"},
        FormatCase{"TextCompileErrorWithAGoalIsWrong", judged(compileError()), Format::Text,
                   "ville, \"v\".kgb:4:12: THEN puuttuu | väärin\n"},
        FormatCase{
            "TextFailedRunAtTheGoalIsWrong", failedAtTheGoal(), Format::Text,
            "dir/liisa.kgb: SHUTOFF!  Karel ei pääse seinän läpi :-) | käskyjä 212 | x 38, "
            "y 22 (1. rivi alhaalta, 19. sarake vasemmalta) | suunta itä | pussissa -3 | väärin\n"},
        FormatCase{"CsvRun", turnedOff(), Format::Csv,
                   "dir/liisa.kgb,turned_off," + Run + ",,,212,38,22,1,19,itä,-3,,,230,,\n"},
        FormatCase{"CsvRight", with(judged(turnedOff()), [](auto& r) { r.scoreCounted = 0; }),
                   Format::Csv,
                   "dir/liisa.kgb,turned_off," + Run + ",,,212,38,22,1,19,itä,-3,oikein,,230,1,\n"},
        FormatCase{"CsvCompileError", compileError(), Format::Csv,
                   "\"ville, \"\"v\"\".kgb\",compile_error,THEN puuttuu,4,12,,,,,,,,,,,,\n"},
        FormatCase{"CsvCompileErrorWithAGoalIsWrongWithNoCredit", judged(compileError()),
                   Format::Csv,
                   "\"ville, \"\"v\"\".kgb\",compile_error,THEN puuttuu,4,12,,,,,,,,väärin,,,0,\n"},
        FormatCase{"CsvWrong", wrong(), Format::Csv,
                   "a#1.kgb,turned_off," + Run +
                       ",,,212,38,22,1,19,itä,-3,väärin,\"1. rivi alhaalta, 3. sarake vasemmalta: "
                       "beepereitä "
                       "0, pitäisi olla 1; Karelin suunta\",230,0.333,\n"},
        FormatCase{"CsvFailedRunAtTheGoalIsWrongWithItsScore", failedAtTheGoal(), Format::Csv,
                   "dir/liisa.kgb,failed,SHUTOFF!  Karel ei pääse seinän läpi :-),,,212,38,22,1,"
                   "19,itä,-3,väärin,,230,1,\n"},
        FormatCase{"CsvUnreadable", unreadable(), Format::Csv,
                   "evil\\x1b[2J.kgb,unreadable,does not exist,,,,,,,,,,,,,,\n"},
        FormatCase{"CsvUnreadableWithAGoalIsWrong", judged(unreadable()), Format::Csv,
                   "evil\\x1b[2J.kgb,unreadable,does not exist,,,,,,,,,,väärin,,,0,\n"},
        FormatCase{
            "JsonRun", turnedOff(), Format::Json,
            "{\"file\":\"dir/liisa.kgb\",\"outcome\":\"turned_off\",\"message\":\"" + Run +
                "\",\"line\":null,\"column\":null,\"instructions\":212,\"x\":38,\"y\":22,"
                "\"street\":1,\"avenue\":19,\"heading\":\"itä\",\"bag\":-3,\"verdict\":"
                "null,\"differences\":null,\"steps\":230,\"score\":null,\"cut_lines\":[]}\n"},
        FormatCase{"JsonCompileError", compileError(), Format::Json,
                   "{\"file\":\"ville, \\\"v\\\".kgb\",\"outcome\":\"compile_error\",\"message\":"
                   "\"THEN puuttuu\",\"line\":4,\"column\":12,\"instructions\":null,\"x\":null,"
                   "\"y\":null,\"street\":null,\"avenue\":null,\"heading\":null,\"bag\":null,"
                   "\"verdict\":null,\"differences\":null,\"steps\":null,\"score\":null,\"cut_"
                   "lines\":[]}\n"},
        FormatCase{"JsonWrong", wrong(), Format::Json,
                   "{\"file\":\"a#1.kgb\",\"outcome\":\"turned_off\",\"message\":\"" + Run +
                       "\",\"line\":null,\"column\":null,\"instructions\":212,\"x\":38,\"y\":22,"
                       "\"street\":1,\"avenue\":19,\"heading\":\"itä\",\"bag\":-3,\"verdict\":"
                       "\"väärin\",\"differences\":[\"1. rivi alhaalta, 3. sarake vasemmalta: "
                       "beepereitä 0, "
                       "pitäisi olla 1\",\"Karelin "
                       "suunta\"],\"steps\":230,\"score\":0.333,\"cut_lines\":[]}\n"},
        FormatCase{"JsonUnreadableEscapesTheName", unreadable(), Format::Json,
                   "{\"file\":\"evil\\\\x1b[2J.kgb\",\"outcome\":\"unreadable\",\"message\":"
                   "\"does not exist\",\"line\":null,\"column\":null,\"instructions\":null,\"x\":"
                   "null,\"y\":null,\"street\":null,\"avenue\":null,\"heading\":null,\"bag\":"
                   "null,\"verdict\":null,\"differences\":null,\"steps\":null,\"score\":"
                   "null,\"cut_lines\":null}\n"},
        FormatCase{
            "TapRun", turnedOff(), Format::Tap,
            "ok 7 - dir/liisa.kgb\n  ---\n  outcome: \"turned_off\"\n  message: \"" + Run +
                "\"\n  line: null\n  column: null\n  instructions: 212\n  x: 38\n  y: 22\n"
                "  street: 1\n  avenue: 19\n  heading: \"itä\"\n  bag: -3\n  verdict: "
                "null\n  differences: null\n  steps: 230\n  score: null\n  cut_lines: []\n  ...\n"},
        FormatCase{"TapWrongEscapesTheHash", wrong(), Format::Tap,
                   "not ok 7 - a\\#1.kgb\n  ---\n  outcome: \"turned_off\"\n  message: \"" + Run +
                       "\"\n  line: null\n  column: null\n  instructions: 212\n  x: 38\n  y: 22\n"
                       "  street: 1\n  avenue: 19\n  heading: \"itä\"\n  bag: -3\n  verdict: "
                       "\"väärin\"\n  differences: [\"1. rivi alhaalta, 3. sarake vasemmalta: "
                       "beepereitä 0, "
                       "pitäisi olla 1\",\"Karelin suunta\"]\n  steps: 230\n  score: 0.333\n"
                       "  cut_lines: []\n  ...\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// A program read with lines cut to 80 characters names them in every format: what the compiler
// read is not what the file says.
ProgramResult cutAt(ProgramResult r, std::vector<int> lines) {
    r.cutLines = std::move(lines);
    return r;
}

// Runs the same test again under a second prefix, so names such as TextRun may repeat here without
// a clash. One cut line is worded "rivi 1" and several "rivit 3, 12". CSV separates the numbers
// with a space, "3 12", which keeps them in one column without quotes. In text the note comes
// before the verdict, and JUnit gives it both in the failure and in the standard output.
INSTANTIATE_TEST_SUITE_P(
    CutLines, Formats,
    ::testing::Values(
        FormatCase{"TextCompileError", cutAt(judged(compileError()), {1}), Format::Text,
                   "ville, \"v\".kgb:4:12: THEN puuttuu | katkaistu 80 merkkiin: rivi 1 | "
                   "väärin\n"},
        FormatCase{"TextRun", cutAt(turnedOff(), {3, 12}), Format::Text,
                   "dir/liisa.kgb: " + Run +
                       " | käskyjä 212 | x 38, y 22 (1. rivi alhaalta, 19. sarake vasemmalta) | "
                       "suunta itä | pussissa -3 | katkaistu 80 merkkiin: rivit 3, 12\n"},
        FormatCase{"Csv", cutAt(compileError(), {3, 12}), Format::Csv,
                   "\"ville, \"\"v\"\".kgb\",compile_error,THEN puuttuu,4,12,,,,,,,,,,,,3 12\n"},
        FormatCase{"Json", cutAt(compileError(), {1}), Format::Json,
                   "{\"file\":\"ville, \\\"v\\\".kgb\",\"outcome\":\"compile_error\",\"message\":"
                   "\"THEN puuttuu\",\"line\":4,\"column\":12,\"instructions\":null,\"x\":null,"
                   "\"y\":null,\"street\":null,\"avenue\":null,\"heading\":null,\"bag\":null,"
                   "\"verdict\":null,\"differences\":null,\"steps\":null,\"score\":null,"
                   "\"cut_lines\":[1]}\n"},
        FormatCase{
            "Junit", cutAt(compileError(), {1}), Format::Junit,
            "    <testcase name=\"ville, &quot;v&quot;.kgb\" classname=\"karel-check\" "
            "time=\"0.000000\">\n"
            "      <failure type=\"compile_error\" message=\"THEN puuttuu\">ville, "
            "&quot;v&quot;.kgb:4:12: THEN puuttuu\nkatkaistu 80 merkkiin: rivi 1\n</failure>\n"
            "      <system-out>outcome: compile_error\nmessage: THEN puuttuu\nline: 4\n"
            "column: 12\ncut_lines: katkaistu 80 merkkiin: rivi 1\n</system-out>\n"
            "    </testcase>\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// The CSV column names must stay in the order in which the rows above print their fields; a new
// field has to be added to both. The count 3 is used for the TAP plan, 1..3. JSON and text have no
// header, so their output starts with the first record.
TEST(FormatHeader, NamesTheFieldsAndThePlan) {
    EXPECT_EQ(check::formatHeader(Format::Csv, 3),
              "file,outcome,message,line,column,instructions,x,y,street,avenue,heading,bag,"
              "verdict,differences,steps,score,cut_lines\n");
    EXPECT_EQ(check::formatHeader(Format::Tap, 3), "TAP version 13\n1..3\n");
    EXPECT_EQ(check::formatHeader(Format::Json, 3), "");
    EXPECT_EQ(check::formatHeader(Format::Text, 3), "");
}

// An outcome, whether the run was compared with a goal, whether a difference was found, and the
// exit status these must give.
struct StatusCase {
    Outcome outcome;
    bool compared;
    bool differs;
    int status;
};

// The verdict is the exit status told in a word: only a program that compiled, ran without a
// failure and left the goal's world is right, whatever world a failed run left.
TEST(ExitStatus, FollowsOutcomeAndVerdict) {
    // Status 1 is for a program at fault, whether it does not compile, fails, runs into a limit or
    // leaves the wrong world. Status 2 is for a program that could not be read or a failure of the
    // grader itself. A failed run gives 1 even with no goal, and a compared run without
    // differences does not rescue it.
    const StatusCase cases[] = {
        {Outcome::TurnedOff, false, false, 0},    {Outcome::Finished, false, false, 0},
        {Outcome::TurnedOff, true, false, 0},     {Outcome::TurnedOff, true, true, 1},
        {Outcome::Finished, true, false, 0},      {Outcome::Finished, true, true, 1},
        {Outcome::Failed, false, false, 1},       {Outcome::Failed, true, false, 1},
        {Outcome::StepLimit, true, false, 1},     {Outcome::TimeLimit, true, false, 1},
        {Outcome::CompileError, true, false, 1},  {Outcome::Unreadable, true, false, 2},
        {Outcome::GraderFailure, true, false, 2},
    };
    for (const StatusCase& c : cases) {
        ProgramResult r;
        r.outcome = c.outcome;
        r.compared = c.compared;
        // One placeholder is enough, since it is the list being non-empty that makes a compared
        // run wrong.
        if (c.differs) r.differences = {"x"};
        EXPECT_EQ(check::statusOf(r), c.status) << check::outcomeName(c.outcome);
        // The verdict is asked for even where nothing was compared, and still follows the status.
        // Leaving it out of a report without a goal is therefore up to the formatting, as the null
        // verdicts above show.
        EXPECT_STREQ(check::verdictOf(r), c.status == 0 ? "oikein" : "väärin")
            << check::outcomeName(c.outcome);
    }
}

// The score is right divided by counted, 2/3 here. A count of zero is a case of its own that gives
// 1 rather than a division by zero.
TEST(Score, IsTheShareOfARunAndNothingForAProgramThatDidNotRun) {
    ProgramResult r = judged(turnedOff());
    r.scoreRight = 2;
    r.scoreCounted = 3;
    EXPECT_DOUBLE_EQ(check::scoreOf(r), 2.0 / 3);
    r.scoreCounted = 0;  // nothing to do and nothing done
    EXPECT_DOUBLE_EQ(check::scoreOf(r), 1);
    for (ProgramResult other : {judged(compileError()), judged(unreadable())}) {
        // Set to 5 of 5 so that a score taken from the counters would be 1; the expected 0 proves
        // that the outcome is looked at first.
        other.scoreRight = other.scoreCounted = 5;  // no world: whatever was counted
        EXPECT_DOUBLE_EQ(check::scoreOf(other), 0) << check::outcomeName(other.outcome);
    }
}

struct XmlCase {
    std::string text;
    std::string content;    // as character data
    std::string attribute;  // as an attribute value
};

TEST(XmlText, EscapesMarkupLineEndsInAttributesAndWhatXmlForbids) {
    // A carriage return becomes &#13; even in content, because an XML parser turns a raw one into
    // a line feed. Line feeds and tabs need it in attributes alone, where a parser would make them
    // spaces. Control characters such as 0x01 are not allowed in XML 1.0 even as references, so
    // they are spelled out as \x01. U+FFFE and U+FFFF are forbidden too, while their neighbour
    // U+FFFD is legal and passes. The apostrophe stays, as attributes are written in double
    // quotes.
    const XmlCase cases[] = {
        {"a & b <c> \"d\" 'e'", "a &amp; b &lt;c&gt; &quot;d&quot; 'e'",
         "a &amp; b &lt;c&gt; &quot;d&quot; 'e'"},
        {"two\nlines\tand\r", "two\nlines\tand&#13;", "two&#10;lines&#9;and&#13;"},
        {"päivä €", "päivä €", "päivä €"},
        {"\x01\x1b", "\\x01\\x1b", "\\x01\\x1b"},
        {"a\xef\xbf\xbe\xef\xbf\xbfz\xef\xbf\xbd", "a\\xef\\xbf\\xbe\\xef\\xbf\\xbfz\xef\xbf\xbd",
         "a\\xef\\xbf\\xbe\\xef\\xbf\\xbfz\xef\xbf\xbd"},
    };
    for (const XmlCase& c : cases) {
        EXPECT_EQ(check::xmlText(c.text), c.content) << c.text;
        // The second argument selects the escaping for attribute values; left out, it gives that
        // for character data.
        EXPECT_EQ(check::xmlText(c.text, true), c.attribute) << c.text;
    }
}

// One test case per program: its name, exercise and time, a failure or an error with the
// message and the differences, and every field as standard output.
TEST(Junit, TestCaseCarriesOutcomeMessageAndDifferences) {
    // The class name in the report comes from the world's path without its directory and
    // extension, so this one gives 05AIDAT. With no subject given, the cut-lines row above expects
    // karel-check instead.
    const check::ReportSubject subject{"tehtävät/05AIDAT.KAR", "05AIDATM.KAR"};
    check::ProgramResult timed = wrong();
    // Times are printed with six decimals; this one is expected as 0.001234.
    timed.seconds = 0.0012345;
    EXPECT_EQ(check::formatResult(timed, Format::Junit, 1, subject),
              "    <testcase name=\"a#1.kgb\" classname=\"05AIDAT\" time=\"0.001234\">\n"
              "      <failure type=\"turned_off\" message=\"väärin: 1. rivi alhaalta, 3. sarake "
              "vasemmalta: "
              "beepereitä 0, pitäisi olla 1; Karelin suunta\">1. rivi alhaalta, 3. sarake "
              "vasemmalta: beepereitä "
              "0, pitäisi olla 1\nKarelin suunta\n</failure>\n"
              "      <system-out>outcome: turned_off\nmessage: " +
                  ::Run +
                  "\ninstructions: 212\nx: 38\ny: 22\nstreet: 1\navenue: 19\nheading: itä\n"
                  "bag: -3\nverdict: väärin\ndifferences: 1. rivi alhaalta, 3. sarake vasemmalta: "
                  "beepereitä 0, "
                  "pitäisi olla 1; Karelin suunta\nsteps: 230\nscore: 0.333\n</system-out>\n"
                  "    </testcase>\n");
    // A compile error is a failure whose text repeats the file, line and column. Fields without a
    // value are left out of the standard output here, unlike the null entries of JSON and TAP.
    EXPECT_EQ(check::formatResult(compileError(), Format::Junit, 2, subject),
              "    <testcase name=\"ville, &quot;v&quot;.kgb\" classname=\"05AIDAT\" "
              "time=\"0.000000\">\n"
              "      <failure type=\"compile_error\" message=\"THEN puuttuu\">ville, "
              "&quot;v&quot;.kgb:4:12: THEN puuttuu\n</failure>\n"
              "      <system-out>outcome: compile_error\nmessage: THEN puuttuu\nline: 4\n"
              "column: 12\n</system-out>\n    </testcase>\n");
    // An unreadable program gives an error element instead of a failure, matching its exit status
    // 2 as against 1.
    EXPECT_EQ(check::formatResult(unreadable(), Format::Junit, 3, subject),
              "    <testcase name=\"evil\\x1b[2J.kgb\" classname=\"05AIDAT\" "
              "time=\"0.000000\">\n"
              "      <error type=\"unreadable\" message=\"does not exist\"/>\n"
              "      <system-out>outcome: unreadable\nmessage: does not exist\n</system-out>\n"
              "    </testcase>\n");
    // A passing program has neither a failure nor an error, so system-out must follow the opening
    // tag directly; comparing the start of the record is enough to show that.
    const std::string passed = check::formatResult(turnedOff(), Format::Junit, 4, {"W.KAR", ""});
    EXPECT_TRUE(
        passed.starts_with("    <testcase name=\"dir/liisa.kgb\" classname=\"W\" "
                           "time=\"0.000000\">\n"
                           "      <system-out>outcome: turned_off\n"))
        << passed;
}

TEST(Junit, HeaderCarriesTheTotalsTheTimesAndTheWorlds) {
    check::ReportTotals totals;
    // Statuses 0, 1, 2, 1, 0 make five tests, with the two 1s counted as failures and the single 2
    // as an error.
    for (int status : {0, 1, 2, 1, 0}) totals.count(status);
    totals.seconds = 1.25;
    // The totals and the summed time stand in the opening tags, so a caller must have graded all
    // programs before it can write this header. The & in the world's name has to be escaped both
    // in the suite name and in the property.
    EXPECT_EQ(check::formatHeader(Format::Junit, 5, {"a&b.KAR", "goal.KAR", "2027-01-03T08:30:00Z"},
                                  totals),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites name=\"karel-check\" tests=\"5\" failures=\"2\" errors=\"1\" "
              "time=\"1.250000\">\n"
              "  <testsuite name=\"a&amp;b.KAR\" tests=\"5\" failures=\"2\" errors=\"1\" "
              "skipped=\"0\" time=\"1.250000\" timestamp=\"2027-01-03T08:30:00Z\">\n"
              "    <properties>\n"
              "      <property name=\"world\" value=\"a&amp;b.KAR\"/>\n"
              "      <property name=\"goal\" value=\"goal.KAR\"/>\n"
              "    </properties>\n");
    // Closes the two elements that the header leaves open, so header and footer must be written as
    // a pair around the test cases. CSV opens nothing and has an empty footer.
    EXPECT_EQ(check::formatFooter(Format::Junit), "  </testsuite>\n</testsuites>\n");
    EXPECT_EQ(check::formatFooter(Format::Csv), "");
}

}  // namespace
