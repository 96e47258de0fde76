#pragma once
// The six help pages. Each is written in the source as UTF-8 lines (the ...Text tables) and
// kept in code page 437 for the viewer (the ...Help pages); every page ends with the end line.

#include <span>
#include <string_view>

#include "ui/help_viewer.h"

namespace ui::helppages {

extern const std::span<const std::string_view> mainMenuText;
extern const std::span<const std::string_view> worldMenuText;
extern const std::span<const std::string_view> textMenuText;
extern const std::span<const std::string_view> worldEditorText;
extern const std::span<const std::string_view> fileDialogText;
extern const std::span<const std::string_view> textEditorText;

extern const HelpPage mainMenuHelp;     // main menu, right pane
extern const HelpPage worldMenuHelp;    // world menu, right pane
extern const HelpPage textMenuHelp;     // text menu, left pane
extern const HelpPage worldEditorHelp;  // beside the world editor, right pane
extern const HelpPage fileDialogHelp;   // file dialog, left pane
extern const HelpPage textEditorHelp;   // text editor, left pane

}  // namespace ui::helppages
