#include "shell/emergency_save.h"

#include <string>
#include <vector>

#include "files/document.h"
#include "platform/emergency_file.h"
#include "text/program_files.h"
#include "world/world_files.h"

namespace shell {

void saveUnsavedWork() {
    // Beside the file first, then where the user surely may write, then where anyone may.
    const std::vector<std::string> fallbacks = {platform::homeDirectory(),
                                                platform::temporaryDirectory()};
    files::saveEmergencyCopy(text::programDocument(), fallbacks);
    files::saveEmergencyCopy(world::worldDocument(), fallbacks);
}

}  // namespace shell
