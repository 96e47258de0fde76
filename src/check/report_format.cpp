/*
 * Turns the result of grading one program into the bytes of a text, CSV, JSON, TAP or JUnit
 * report. formatResult picks the writer, and all writers but the text one draw on the same list
 * from fields, where each value is held ready for each notation. statusOf is the common judgement:
 * the verdict, TAP's "ok" and JUnit's failures and errors all follow from it. A report is
 * formatHeader's text, the results and formatFooter's text, in that order, but JUnit's header
 * needs the totals and so can be made only after the last result. File names pass through
 * printable first and then through the escaping of the format.
 */
#include "check/report_format.h"

#include <cstdio>

#include "check/world_report.h"

namespace check {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s (no overlong forms, no
// surrogates, nothing above U+10FFFF) and its code point; 0 when there is none.
std::size_t utf8Sequence(std::string_view s, char32_t& point) {
    // Unsigned, because a plain char may be negative from 0x80 on and the comparisons below would
    // fail. s must hold at least one byte.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(0);
    // A stray continuation byte (0x80 to 0xBF) gets length 1 here and is refused by the test on
    // the lead byte below.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // Has to come before byte(1) is read: it also turns away a sequence cut off by the end of s.
    if (lead < 0xC2 || lead > 0xF4 || s.size() < length) return 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // After E0 or F0 a lower second byte would make an overlong form, after ED a higher one a
    // surrogate, and after F4 a higher one a point above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return 0;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 that gives 3, and the loop makes it 3 * 64 + 0x29 = 0xE9, "é".
    point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    return length;
}

// Characters that change how a terminal or an editor shows the text around them.
bool isControl(char32_t c) {
    // Besides the ASCII controls and those from U+0080 to U+009F, these are the line and paragraph
    // separators and the marks that turn the direction of writing, which could make a file name
    // look like another.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& out, const char* form, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, form, value);
    out += text;
}

std::string number(std::int64_t n) { return std::to_string(n); }

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += "; ";
        out += parts[i];
    }
    return out;
}

// "oikein", "väärin" or "väärin: " and the differences.
std::string verdictWords(const ProgramResult& r) {
    // A run that failed or was stopped can have differences too, and they are listed in the same
    // way.
    std::string text = verdictOf(r);
    if (!r.differences.empty()) text += ": " + joined(r.differences);
    return text;
}

// The cut lines' note as a field of a text line, before the verdict.
std::string cutText(const ProgramResult& r) {
    const std::string note = cutNote(r);
    return note.empty() ? "" : " | " + note;
}

// The verdict as the last field of a text line; nothing without --expect.
std::string verdictText(const ProgramResult& r) {
    return r.compared ? " | " + verdictWords(r) : "";
}

std::string textLine(const ProgramResult& r) {
    const std::string file = printable(r.file);
    // The form "file:line:column: message" is the one compilers use, which many editors can jump
    // from.
    if (r.outcome == Outcome::CompileError)
        return file + ":" + number(r.line) + ":" + number(r.column) + ": " + r.message +
               cutText(r) + verdictText(r) + "\n";
    // An unreadable file or a lost grading has no place in the source and no final world, so only
    // the message is left to show.
    if (!ran(r)) return file + ": " + r.message + cutText(r) + verdictText(r) + "\n";
    std::string line = file + ": " + r.message;
    line += " | käskyjä " + number(r.instructions);
    line += " | x " + number(r.x) + ", y " + number(r.y);
    line += " (" + world::placeWords(r.x, r.y) + ") | suunta " + headingName(r.direction);
    line += " | pussissa " + number(r.bag);
    return line + cutText(r) + verdictText(r) + "\n";
}

// A share from 0 to 1 with at most three decimals: "1", "0.5", "0.667".
std::string shareText(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", share);
    // Trimming stops at the point, so "0.000" ends as "0" and not as an empty string. Rounding
    // comes first: 2499 of 2500 is 0.9996, printed as "1.000" and shown as "1", so a "1" need not
    // mean that everything was right.
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// The fields after the file, in the order of the CSV header: as JSON values (null where a
// field does not apply), as CSV fields and as plain text (empty where it does not apply).
struct Field {
    // Left empty by the helpers that build a field, and set by position at the end of fields. It
    // points to a string literal, so it outlives the call.
    const char* name;
    std::string json;
    std::string csv;
    std::string plain;
};

// The numbers of the cut lines: a JSON array ([] for a file read whole, null for one not read),
// a CSV field of numbers between blanks, and the note as plain text.
Field cutLinesField(const ProgramResult& r) {
    std::string list = "[";
    std::string blanks;
    for (std::size_t i = 0; i < r.cutLines.size(); ++i) {
        list += (i > 0 ? "," : "") + number(r.cutLines[i]);
        blanks += (i > 0 ? " " : "") + number(r.cutLines[i]);
    }
    const bool read = r.outcome != Outcome::Unreadable;
    return Field{"", read ? list + "]" : "null", blanks, cutNote(r)};
}

// Values and names pair up by position, and differences (12) and score (14) are filled in by index
// further down. Adding or moving a field means changing all of these together, and it moves the
// CSV columns with them.
std::vector<Field> fields(const ProgramResult& r) {
    auto text = [](const std::string& s) { return Field{"", jsonString(s), csvField(s), s}; };
    // Numbers skip csvField, which would put an apostrophe before a negative one.
    auto count = [](std::int64_t n) { return Field{"", number(n), number(n), number(n)}; };
    const Field none{"", "null", "", ""};
    // True when compiling failed, the one outcome for which run sets a line and a column.
    const bool compiled = r.outcome == Outcome::CompileError;
    std::vector<Field> out = {
        text(outcomeName(r.outcome)),
        text(r.message),
        compiled ? count(r.line) : none,
        compiled ? count(r.column) : none,
        ran(r) ? count(r.instructions) : none,
        ran(r) ? count(r.x) : none,
        ran(r) ? count(r.y) : none,
        ran(r) ? count(streetOf(r.y)) : none,
        ran(r) ? count(avenueOf(r.x)) : none,
        ran(r) ? text(headingName(r.direction)) : none,
        ran(r) ? count(r.bag) : none,
        r.compared ? text(verdictOf(r)) : none,
        none,
        ran(r) ? count(r.steps) : none,
        none,
        cutLinesField(r),
    };
    // In JSON an empty list therefore says that the worlds were compared and agree, while null
    // says that there was nothing to compare. CSV shows an empty field for both.
    if (ran(r) && r.compared) {
        std::string list = "[";
        for (std::size_t i = 0; i < r.differences.size(); ++i) {
            if (i > 0) list += ',';
            list += jsonString(r.differences[i]);
        }
        const std::string all = joined(r.differences);
        out[12] = Field{"", list + "]", csvField(all), all};
    }
    // Unlike the differences, the score is given for a program that never ran as well: it is 0
    // then.
    if (r.compared) {
        const std::string share = shareText(scoreOf(r));
        out[14] = Field{"", share, share, share};
    }
    const char* names[] = {
        "outcome", "message", "line", "column",  "instructions", "x",     "y",     "street",
        "avenue",  "heading", "bag",  "verdict", "differences",  "steps", "score", "cut_lines"};
    for (std::size_t i = 0; i < out.size(); ++i) out[i].name = names[i];
    return out;
}

std::string csvLine(const ProgramResult& r) {
    // printable makes control characters visible before csvField quotes the name, so a line break
    // in a file name cannot split the row.
    std::string line = csvField(printable(r.file));
    for (const Field& f : fields(r)) line += "," + f.csv;
    return line + "\n";
}

std::string jsonLine(const ProgramResult& r) {
    // jsonString escapes line breaks, so each result stays one object on one line and a reader can
    // take the output line by line.
    std::string line = "{\"file\":" + jsonString(printable(r.file));
    for (const Field& f : fields(r)) line += ",\"" + std::string(f.name) + "\":" + f.json;
    return line + "}\n";
}

// A test line with the result as a YAML block below it (JSON values are YAML too).
std::string tapLines(const ProgramResult& r, std::size_t number) {
    // printable has already doubled the backslashes of the name itself, so the one added before a
    // "#" cannot be mistaken for one of them: "a#1.kgb" becomes "a\#1.kgb".
    std::string description;
    for (char c : printable(r.file)) {
        if (c == '#') description += '\\';  // a "#" would start a directive
        description += c;
    }
    // std::to_string is spelled out because the parameter hides the helper called number.
    std::string out = (statusOf(r) == 0 ? "ok " : "not ok ") + std::to_string(number) + " - " +
                      description + "\n  ---\n";
    for (const Field& f : fields(r)) out += "  " + std::string(f.name) + ": " + f.json + "\n";
    return out + "  ...\n";
}

// Starts with a blank so that calls can be chained straight after a tag's name. The value is
// escaped here, so callers pass it unescaped; the name is written as it is.
std::string xmlAttribute(const char* name, std::string_view value) {
    return std::string(" ") + name + "=\"" + xmlText(value, true) + "\"";
}

// The exercise a test case belongs to: the world's name without its folder and extension.
std::string exerciseOf(const std::string& world) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which takes the whole
    // name. "tasks/maze.kw" gives "maze"; a name that starts with its only dot is kept whole.
    std::string name = world.substr(world.find_last_of('/') + 1);
    if (std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    // A path that ends in a slash leaves nothing, and the class name must not be empty.
    return name.empty() ? "karel-check" : name;
}

// One test case: passed, a failure (a wrong result or a failed run, with the run's message
// and the differences as its text) or an error (a file that was not graded), and every field
// in its standard output, as CI systems show it beside the test.
// Decimal seconds to the microsecond, as JUnit's times are read.
std::string junitSeconds(double seconds) {
    // Anything not above zero, a NaN included, is written as 0.000000.
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds > 0 ? seconds : 0.0);
    return text;
}

std::string junitCase(const ProgramResult& r, const ReportSubject& subject) {
    std::string out = "    <testcase" + xmlAttribute("name", printable(r.file)) +
                      xmlAttribute("classname", printable(exerciseOf(subject.world))) +
                      xmlAttribute("time", junitSeconds(r.seconds)) + ">\n";
    // 2 makes an error element, 1 a failure, and 0 adds neither, which JUnit readers take as a
    // pass.
    const int status = statusOf(r);
    if (status != 0) {
        // Gathers what does not fit a one-line message. It stays empty for an unreadable file, for
        // example, whose reason is in the message attribute already.
        std::string body;
        if (r.outcome == Outcome::CompileError)
            body = printable(r.file) + ":" + number(r.line) + ":" + number(r.column) + ": " +
                   r.message + "\n";
        for (const std::string& difference : r.differences) body += difference + "\n";
        if (!r.cutLines.empty()) body += cutNote(r) + "\n";
        // A run that ended well but left the wrong world is told by its differences.
        const bool wrongWorld = ran(r) && !r.differences.empty() &&
                                (r.outcome == Outcome::TurnedOff || r.outcome == Outcome::Finished);
        out += std::string("      <") + (status == 2 ? "error" : "failure") +
               xmlAttribute("type", outcomeName(r.outcome)) +
               xmlAttribute("message", wrongWorld ? verdictWords(r) : r.message);
        // The start tag is still open here: it closes itself when there is no text, and otherwise
        // takes the text and an end tag that must match the name chosen above.
        out += body.empty()
                   ? "/>\n"
                   : ">" + xmlText(body) + "</" + (status == 2 ? "error" : "failure") + ">\n";
    }
    // Fields that do not apply have empty plain text and are left out, so a run without a goal
    // shows no verdict or score. The values stay unescaped until xmlText takes them all at once.
    std::string fieldLines;
    for (const Field& f : fields(r))
        if (!f.plain.empty()) fieldLines += std::string(f.name) + ": " + f.plain + "\n";
    out += "      <system-out>" + xmlText(fieldLines) + "</system-out>\n";
    return out + "    </testcase>\n";
}

std::string junitHeader(const ReportSubject& subject, const ReportTotals& totals) {
    // The report holds a single suite, so the same numbers serve both testsuites and testsuite.
    auto counts = [&] {
        return xmlAttribute("tests", std::to_string(totals.tests)) +
               xmlAttribute("failures", std::to_string(totals.failures)) +
               xmlAttribute("errors", std::to_string(totals.errors));
    };
    const std::string time = xmlAttribute("time", junitSeconds(totals.seconds));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" +
                      xmlAttribute("name", "karel-check") + counts() + time + ">\n";
    out += "  <testsuite" + xmlAttribute("name", printable(subject.world)) + counts() +
           xmlAttribute("skipped", "0") + time +
           (subject.timestamp.empty() ? "" : xmlAttribute("timestamp", subject.timestamp)) + ">\n";
    out += "    <properties>\n      <property" + xmlAttribute("name", "world") +
           xmlAttribute("value", printable(subject.world)) + "/>\n";
    if (!subject.goal.empty())
        out += "      <property" + xmlAttribute("name", "goal") +
               xmlAttribute("value", printable(subject.goal)) + "/>\n";
    // Leaves testsuites and testsuite open: the test cases follow, and formatFooter closes both.
    return out + "    </properties>\n";
}

}  // namespace

// Words for programs that read the report: they appear as the outcome field and as JUnit's type,
// so changing one changes the output format.
const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Unreadable:
            return "unreadable";
        case Outcome::CompileError:
            return "compile_error";
        case Outcome::TurnedOff:
            return "turned_off";
        case Outcome::Finished:
            return "finished";
        case Outcome::Failed:
            return "failed";
        case Outcome::StepLimit:
            return "step_limit";
        case Outcome::TimeLimit:
            return "time_limit";
        case Outcome::GraderFailure:
            return "grader_failure";
    }
    return "?";
}

// True for failed and stopped runs too: it says that there is a final world to report, not that
// the run went well. An outcome not excluded here counts as run.
bool ran(const ProgramResult& r) {
    return r.outcome != Outcome::Unreadable && r.outcome != Outcome::CompileError &&
           r.outcome != Outcome::GraderFailure;
}

// One line gives "rivi 7", several give "rivit 7, 9". Callers take an empty note to mean that no
// line was cut.
std::string cutNote(const ProgramResult& r) {
    if (r.cutLines.empty()) return "";
    std::string note =
        r.cutLines.size() == 1 ? "katkaistu 80 merkkiin: rivi " : "katkaistu 80 merkkiin: rivit ";
    for (std::size_t i = 0; i < r.cutLines.size(); ++i)
        note += (i > 0 ? ", " : "") + number(r.cutLines[i]);
    return note;
}

// Follows the status and not the differences alone, so a run that failed is "väärin" even if its
// world matches the goal.
const char* verdictOf(const ProgramResult& r) { return statusOf(r) == 0 ? "oikein" : "väärin"; }

// Independent of the verdict: a run that failed after getting everything right scores 1 and is
// still "väärin".
double scoreOf(const ProgramResult& r) {
    if (!ran(r)) return 0;
    // With nothing to count nothing can be wrong, and the division below would be by zero.
    if (r.scoreCounted == 0) return 1;
    return static_cast<double>(r.scoreRight) / r.scoreCounted;
}

// Takes the status of the result alone: one raised by a failed --save-final would turn a graded
// program into an error in the totals.
void ReportTotals::count(int status) {
    ++tests;
    if (status == 1) ++failures;
    if (status == 2) ++errors;
}

// The differences matter only for a run that ended by itself. Compile errors, failed runs and
// passed limits are 1 whatever the world looks like, and without a goal ending well is enough for
// 0.
int statusOf(const ProgramResult& r) {
    switch (r.outcome) {
        case Outcome::Unreadable:
        case Outcome::GraderFailure:
            return 2;
        case Outcome::TurnedOff:
        case Outcome::Finished:
            return r.compared && !r.differences.empty() ? 1 : 0;
        default:
            return 1;
    }
}

std::string formatHeader(Format format, std::size_t programs, const ReportSubject& subject,
                         const ReportTotals& totals) {
    switch (format) {
        case Format::Csv: {
            std::string header = "file";
            // An empty result will do, because the number, order and names of the fields are the
            // same for every result.
            for (const Field& f : fields(ProgramResult{})) header += std::string(",") + f.name;
            return header + "\n";
        }
        case Format::Tap:
            // The plan promises this many tests, so each program has to yield exactly one test
            // line, even one whose grading was lost.
            return "TAP version 13\n1.." + std::to_string(programs) + "\n";
        case Format::Junit:
            return junitHeader(subject, totals);
        default:
            return "";
    }
}

std::string formatFooter(Format format) {
    return format == Format::Junit ? "  </testsuite>\n</testsuites>\n" : "";
}

// number matters only to TAP and subject only to JUnit; the other formats ignore them.
std::string formatResult(const ProgramResult& r, Format format, std::size_t number,
                         const ReportSubject& subject) {
    switch (format) {
        case Format::Text:
            return textLine(r);
        case Format::Csv:
            return csvLine(r);
        case Format::Json:
            return jsonLine(r);
        case Format::Tap:
            return tapLines(r, number);
        case Format::Junit:
            return junitCase(r, subject);
    }
    return "";
}

// Whatever bytes come in, the result is well-formed UTF-8 without control characters. A line break
// in a name shows as "\x0a", and a backslash is doubled so that a name which really contains those
// four characters looks different.
std::string printable(std::string_view bytes) {
    std::string out;
    while (!bytes.empty()) {
        char32_t point = 0;
        std::size_t length = utf8Sequence(bytes, point);
        if (length > 0 && point == '\\') {
            out += "\\\\";
        } else if (length > 0 && !isControl(point)) {
            out.append(bytes.substr(0, length));
        } else {
            // A control character shows as its bytes; a malformed sequence, byte by byte.
            if (length == 0) length = 1;
            // U+202E, for example, comes out as "\xe2\x80\xae".
            for (std::size_t i = 0; i < length; ++i)
                appendHex(out, "\\x%02x", static_cast<unsigned char>(bytes[i]));
        }
        // length is at least 1 by now, so the loop ends, and after a malformed byte decoding
        // starts afresh at the next one.
        bytes.remove_prefix(length);
    }
    return out;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        // With a signed char every byte of a letter such as "ä" would fall below 0x20 and be
        // escaped. Bytes from 0x80 on are copied, so the input has to be UTF-8 already.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    appendHex(out, "\\u%04x", c);
                else
                    out += ch;
        }
    }
    return out + "\"";
}

std::string csvField(std::string_view utf8) {
    // A spreadsheet takes a cell that begins with one of these as a formula. The apostrophe makes
    // it text: "=1+1" is written as "'=1+1".
    const bool formula =
        !utf8.empty() && std::string_view("=+-@\t\r").find(utf8[0]) != std::string_view::npos;
    std::string field;
    if (formula) field += '\'';
    field.append(utf8);
    // Looked for after the apostrophe is added, so that it ends up inside the quotes. Most fields
    // need no quotes and are returned as they are.
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string xmlText(std::string_view utf8, bool attribute) {
    std::string out;
    // Goes by index because the default case looks two bytes ahead and may skip them.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                // An XML parser turns a bare line break or tab in an attribute into a blank; a
                // character reference survives. In element text both can stand as they are.
                out += attribute ? "&#10;" : "\n";
                break;
            case '\r':
                // Needed in element text as well, where a parser reads a bare carriage return as a
                // line feed.
                out += "&#13;";
                break;
            case '\t':
                out += attribute ? "&#9;" : "\t";
                break;
            default:
                // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
                if (c == '\xEF' && utf8.substr(i + 1, 1) == "\xBF" && i + 2 < utf8.size() &&
                    (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
                    // XML 1.0 allows these two characters not even as references, so their bytes
                    // are spelled out as printable does it.
                    appendHex(out, "\\x%02x", 0xEF);
                    appendHex(out, "\\x%02x", 0xBF);
                    appendHex(out, "\\x%02x", static_cast<unsigned char>(utf8[i + 2]));
                    // Skips the two bytes already written; the loop itself steps past the first.
                    i += 2;
                } else if (static_cast<unsigned char>(c) < 0x20) {
                    // Tab, line feed and carriage return have cases above; the other characters
                    // below 0x20 have no valid form in XML 1.0.
                    appendHex(out, "\\x%02x", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace check
