#include "check/report_format.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using check::Format;
using check::Outcome;
using check::ProgramResult;

struct PrintableCase {
    const char* what;
    std::string bytes;
    std::string shown;
};

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsOnlyWhatCannotActOnATerminal) {
    EXPECT_EQ(check::printable(GetParam().bytes), GetParam().shown);
}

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
        std::string name = p.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// An independent reading of a JSON string literal; nullopt when it is not one.
std::optional<std::string> decodeJson(const std::string& literal) {
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') return {};
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        unsigned char c = literal[i];
        if (c < 0x20 || c == '"') return {};
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        char e = literal[++i];
        const std::string simple = "\"\\/bfnrt";
        const std::string meant = "\"\\/\b\f\n\r\t";
        if (std::size_t at = simple.find(e); at != std::string::npos) {
            out += meant[at];
        } else if (e == 'u' && i + 4 < literal.size()) {
            out += static_cast<char>(std::stoi(literal.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else {
            return {};
        }
    }
    return out;
}

TEST(JsonString, EveryControlCharacterQuoteAndBackslashRoundTrip) {
    std::string all;
    for (int c = 0; c < 0x20; ++c) all += static_cast<char>(c);
    all += "\"\\\x7f/é";
    for (char c : all) {
        std::string literal = check::jsonString(std::string(1, c) + "x");
        EXPECT_EQ(decodeJson(literal), std::string(1, c) + "x") << int(c) << " " << literal;
        for (char raw : literal) EXPECT_FALSE(static_cast<unsigned char>(raw) < 0x20) << int(c);
    }
    EXPECT_EQ(decodeJson(check::jsonString(all)), all);
    EXPECT_EQ(check::jsonString("a\tb\"c"), "\"a\\tb\\\"c\"");
    EXPECT_EQ(check::jsonString("\x01"), "\"\\u0001\"");
}

struct CsvCase {
    std::string text;
    std::string field;
};

class CsvField : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvField, IsQuotedWhereCsvNeedsItAndNeverAFormula) {
    EXPECT_EQ(check::csvField(GetParam().text), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvField,
    ::testing::Values(CsvCase{"THEN puuttuu", "THEN puuttuu"}, CsvCase{"", ""},
                      CsvCase{"a,b", "\"a,b\""}, CsvCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                      CsvCase{"two\nlines", "\"two\nlines\""},
                      CsvCase{"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      CsvCase{"+1", "'+1"}, CsvCase{"-x.kgb", "'-x.kgb"}, CsvCase{"@a", "'@a"}));

ProgramResult turnedOff() {
    ProgramResult r;
    r.file = "dir/liisa.kgb";
    r.outcome = Outcome::TurnedOff;
    r.message = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";
    r.instructions = 212;
    r.x = 38;
    r.y = 22;
    r.direction = 1;  // east
    r.bag = -3;
    return r;
}

ProgramResult compileError() {
    ProgramResult r;
    r.file = "ville, \"v\".kgb";
    r.outcome = Outcome::CompileError;
    r.message = "THEN puuttuu";
    r.line = 4;
    r.column = 12;
    return r;
}

ProgramResult wrong() {
    ProgramResult r = turnedOff();
    r.file = "a#1.kgb";
    r.compared = true;
    r.differences = {"katu 1, avenue 3: beepereitä 0, pitäisi olla 1", "Karelin suunta"};
    return r;
}

ProgramResult unreadable() {
    ProgramResult r;
    r.file = "evil\x1b[2J.kgb";
    r.message = "does not exist";
    return r;
}

struct FormatCase {
    const char* name;
    ProgramResult result;
    Format format;
    std::string lines;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, PrintEveryField) {
    EXPECT_EQ(check::formatResult(GetParam().result, GetParam().format, 7), GetParam().lines);
}

const std::string Run = "TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)";

INSTANTIATE_TEST_SUITE_P(
    Results, Formats,
    ::testing::Values(
        FormatCase{
            "TextRun", turnedOff(), Format::Text,
            "dir/liisa.kgb: " + Run +
                " | käskyjä 212 | x 38, y 22 (katu 1, avenue 19) | suunta itä | pussissa -3\n"},
        FormatCase{"TextCompileError", compileError(), Format::Text,
                   "ville, \"v\".kgb:4:12: THEN puuttuu\n"},
        FormatCase{"TextWrong", wrong(), Format::Text,
                   "a#1.kgb: " + Run +
                       " | käskyjä 212 | x 38, y 22 (katu 1, avenue 19) | suunta itä | pussissa -3 "
                       "| väärin: katu 1, avenue 3: beepereitä 0, pitäisi olla 1; Karelin "
                       "suunta\n"},
        FormatCase{"TextUnreadableGoesToStandardErrorOnly", unreadable(), Format::Text, ""},
        FormatCase{"CsvRun", turnedOff(), Format::Csv,
                   "dir/liisa.kgb,turned_off," + Run + ",,,212,38,22,1,19,itä,-3,,\n"},
        FormatCase{"CsvCompileError", compileError(), Format::Csv,
                   "\"ville, \"\"v\"\".kgb\",compile_error,THEN puuttuu,4,12,,,,,,,,,\n"},
        FormatCase{"CsvWrong", wrong(), Format::Csv,
                   "a#1.kgb,turned_off," + Run +
                       ",,,212,38,22,1,19,itä,-3,väärin,\"katu 1, avenue 3: beepereitä "
                       "0, pitäisi olla 1; Karelin suunta\"\n"},
        FormatCase{"CsvUnreadable", unreadable(), Format::Csv,
                   "evil\\x1b[2J.kgb,unreadable,does not exist,,,,,,,,,,,\n"},
        FormatCase{"JsonRun", turnedOff(), Format::Json,
                   "{\"file\":\"dir/liisa.kgb\",\"outcome\":\"turned_off\",\"message\":\"" + Run +
                       "\",\"line\":null,\"column\":null,\"instructions\":212,\"x\":38,\"y\":22,"
                       "\"street\":1,\"avenue\":19,\"heading\":\"itä\",\"bag\":-3,\"verdict\":"
                       "null,\"differences\":null}\n"},
        FormatCase{"JsonCompileError", compileError(), Format::Json,
                   "{\"file\":\"ville, \\\"v\\\".kgb\",\"outcome\":\"compile_error\",\"message\":"
                   "\"THEN puuttuu\",\"line\":4,\"column\":12,\"instructions\":null,\"x\":null,"
                   "\"y\":null,\"street\":null,\"avenue\":null,\"heading\":null,\"bag\":null,"
                   "\"verdict\":null,\"differences\":null}\n"},
        FormatCase{"JsonWrong", wrong(), Format::Json,
                   "{\"file\":\"a#1.kgb\",\"outcome\":\"turned_off\",\"message\":\"" + Run +
                       "\",\"line\":null,\"column\":null,\"instructions\":212,\"x\":38,\"y\":22,"
                       "\"street\":1,\"avenue\":19,\"heading\":\"itä\",\"bag\":-3,\"verdict\":"
                       "\"väärin\",\"differences\":[\"katu 1, avenue 3: beepereitä 0, "
                       "pitäisi olla 1\",\"Karelin suunta\"]}\n"},
        FormatCase{"JsonUnreadableEscapesTheName", unreadable(), Format::Json,
                   "{\"file\":\"evil\\\\x1b[2J.kgb\",\"outcome\":\"unreadable\",\"message\":"
                   "\"does not exist\",\"line\":null,\"column\":null,\"instructions\":null,\"x\":"
                   "null,\"y\":null,\"street\":null,\"avenue\":null,\"heading\":null,\"bag\":"
                   "null,\"verdict\":null,\"differences\":null}\n"},
        FormatCase{"TapRun", turnedOff(), Format::Tap,
                   "ok 7 - dir/liisa.kgb\n  ---\n  outcome: \"turned_off\"\n  message: \"" + Run +
                       "\"\n  line: null\n  column: null\n  instructions: 212\n  x: 38\n  y: 22\n"
                       "  street: 1\n  avenue: 19\n  heading: \"itä\"\n  bag: -3\n  verdict: "
                       "null\n  differences: null\n  ...\n"},
        FormatCase{"TapWrongEscapesTheHash", wrong(), Format::Tap,
                   "not ok 7 - a\\#1.kgb\n  ---\n  outcome: \"turned_off\"\n  message: \"" + Run +
                       "\"\n  line: null\n  column: null\n  instructions: 212\n  x: 38\n  y: 22\n"
                       "  street: 1\n  avenue: 19\n  heading: \"itä\"\n  bag: -3\n  verdict: "
                       "\"väärin\"\n  differences: [\"katu 1, avenue 3: beepereitä 0, "
                       "pitäisi olla 1\",\"Karelin suunta\"]\n  ...\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FormatHeader, NamesTheFieldsAndThePlan) {
    EXPECT_EQ(check::formatHeader(Format::Csv, 3),
              "file,outcome,message,line,column,instructions,x,y,street,avenue,heading,bag,"
              "verdict,differences\n");
    EXPECT_EQ(check::formatHeader(Format::Tap, 3), "TAP version 13\n1..3\n");
    EXPECT_EQ(check::formatHeader(Format::Json, 3), "");
    EXPECT_EQ(check::formatHeader(Format::Text, 3), "");
}

struct StatusCase {
    Outcome outcome;
    bool compared;
    bool differs;
    int status;
};

TEST(ExitStatus, FollowsOutcomeAndVerdict) {
    const StatusCase cases[] = {
        {Outcome::TurnedOff, false, false, 0},  {Outcome::Finished, false, false, 0},
        {Outcome::TurnedOff, true, false, 0},   {Outcome::TurnedOff, true, true, 1},
        {Outcome::Failed, false, false, 1},     {Outcome::StepLimit, false, false, 1},
        {Outcome::TimeLimit, false, false, 1},  {Outcome::CompileError, false, false, 1},
        {Outcome::Unreadable, false, false, 2}, {Outcome::GraderFailure, false, false, 2},
    };
    for (const StatusCase& c : cases) {
        ProgramResult r;
        r.outcome = c.outcome;
        r.compared = c.compared;
        if (c.differs) r.differences = {"x"};
        EXPECT_EQ(check::statusOf(r), c.status) << check::outcomeName(c.outcome);
    }
}

}  // namespace
