#pragma once
// World files (one 1674-byte World record, nothing else) and the world menu's load, save and
// clear commands with the question that offers to save unsaved changes.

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

  private:
    void showNewWorld();

    Worlds& worlds;
    WorldPane& pane;
    WorldEditor& editor;
};

}  // namespace world
