// Any bytes as a program file: the loader keeps what the file format promises, checked line by
// line against a plain reading of the same bytes.
#include <string>
#include <vector>

#include "support/fuzz_support.h"
#include "text/program_text.h"

namespace {

constexpr std::size_t MaxLoadedLines = 999;
constexpr std::size_t LineLength = 80;

// A line ends at CR LF, a lone CR or a lone LF; Ctrl+Z ends the file; of each line the first
// 80 characters count; a UTF-8 byte-order mark at the start is read as if it were not there.
std::vector<std::string> expectedLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    const bool mark = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    for (std::size_t i = mark ? 3 : 0; i < size && data[i] != 0x1A; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (line.size() < LineLength) line += c;
    }
    if (open) lines.push_back(line);
    if (lines.size() > MaxLoadedLines) lines.resize(MaxLoadedLines);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::startSystem();
    if (!fuzzing::loadProgramBytes(data, size)) fuzzing::fail("the scratch file did not load");
    if (fuzzing::workspace().program.modified)
        fuzzing::fail("reading alone marked the text modified");
    std::vector<std::string> expected = expectedLines(data, size);
    int count = fuzzing::workspace().program.lineCount();
    if (count != static_cast<int>(expected.size()) + 1)
        fuzzing::fail("expected " + std::to_string(expected.size() + 1) + " lines, got " +
                      std::to_string(count));
    for (int n = 1; n < count; ++n)
        if (fuzzing::workspace().program.getLine(n) != expected[static_cast<std::size_t>(n - 1)])
            fuzzing::fail("line " + std::to_string(n) + " differs");
    if (!fuzzing::workspace().program.getLine(count).empty())
        fuzzing::fail("the last line is not empty");
    return 0;
}
