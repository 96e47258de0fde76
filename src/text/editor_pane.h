#pragma once
// The text pane (columns 41-80, rows 2-24): the editor loop and showSpan, which scrolls to a
// place in the text and highlights a span there (compile errors, the running instruction).

#include <cstdint>

namespace text {

constexpr int PaneRows = 23;
constexpr int PaneWidth = 40;
constexpr int PageStep = 22;

struct TextView {
    std::int16_t topLine = 1;
    std::int16_t cursorRow = 1;
    std::int16_t cursorColumn = 1;
    std::int16_t firstColumn = 1;
    std::int16_t nextRedrawRow = 1;  // 24: the pane is up to date
};

extern TextView view;

// What Ctrl+O shows (the world's task lines). The world sits beside the text, not below it,
// so start-up sets this.
extern void (*taskTextViewer)();

void showSpan(int line, int column, int length);
void textEditor();
// Start-up of the buffer and the pane.
void initProgramText();
void drawPaneRow(int row);
void refreshPane();

}  // namespace text
