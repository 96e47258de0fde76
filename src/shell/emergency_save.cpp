#include "shell/emergency_save.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/emergency_file.h"
#include "platform/file_system.h"
#include "text/program_files.h"
#include "text/program_text.h"
#include "text/text_commands.h"
#include "world/world.h"
#include "world/world_files.h"

namespace shell {

namespace {

// Exactly what saving the text would write: the lines up to the last one that is not empty,
// each followed by CR LF.
std::string programFileBytes() {
    int last = text::lineCount();
    while (last > 0 && text::getLine(last).empty()) --last;
    std::string bytes;
    for (int n = 1; n <= last; ++n) {
        bytes += text::getLine(n);
        bytes += "\r\n";
    }
    return bytes;
}

std::string worldFileBytes() {
    const auto* record = reinterpret_cast<const char*>(&world::designedWorld);
    return std::string(record, sizeof(world::World));
}

// The file the work came from or went to last; a name without a file of its own is saved
// under defaultName in the current directory.
std::string copyBase(const ui::Text& fileName, const char* defaultName) {
    std::string path;
    if (!fileName.empty() && platform::osPathOf(fileName, path)) return path;
    return defaultName;
}

// One line for standard error: where the copy went, or every place that refused it and why.
void report(const char* what, const platform::EmergencyCopy& copy) {
    std::string line = "Karel: ";
    if (!copy.written.empty()) {
        line += std::string(what) + " tallennettiin tiedostoon " + copy.written;
    } else {
        line += std::string(what) + " ei voitu tallentaa:";
        const char* separator = " ";
        for (const platform::RefusedCopy& refused : copy.refused) {
            line += separator + refused.path + ": " + std::strerror(refused.error);
            separator = "; ";
        }
    }
    platform::noteAfterHangup(line);
}

}  // namespace

void saveUnsavedWork() {
    // Beside the file first, then where the user surely may write, then where anyone may.
    const std::vector<std::string> fallbacks = {platform::homeDirectory(),
                                                platform::temporaryDirectory()};
    if (text::textModified)
        report("Tallentamaton ohjelma",
               platform::writeEmergencyCopy(copyBase(text::textSourceName, "karel.KGB"),
                                            programFileBytes(), fallbacks));
    if (world::worldModified)
        report("Tallentamaton kenttä",
               platform::writeEmergencyCopy(copyBase(world::worldSourceName, "karel.KAR"),
                                            worldFileBytes(), fallbacks));
}

}  // namespace shell
