#include "world/world_files.h"

#include "files/disk_error.h"
#include "files/file_dialog.h"
#include "platform/file_system.h"
#include "ui/boxes.h"
#include "world/world_display.h"
#include "world/world_editor.h"

namespace world {

using ui::operator""_cp;

ui::Text worldPattern;
ui::Text worldFileName;
ui::Text worldSourceName;

bool readWorldFile(World& w, const ui::Text& name) {
    // Read aside, so that a short file leaves w as it was.
    World read;
    platform::FileHandle file;
    platform::openForReading(file, name);
    platform::readRecord(file, &read, sizeof read);
    platform::closeFile(file);
    if (files::checkDiskError()) return false;
    w = read;
    return true;
}

bool writeWorldFile(const World& w, const ui::Text& name) {
    platform::FileHandle file;
    platform::createForWriting(file, name);
    platform::writeRecord(file, &w, sizeof w);
    platform::closeFile(file);
    return !files::checkDiskError();
}

void saveWorldCommand() {
    if (!files::chooseFile("KENTÄN TALLENNUS:"_cp, worldPattern, worldFileName)) return;
    if (!writeWorldFile(designedWorld, worldFileName)) return;
    worldModified = false;
    worldSourceName = worldFileName;
}

bool askToSaveWorld() {
    if (!worldModified) return false;
    if (!ui::askYesNo("Kenttään viimeksi tehtyjä muutoksia EI ole talletettu."_cp,
                      "Haluatko tallentaa kentän"_cp, "(K/E)?"_cp))
        return false;
    saveWorldCommand();
    return worldModified;
}

void loadWorldCommand() {
    if (!files::chooseFile("KENTÄN LATAUS:"_cp, worldPattern, worldFileName)) return;
    if (askToSaveWorld()) return;
    if (!readWorldFile(designedWorld, worldFileName)) return;
    worldSourceName = worldFileName;
    setWorld(designedWorld);
    resetWorld();
    worldModified = false;
}

void clearWorldCommand() {
    if (!ui::askYesNo("Tyhjennetäänkö kenttä todellakin"_cp, "(K/E)?"_cp, ui::Text())) return;
    if (askToSaveWorld()) return;
    clearWorld(designedWorld);
    setWorld(designedWorld);
    resetWorld();
    worldModified = false;
    showModeIndicators();  // the letter T goes
}

void initWorldFiles() {
    worldPattern = "*.KAR"_cp;
    worldFileName.clear();
    worldSourceName.clear();
}

}  // namespace world
