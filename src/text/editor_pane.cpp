#include "text/editor_pane.h"

#include <algorithm>

#include "platform/console.h"
#include "text/program_text.h"
#include "ui/help_viewer.h"
#include "ui/helppages/help_pages.h"
#include "ui/helppages/language_guide.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/taps.h"

namespace text {

void (*taskTextViewer)() = nullptr;

TextView view;

namespace {

constexpr int PaneLeft = 41;
constexpr int UpToDate = PaneRows + 1;
// The text's version when the pane was last drawn whole: a pane drawn from an older text
// (a load, a clear) must be drawn again, not just re-highlighted.
std::uint64_t versionShown = ~std::uint64_t{0};

int currentLine() { return view.topLine + view.cursorRow - 1; }

void setRow(int row) { view.cursorRow = static_cast<std::int16_t>(row); }

// Keeps the cursor on an existing line and inside the pane, scrolling just far enough.
// The text always has a line, so the first two steps put the cursor on one.
void normaliseView() {
    if (currentLine() > lineCount()) setRow(lineCount() - view.topLine + 1);
    if (currentLine() < 1) setRow(2 - view.topLine);
    if (view.cursorRow < 1) {
        view.topLine = static_cast<std::int16_t>(currentLine());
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
void drawPartialMark(int row, int n, const platform::Text& s) {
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

void redrawAll() { view.nextRedrawRow = 1; }

void moveRows(int rows) { setRow(view.cursorRow + rows); }

// The cursor to a place that a split made: its line lies `rows` below the current one.
void moveToSplit(const Position& place, int line) {
    moveRows(place.line - line);
    view.cursorColumn = static_cast<std::int16_t>(place.column);
    view.firstColumn = 1;
}

void markStart() {
    if (mark.startLine == mark.endLine && mark.startColumn == mark.endColumn) {
        mark.endLine = static_cast<std::int16_t>(currentLine());
        mark.endColumn = view.cursorColumn;
    }
    mark.startLine = static_cast<std::int16_t>(currentLine());
    mark.startColumn = view.cursorColumn;
    normaliseMark();
    redrawAll();
}

void markEnd() {
    mark.endLine = static_cast<std::int16_t>(currentLine());
    mark.endColumn = view.cursorColumn;
    normaliseMark();
    redrawAll();
}

void lastLineToTop() {
    view.cursorRow = 1;
    view.topLine = static_cast<std::int16_t>(lineCount());
    redrawAll();
}

void firstLineToTop() {
    view.cursorRow = 1;
    view.topLine = 1;
    redrawAll();
}

void cut() {
    cutMark();
    redrawAll();
}

void paste() {
    int line = currentLine();
    Position place = pasteCut(line, view.cursorColumn);
    if (place.line != line) moveToSplit(place, line);
    redrawAll();
}

void deleteCurrentLine() {
    deleteLine(currentLine());
    redrawAll();
}

void newLine() {
    if (lineCount() >= MaxLines) return;
    int line = currentLine();
    moveToSplit(splitLine(line, view.cursorColumn), line);
    redrawAll();
}

// Backspace at column 1 arrives with cursorColumn 0: join with the line above.
void joinLines() {
    if (view.cursorColumn != 0) return;
    Position place = joinWithPrevious(currentLine());
    moveRows(-1);
    view.cursorColumn = static_cast<std::int16_t>(place.column);
    view.firstColumn = static_cast<std::int16_t>(place.column > PaneWidth ? place.column - 39 : 1);
    redrawAll();
}

void showTaskText() {
    if (taskTextViewer) taskTextViewer();
}

struct EditorKey {
    ui::KeyEvent key;
    void (*action)();
};

const EditorKey editorKeys[] = {
    {ui::keys::Down, [] { moveRows(1); }},
    {ui::keys::Up, [] { moveRows(-1); }},
    {ui::keys::PgDn, [] { moveRows(PageStep); }},
    {ui::keys::PgUp, [] { moveRows(-PageStep); }},
    {ui::keys::CtrlPgDn, lastLineToTop},
    {ui::keys::CtrlPgUp, firstLineToTop},
    {ui::keys::F1, markStart},
    {ui::keys::F2, markEnd},
    {ui::keys::F3, cut},
    {ui::keys::F4, paste},
    {ui::keys::F5, deleteCurrentLine},
    {ui::keys::Enter, newLine},
    {ui::keys::Backspace, joinLines},
    {ui::keys::CtrlO, showTaskText},
    {ui::keys::CtrlA, [] { ui::showHelp(ui::helppages::textEditorHelpWithGuide(), ui::LeftPane); }},
};

// A tap on the pane: the cursor to the character tapped, or to the end of its line when the
// tap lies past the end; below the text, to the end of the last line.
void moveToTap(ui::KeyEvent tap) {
    const int row = tap.pointerY - 1;
    int line = view.topLine + row - 1;
    int column = view.firstColumn + tap.pointerX - PaneLeft;
    if (line > lineCount()) {
        line = lineCount();
        column = MaxLineLength;
    }
    const int end = static_cast<int>(getLine(line).size()) + 1;
    setRow(line - view.topLine + 1);
    view.cursorColumn = static_cast<std::int16_t>(std::min({column, end, MaxLineLength}));
    // An end left of the shown columns scrolls them, as a join does.
    if (view.cursorColumn < view.firstColumn) {
        view.firstColumn = static_cast<std::int16_t>(
            view.cursorColumn > PaneWidth ? view.cursorColumn - (PaneWidth - 1) : 1);
        redrawAll();
    }
}

std::optional<ui::KeyEvent> tapOnPane(ui::KeyEvent tap) {
    if (ui::tapInside(tap, PaneLeft, 2, PaneLeft + PaneWidth - 1, PaneRows + 1)) return tap;
    return std::nullopt;
}

void handleEditorKey(ui::KeyEvent key) {
    if (key.isPointer()) moveToTap(key);
    for (const EditorKey& entry : editorKeys) {
        if (entry.key == key) {
            entry.action();
            break;
        }
    }
    normaliseView();
}

// The current line while the line editor works on it; kept so that a key allocates nothing.
platform::Text editedLine;

// One key: the line editor acts within the current line, then the pane-level keys. Returns
// the key.
ui::KeyEvent editStep() {
    platform::setCursor(view.cursorColumn - view.firstColumn + PaneLeft, view.cursorRow + 1);
    refreshPane();
    int line = currentLine();
    editedLine = getLine(line);
    std::int16_t firstBefore = view.firstColumn;
    std::int16_t columnBefore = view.cursorColumn;
    // The row is drawn as the pane draws it, so a mark on it shows while the key is awaited.
    const ui::LineStep step = ui::editLineStep(
        PaneLeft, view.cursorRow + 1, PaneWidth, MaxLineLength, editedLine, view.cursorColumn,
        view.firstColumn, ' ', ui::colours.paneAttr, [] { drawPaneRow(view.cursorRow); });
    const ui::KeyEvent key = step.key;
    if (step.changed) textModified = true;
    if (view.firstColumn != firstBefore) redrawAll();
    setLine(line, editedLine);
    drawPaneRow(view.cursorRow);
    if (columnBefore == 1 && key == ui::keys::Backspace && line != 1) view.cursorColumn = 0;
    handleEditorKey(key);
    return key;
}

}  // namespace

void textEditor() {
    ui::TapScope taps(tapOnPane);
    redrawAll();
    normaliseView();
    while (editStep() != ui::keys::CtrlP) {
    }
    platform::setCursor(1, 1);
}

void drawPaneRow(int row) {
    int n = view.topLine + row - 1;
    static const platform::Text none;
    const platform::Text& s = n <= lineCount() ? getLine(n) : none;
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
    if (view.nextRedrawRow == UpToDate) versionShown = textVersion();
}

namespace {

// Redraws the rows that show lines first..last.
void redrawLines(int first, int last) {
    int from = std::max(first - view.topLine + 1, 1);
    int to = std::min(last - view.topLine + 1, PaneRows);
    for (int row = from; row <= to; ++row) drawPaneRow(row);
}

}  // namespace

// A run highlights every instruction: when the pane is drawn from the current text and stays
// where it is, only the rows of the old and the new highlight are drawn again.
void showSpan(int line, int column, int length) {
    const TextView before = view;
    const SourceSpan oldMark = mark;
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
    bool paneStands = before.nextRedrawRow == UpToDate && before.topLine == view.topLine &&
                      before.firstColumn == view.firstColumn && versionShown == textVersion();
    if (!paneStands) {
        refreshPane();
        return;
    }
    redrawLines(oldMark.startLine, oldMark.endLine);
    redrawLines(mark.startLine, mark.endLine);
    view.nextRedrawRow = UpToDate;
}

void initProgramText() {
    resetProgramText();
    versionShown = ~std::uint64_t{0};
    view = TextView{};
}

}  // namespace text
