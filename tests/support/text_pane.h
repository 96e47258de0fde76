#pragma once
// A screen and a text pane on a program text of their own, for tests that need the pane but no
// world beside it (Ctrl+O shows nothing). Made after the console that it draws on.

#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace testing_support {

struct PaneOnText {
    struct NoTaskText final : text::TaskTextViewer {
        void showTaskText() override {}
    };
    ui::Screen screen;
    text::ProgramText sourceText;
    NoTaskText noTaskText;
    text::TextPane sourcePane{screen, sourceText, noTaskText};
};

}  // namespace testing_support
