/*
 * Answers a page's requests directly on the workspace: one replaces the world, the others only
 * read the program.
 */
#include "shell/page_requests.h"

#include "world/world_record.h"

namespace shell {

OpenWorldResult openWorldBetweenWaits(Workspace& workspace, const platform::Text& name,
                                      bool dropChanges) {
    // runMenu sets this flag only around its own readKey, so a key wait elsewhere does not pass.
    if (!workspace.waitingInMenu) return OpenWorldResult::NotAtMenu;
    if (workspace.worlds.modified && !dropChanges) return OpenWorldResult::Unsaved;
    world::WorldDocument& document = workspace.worldFile;
    platform::FileStamp stamp;
    world::World loaded;
    // The file is read into locals, so a failed read leaves the current world and its names
    // untouched.
    if (world::readWorldRecord(loaded, name, &stamp) != 0) return OpenWorldResult::Unreadable;
    workspace.worlds.designed = loaded;
    document.fileName = name;
    document.sourceName = name;
    document.sourceStamp = stamp;
    document.cutFileName.clear();
    document.modified = false;
    document.showLoaded();
    return OpenWorldResult::Opened;
}

std::string currentProgramBytes(const Workspace& workspace) {
    return workspace.programFile.fileBytes();
}

platform::Text currentProgramName(const Workspace& workspace) {
    const text::ProgramDocument& document = workspace.programFile;
    // When both names are empty, the result is empty too.
    return document.sourceName.empty() ? document.fileName : document.sourceName;
}

}  // namespace shell
