#include "world/world_files.h"

#include "files/disk_error.h"
#include "world/world_display.h"
#include "world/world_editor.h"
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

void showNewWorld() {
    setWorld(designedWorld);
    resetWorld();
}

class WorldDocument final : public files::Document {
  public:
    WorldDocument() : Document(WorldWords, "*.KAR"_cp, worldModified) {}

    std::string fileBytes() const override { return worldFileBytes(designedWorld); }
    bool read(const platform::Text& name, platform::FileStamp& stamp) override {
        return readWorldFile(designedWorld, name, &stamp);
    }
    void clearWork() override {
        clearWorld(designedWorld);
        showNewWorld();
    }
    void showLoaded() override { showNewWorld(); }
    void showCleared() override { showModeIndicators(); }  // the letter T goes
};

}  // namespace

bool readWorldFile(World& w, const platform::Text& name, platform::FileStamp* stamp) {
    return !files::reportDiskError(readWorldRecord(w, name, stamp));
}

bool writeWorldFile(const World& w, const platform::Text& name) {
    return files::writeFile(name, worldFileBytes(w));
}

files::Document& worldDocument() {
    static WorldDocument document;
    return document;
}

void loadWorldCommand() { files::loadCommand(worldDocument()); }
void saveWorldCommand() { files::saveCommand(worldDocument()); }
void clearWorldCommand() { files::clearCommand(worldDocument()); }
bool askToSaveWorld() { return files::askToSave(worldDocument()); }

void initWorldFiles() {
    files::Document& document = worldDocument();
    document.pattern = "*.KAR"_cp;
    document.fileName.clear();
    document.sourceName.clear();
    document.cutFileName.clear();
    document.sourceStamp = platform::FileStamp{};
}

}  // namespace world
