#pragma once
// Reading a program file as Karel loads it, without showing anything: the lines, what had to be
// cut, and the error. The text menu shows the error in its box; karel-check names it.

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

namespace text {

// What a load could not keep of its file.
struct LoadCut {
    int firstCutLine = 0;             // the first line longer than 80 characters, 0 for none
    int cutLines = 0;                 // how many lines were longer
    std::vector<int> cutLineNumbers;  // each of them, in order
    bool linesDropped = false;        // the file had lines beyond the 999th
    // The line whose end was not found before platform::MaxSkippedBytes had been passed over;
    // nothing after it was read. 0 for none.
    int unendedLine = 0;
    bool any() const { return cutLines > 0 || linesDropped || unendedLine > 0; }
};

struct ProgramFile {
    int error = 0;  // the errno value of the failed step, 0 when all was read
    std::vector<platform::Text>
        lines;  // at most 999, each cut at 80; after an error those before it
    LoadCut cut;
    platform::FileStamp stamp;  // the file as it was read
};

// Reads no further than the text can hold: 999 lines, and of a line that never ends no more
// than platform::MaxSkippedBytes. A read still going at the deadline fails with ETIMEDOUT.
ProgramFile readProgramLines(const std::string& name, platform::Deadline deadline = {},
                             platform::Names names = platform::Names::Typed);

// The lines as the text holds them after the load: the file's and one empty line after them,
// where the editor puts the cursor at the end of the text.
std::vector<platform::Text> loadedText(const ProgramFile& file);

}  // namespace text
