#include "text/program_file.h"

#include "platform/file_system.h"
#include "text/program_text.h"

namespace text {

namespace {

// Of a longer line only this much is read; the text keeps the first 80 characters of it.
constexpr std::size_t ReadLineLength = 255;
constexpr int MaxLoadedLines = MaxLines - 1;  // the empty line after them takes the last slot

}  // namespace

ProgramFile readProgramLines(const std::string& name, platform::Deadline deadline) {
    ProgramFile loaded;
    platform::FileHandle file;
    // Unlike the other routines this one must know whether the file opened before it reads.
    if (platform::openForReading(file, name, deadline)) {
        loaded.stamp = file.stamp;
        platform::Text line;
        int count = 0;
        while (!platform::endOfText(file)) {
            // A line beyond the 999th is only looked for, not read.
            if (count == MaxLoadedLines) {
                loaded.cut.linesDropped = true;
                break;
            }
            if (!platform::readTextLine(file, line, ReadLineLength)) break;
            ++count;
            if (line.size() > static_cast<std::size_t>(MaxLineLength)) {
                if (loaded.cut.cutLines++ == 0) loaded.cut.firstCutLine = count;
                line.resize(MaxLineLength);
            }
            loaded.lines.push_back(line);
            if (file.restNotRead) {
                loaded.cut.unendedLine = count;
                break;
            }
        }
    }
    platform::closeFile(file);
    loaded.error = platform::takeFileError();
    return loaded;
}

std::vector<platform::Text> loadedText(const ProgramFile& file) {
    std::vector<platform::Text> lines = file.lines;
    lines.emplace_back();
    return lines;
}

}  // namespace text
