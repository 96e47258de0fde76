#pragma once
// World files (one 1674-byte World record, nothing else) and the world menu's load, save and
// clear commands with the question that offers to save unsaved changes.

#include <optional>
#include <string>

#include "files/document.h"
#include "platform/text.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_editor.h"

namespace world {

// w is changed only by a read that succeeded; false after a disk error (the box shown). stamp,
// when given, gets the file as it was read.
bool readWorldFile(ui::Screen& screen, World& w, const platform::Text& name,
                   platform::FileStamp* stamp = nullptr);

// The designed world as the shared document commands see it: loading and clearing make it the
// initial and the working world and redraw the pane.
class WorldDocument final : public files::Document {
  public:
    // No file behind the world, the pattern "*.KAR".
    WorldDocument(ui::Screen& screen, Worlds& worlds, WorldPane& pane, WorldEditor& editor);

    std::string fileBytes() const override;
    bool read(const platform::Text& name, platform::FileStamp& stamp) override;
    void clearWork() override;
    void showLoaded() override;
    void showCleared() override;
    void wasSaved() override;

    // w is the world of the file behind the design (sourceName) in all a task's goal is
    // about: the places, Karel's place, heading and bag. Its task lines may differ. False
    // when no file is behind the design.
    bool isItsFileWorld(const World& w) const;
    // The design was just read from sourceName by another road than read (the page's
    // request to open an exercise): it is the file's world from now on.
    void wasRead();

  private:
    void showNewWorld();

    Worlds& worlds;
    WorldPane& pane;
    WorldEditor& editor;
    // The world as sourceName holds it, since it was read or written.
    std::optional<World> fileWorld;
};

}  // namespace world
