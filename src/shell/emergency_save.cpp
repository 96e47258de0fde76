#include "shell/emergency_save.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/document.h"
#include "platform/emergency_file.h"

namespace shell {

std::vector<std::string> saveUnsavedWork(const Workspace& workspace) {
    // Beside the file first, then where the user surely may write, then where anyone may.
    const std::vector<std::string> fallbacks = {platform::homeDirectory(),
                                                platform::temporaryDirectory()};
    std::vector<std::string> notes;
    const files::Document* documents[] = {&workspace.programFile, &workspace.worldFile};
    for (const files::Document* document : documents)
        if (std::optional<std::string> note = files::saveEmergencyCopy(*document, fallbacks))
            notes.push_back(std::move(*note));
    return notes;
}

}  // namespace shell
