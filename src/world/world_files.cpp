/*
 * Ties the designed world to the shared document commands: the base class is given the words, the
 * file pattern and the modified flag, and the overrides supply bytes, reading and clearing.
 * Reading fills only the design; showLoaded then passes it on to the other worlds and the pane. A
 * copy of the design as last read or saved is kept beside it, so a world can be compared with its
 * file later.
 */
#include "world/world_files.h"

#include "files/disk_error.h"
#include "ui/boxes.h"
#include "world/world_record.h"

namespace world {

using platform::operator""_cp;

namespace {

const files::DocumentWords WorldWords = {
    .loadTitle = "KENTÄN LATAUS:"_cp,
    .saveTitle = "KENTÄN TALLENNUS:"_cp,
    .unsavedLine1 = "Kenttään viimeksi tehtyjä muutoksia EI ole talletettu."_cp,
    .unsavedLine2 = "Haluatko tallentaa kentän"_cp,
    .clearLine1 = "Tyhjennetäänkö kenttä todellakin"_cp,
    .clearLine2 = "(K/E)?"_cp,
    .clearLine3 = platform::Text(),
    .copyWhat = "Tallentamaton kenttä",
    .copyDefault = "karel.KAR",
};

}  // namespace

WorldDocument::WorldDocument(ui::Screen& itsScreen, Worlds& itsWorlds, WorldPane& itsPane,
                             WorldEditor& itsEditor)
    : Document(itsScreen, WorldWords, "*.KAR"_cp, itsWorlds.modified),
      worlds(itsWorlds),
      pane(itsPane),
      editor(itsEditor) {}

void WorldDocument::showNewWorld() {
    worlds.set(worlds.designed);
    resetWorld(worlds, pane);
}

std::string WorldDocument::fileBytes() const { return worldFileBytes(worlds.designed); }

// A failed read returns before fileWorld is touched, so the design and its remembered copy stay a
// matching pair.
bool WorldDocument::read(const platform::Text& name, platform::FileStamp& stamp) {
    if (!readWorldFile(screen, worlds.designed, name, &stamp)) return false;
    fileWorld = worlds.designed;
    return true;
}

void WorldDocument::wasSaved() { fileWorld = worlds.designed; }

void WorldDocument::wasRead() { fileWorld = worlds.designed; }

void WorldDocument::clearWork() {
    clearWorld(worlds.designed);
    fileWorld.reset();  // the emptied world is no file's
    showNewWorld();
}

// Compares with the copy from the last read or save, not with the present design: after a beeper
// is added to a loaded design, a world equal to the edited design gives false.
bool WorldDocument::isItsFileWorld(const World& w) const {
    if (!fileWorld || sourceName.empty()) return false;
    const World& f = *fileWorld;
    return w.cells == f.cells && w.karelX == f.karelX && w.karelY == f.karelY &&
           w.direction == f.direction && w.beeperBag == f.beeperBag;
}

void WorldDocument::showLoaded() { showNewWorld(); }

void WorldDocument::showCleared() { editor.showModeIndicators(); }  // the letter T goes

bool readWorldFile(ui::Screen& screen, World& w, const platform::Text& name,
                   platform::FileStamp* stamp) {
    // KarelOutsideGrid is itself an errno value, so it is caught here before reportDiskError could
    // take it for a disk error.
    const int error = readWorldRecord(w, name, stamp);
    if (error == KarelOutsideGrid) {
        ui::showError(screen, "Kenttätiedosto on vioittunut: Karel on kentän ulkopuolella."_cp);
        return false;
    }
    return !files::reportDiskError(screen, error);
}

}  // namespace world
