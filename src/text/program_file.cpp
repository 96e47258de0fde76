#include "text/program_file.h"

#include <string_view>
#include <utility>

#include "platform/file_system.h"
#include "text/program_text.h"

namespace text {

namespace {

// Of a longer line only this much is read; the text keeps the first 80 characters of it.
constexpr std::size_t ReadLineLength = 255;
constexpr int MaxLoadedLines = MaxLines - 1;  // the empty line after them takes the last slot

// Windows' Notepad starts a UTF-8 file with a byte-order mark; in CP437 it would be three
// letters in front of BEGINNING-OF-PROGRAM. The file is read as if it were not there.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

ProgramFile readProgramLines(const std::string& name, platform::Deadline deadline,
                             platform::Names names) {
    ProgramFile loaded;
    platform::Result<platform::FileReader> opened =
        platform::FileReader::open(name, deadline, names);
    if (!opened) {
        loaded.error = opened.error();
        return loaded;
    }
    platform::FileReader& file = *opened;
    loaded.stamp = file.stamp();
    if (platform::Result<bool> skipped = file.skipIfNext(ByteOrderMark); !skipped) {
        loaded.error = skipped.error();
        return loaded;
    }
    int count = 0;
    for (;;) {
        platform::Result<bool> end = file.atEndOfText();
        if (!end) {
            loaded.error = end.error();
            break;
        }
        if (*end) break;
        // A line beyond the 999th is only looked for, not read.
        if (count == MaxLoadedLines) {
            loaded.cut.linesDropped = true;
            break;
        }
        platform::Result<platform::Text> line = file.readTextLine(ReadLineLength);
        if (!line) {
            loaded.error = line.error();
            break;
        }
        ++count;
        if (line->size() > static_cast<std::size_t>(MaxLineLength)) {
            if (loaded.cut.cutLines++ == 0) loaded.cut.firstCutLine = count;
            loaded.cut.cutLineNumbers.push_back(count);
            line->resize(MaxLineLength);
        }
        loaded.lines.push_back(std::move(*line));
        if (file.restNotRead()) {
            loaded.cut.unendedLine = count;
            break;
        }
    }
    return loaded;
}

std::vector<platform::Text> loadedText(const ProgramFile& file) {
    std::vector<platform::Text> lines = file.lines;
    lines.emplace_back();
    return lines;
}

}  // namespace text
