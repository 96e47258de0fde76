#include "shell/emergency_save.h"

#include "platform/emergency_file.h"
#include "platform/file_system.h"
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

}  // namespace

void saveUnsavedWork() {
    const std::string home = platform::homeDirectory();
    if (text::textModified)
        platform::writeEmergencyCopy(copyBase(text::textFileName, "karel.KGB"), programFileBytes(),
                                     home);
    if (world::worldModified)
        platform::writeEmergencyCopy(copyBase(world::worldFileName, "karel.KAR"), worldFileBytes(),
                                     home);
}

}  // namespace shell
