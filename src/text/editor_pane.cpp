#include "text/editor_pane.h"

#include <algorithm>

#include "platform/console.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace text {

TextView view;

namespace {

constexpr int PaneLeft = 41;
constexpr int UpToDate = PaneRows + 1;

int currentLine() { return view.topLine + view.cursorRow - 1; }

void setRow(int row) { view.cursorRow = static_cast<std::int16_t>(row); }

// Keeps the cursor on an existing line and inside the pane, scrolling just far enough.
void normaliseView() {
    if (currentLine() > lineCount()) setRow(lineCount() - view.topLine + 1);
    if (currentLine() < 1) setRow(2 - view.topLine);
    if (currentLine() > lineCount()) setRow(lineCount() - view.topLine + 1);
    if (view.cursorRow < 1) {
        view.topLine = static_cast<std::int16_t>(std::max(view.topLine + view.cursorRow - 1, 1));
        view.cursorRow = 1;
        view.nextRedrawRow = 1;
    }
    if (view.cursorRow > PaneRows) {
        view.topLine = static_cast<std::int16_t>(view.topLine + view.cursorRow - PaneRows);
        view.cursorRow = PaneRows;
        view.nextRedrawRow = 1;
    }
}

// Redraws in the mark's colour the part of line n that the mark covers on this row, when the
// line is the mark's first or last.
void drawPartialMark(int row, int n, const ui::Text& s) {
    int from = view.firstColumn, to = view.firstColumn;
    if (n == mark.startLine) {
        from = mark.startColumn;
        to = view.firstColumn + PaneWidth;
    }
    if (n == mark.endLine) to = mark.endColumn;
    if (from == to) return;
    from = std::max<int>(from, view.firstColumn);
    to = std::min(to, view.firstColumn + PaneWidth);
    if (to <= from) return;
    ui::writeField(from - view.firstColumn + PaneLeft, row + 1, to - from, s, from, ' ',
                   ui::colours.barAttr);
}

}  // namespace

void drawPaneRow(int row) {
    int n = view.topLine + row - 1;
    static const ui::Text none;
    const ui::Text& s = n <= lineCount() ? getLine(n) : none;
    bool inside = mark.startLine < n && n < mark.endLine;
    ui::writeField(PaneLeft, row + 1, PaneWidth, s, view.firstColumn, ' ',
                   inside ? ui::colours.barAttr : ui::colours.paneAttr);
    drawPartialMark(row, n, s);
}

void refreshPane() {
    while (view.nextRedrawRow < UpToDate && !platform::keyWaiting()) {
        drawPaneRow(view.nextRedrawRow);
        ++view.nextRedrawRow;
    }
}

void showSpan(int line, int column, int length) {
    if (line < 6) {
        view.cursorRow = static_cast<std::int16_t>(line);
        view.topLine = 1;
    } else {
        view.cursorRow = 5;
        view.topLine = static_cast<std::int16_t>(line - 4);
    }
    length = std::min(length, PaneWidth);
    view.firstColumn = static_cast<std::int16_t>(std::max(column - (PaneWidth - length) / 2, 1));
    view.cursorColumn = view.firstColumn;
    view.nextRedrawRow = 1;
    mark = {static_cast<std::int16_t>(line), static_cast<std::int16_t>(column),
            static_cast<std::int16_t>(line), static_cast<std::int16_t>(column + length)};
    normaliseView();
    normaliseMark();
    refreshPane();
}

void initProgramText() {
    resetProgramText();
    view = TextView{};
}

}  // namespace text
