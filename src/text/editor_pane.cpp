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

namespace {

constexpr int PaneLeft = 41;
constexpr int UpToDate = PaneRows + 1;

std::optional<ui::KeyEvent> tapOnPane(ui::KeyEvent tap) {
    if (ui::tapInside(tap, PaneLeft, 2, PaneLeft + PaneWidth - 1, PaneRows + 1)) return tap;
    return std::nullopt;
}

}  // namespace

const TextPane::EditorKey TextPane::editorKeys[] = {
    {ui::keys::Down, &TextPane::moveDown},
    {ui::keys::Up, &TextPane::moveUp},
    {ui::keys::PgDn, &TextPane::pageDown},
    {ui::keys::PgUp, &TextPane::pageUp},
    {ui::keys::CtrlPgDn, &TextPane::lastLineToTop},
    {ui::keys::CtrlPgUp, &TextPane::firstLineToTop},
    {ui::keys::F1, &TextPane::markStart},
    {ui::keys::F2, &TextPane::markEnd},
    {ui::keys::F3, &TextPane::cut},
    {ui::keys::F4, &TextPane::paste},
    {ui::keys::F5, &TextPane::deleteCurrentLine},
    {ui::keys::Enter, &TextPane::newLine},
    {ui::keys::Backspace, &TextPane::joinLines},
    {ui::keys::CtrlO, &TextPane::showTaskText},
    {ui::keys::CtrlA, &TextPane::showHelp},
};

TextPane::TextPane(ui::Screen& itsScreen, ProgramText& itsText, TaskTextViewer& itsTaskText)
    : screen(itsScreen), text(itsText), taskText(itsTaskText) {
    showSpan(1, 1, 0);
}

TextPane::~TextPane() { platform::forgetFramePainter(this); }

// Keeps the cursor on an existing line and inside the pane, scrolling just far enough.
// The text always has a line, so the first two steps put the cursor on one.
void TextPane::normalise(TextView& v) const {
    auto line = [&v] { return v.topLine + v.cursorRow - 1; };
    auto setRowOf = [&v](int row) { v.cursorRow = static_cast<std::int16_t>(row); };
    if (line() > text.lineCount()) setRowOf(text.lineCount() - v.topLine + 1);
    if (line() < 1) setRowOf(2 - v.topLine);
    if (v.cursorRow < 1) {
        v.topLine = static_cast<std::int16_t>(line());
        v.cursorRow = 1;
        v.nextRedrawRow = 1;
    }
    if (v.cursorRow > PaneRows) {
        v.topLine = static_cast<std::int16_t>(v.topLine + v.cursorRow - PaneRows);
        v.cursorRow = PaneRows;
        v.nextRedrawRow = 1;
    }
}

// Redraws in the mark's colour the part of line n that the mark covers on this row, when the
// line is the mark's first or last.
void TextPane::drawPartialMark(int row, int n, const platform::Text& s) {
    const SourceSpan& mark = shownMark();
    const TextView& seen = shownView();
    int from = seen.firstColumn, to = seen.firstColumn;
    if (n == mark.startLine) {
        from = mark.startColumn;
        to = seen.firstColumn + PaneWidth;
    }
    if (n == mark.endLine) to = mark.endColumn;
    if (from == to) return;
    from = std::max<int>(from, seen.firstColumn);
    to = std::min(to, seen.firstColumn + PaneWidth);
    if (to <= from) return;
    screen.writeField(from - seen.firstColumn + PaneLeft, row + 1, to - from, s, from, ' ',
                      screen.colours.barAttr);
}

// The cursor to a place that a split made: its line lies `rows` below the current one.
void TextPane::moveToSplit(const Position& place, int line) {
    moveRows(place.line - line);
    view.cursorColumn = static_cast<std::int16_t>(place.column);
    view.firstColumn = 1;
}

void TextPane::markStart() {
    SourceSpan& mark = text.mark;
    if (mark.startLine == mark.endLine && mark.startColumn == mark.endColumn) {
        mark.endLine = static_cast<std::int16_t>(currentLine());
        mark.endColumn = view.cursorColumn;
    }
    mark.startLine = static_cast<std::int16_t>(currentLine());
    mark.startColumn = view.cursorColumn;
    text.normaliseMark();
    redrawAll();
}

void TextPane::markEnd() {
    text.mark.endLine = static_cast<std::int16_t>(currentLine());
    text.mark.endColumn = view.cursorColumn;
    text.normaliseMark();
    redrawAll();
}

void TextPane::lastLineToTop() {
    view.cursorRow = 1;
    view.topLine = static_cast<std::int16_t>(text.lineCount());
    redrawAll();
}

void TextPane::firstLineToTop() {
    view.cursorRow = 1;
    view.topLine = 1;
    redrawAll();
}

void TextPane::cut() {
    text.cutMark();
    redrawAll();
}

void TextPane::paste() {
    int line = currentLine();
    Position place = text.pasteCut(line, view.cursorColumn);
    if (place.line != line) moveToSplit(place, line);
    redrawAll();
}

void TextPane::deleteCurrentLine() {
    text.deleteLine(currentLine());
    redrawAll();
}

void TextPane::newLine() {
    if (text.lineCount() >= MaxLines) return;
    int line = currentLine();
    moveToSplit(text.splitLine(line, view.cursorColumn), line);
    redrawAll();
}

// Backspace at column 1 arrives with cursorColumn 0: join with the line above.
void TextPane::joinLines() {
    if (view.cursorColumn != 0) return;
    Position place = text.joinWithPrevious(currentLine());
    moveRows(-1);
    view.cursorColumn = static_cast<std::int16_t>(place.column);
    view.firstColumn = static_cast<std::int16_t>(place.column > PaneWidth ? place.column - 39 : 1);
    redrawAll();
}

void TextPane::showHelp() {
    ui::showHelp(screen, ui::helppages::textEditorHelpWithGuide(), ui::LeftPane);
}

// A tap on the pane: the cursor to the character tapped, or to the end of its line when the
// tap lies past the end; below the text, to the end of the last line.
void TextPane::moveToTap(ui::KeyEvent tap) {
    const int row = tap.pointerY - 1;
    int line = view.topLine + row - 1;
    int column = view.firstColumn + tap.pointerX - PaneLeft;
    if (line > text.lineCount()) {
        line = text.lineCount();
        column = MaxLineLength;
    }
    const int end = static_cast<int>(text.getLine(line).size()) + 1;
    setRow(line - view.topLine + 1);
    view.cursorColumn = static_cast<std::int16_t>(std::min({column, end, MaxLineLength}));
    // An end left of the shown columns scrolls them, as a join does.
    if (view.cursorColumn < view.firstColumn) {
        view.firstColumn = static_cast<std::int16_t>(
            view.cursorColumn > PaneWidth ? view.cursorColumn - (PaneWidth - 1) : 1);
        redrawAll();
    }
}

void TextPane::handleEditorKey(ui::KeyEvent key) {
    if (key.isPointer()) moveToTap(key);
    for (const EditorKey& entry : editorKeys) {
        if (entry.key == key) {
            (this->*entry.action)();
            break;
        }
    }
    normaliseView();
}

// One key: the line editor acts within the current line, then the pane-level keys. Returns
// the key.
ui::KeyEvent TextPane::editStep() {
    platform::setCursor(view.cursorColumn - view.firstColumn + PaneLeft, view.cursorRow + 1);
    refreshPane();
    int line = currentLine();
    editedLine = text.getLine(line);
    std::int16_t firstBefore = view.firstColumn;
    std::int16_t columnBefore = view.cursorColumn;
    // The row is drawn as the pane draws it, so a mark on it shows while the key is awaited.
    const ui::LineStep step =
        ui::editLineStep(screen, PaneLeft, view.cursorRow + 1, PaneWidth, MaxLineLength, editedLine,
                         view.cursorColumn, view.firstColumn, ' ', screen.colours.paneAttr,
                         [this] { drawPaneRow(view.cursorRow); });
    const ui::KeyEvent key = step.key;
    if (step.changed) text.modified = true;
    if (view.firstColumn != firstBefore) redrawAll();
    text.setLine(line, editedLine);
    drawPaneRow(view.cursorRow);
    if (columnBefore == 1 && key == ui::keys::Backspace && line != 1) view.cursorColumn = 0;
    handleEditorKey(key);
    return key;
}

void TextPane::textEditor() {
    ui::TapScope taps(screen, tapOnPane, {PaneLeft, 2, PaneLeft + PaneWidth - 1, PaneRows + 1});
    // The user's own view and mark come back, drawn whole.
    runDrawingOwed = false;
    platform::forgetFramePainter(this);
    showingRun = false;
    redrawAll();
    normaliseView();
    while (editStep() != ui::keys::CtrlP) {
    }
    platform::setCursor(1, 1);
}

void TextPane::drawPaneRow(int row) {
    const TextView& seen = shownView();
    const SourceSpan& mark = shownMark();
    int n = seen.topLine + row - 1;
    static const platform::Text none;  // a row below the text
    const platform::Text& s = n <= text.lineCount() ? text.getLine(n) : none;
    bool inside = mark.startLine < n && n < mark.endLine;
    screen.writeField(PaneLeft, row + 1, PaneWidth, s, seen.firstColumn, ' ',
                      inside ? screen.colours.barAttr : screen.colours.paneAttr);
    drawPartialMark(row, n, s);
}

void TextPane::refreshPane() {
    TextView& seen = shown();
    while (seen.nextRedrawRow < UpToDate && !screen.keyWaiting()) {
        drawPaneRow(seen.nextRedrawRow);
        ++seen.nextRedrawRow;
    }
    if (seen.nextRedrawRow == UpToDate) versionShown = text.version();
}

// Redraws the rows that show lines first..last.
void TextPane::redrawLines(int first, int last) {
    const TextView& seen = shownView();
    int from = std::max(first - seen.topLine + 1, 1);
    int to = std::min(last - seen.topLine + 1, PaneRows);
    for (int row = from; row <= to; ++row) drawPaneRow(row);
}

void TextPane::showSpan(int line, int column, int length) {
    drawRunSpan();
    show(line, column, length);
}

// Only the view and the highlight change here; what the screen showed is kept until the frame.
void TextPane::showRunSpan(int line, int column, int length) {
    if (!runDrawingOwed) {
        drawnView = shownView();
        drawnMark = shownMark();
        runDrawingOwed = true;
        platform::setFramePainter(this);
    }
    showingRun = true;
    runMark = text.normalised(place(runView, line, column, length));
}

void TextPane::drawRunSpan() {
    if (!runDrawingOwed) return;
    runDrawingOwed = false;
    platform::forgetFramePainter(this);
    const bool paneStands =
        drawnView.nextRedrawRow == UpToDate && drawnView.topLine == runView.topLine &&
        drawnView.firstColumn == runView.firstColumn && versionShown == text.version();
    if (paneStands) {
        redrawLines(drawnMark.startLine, drawnMark.endLine);
        redrawLines(runMark.startLine, runMark.endLine);
    } else {
        // At a frame the pane is drawn whole, without the look for keys of refreshPane: the
        // backend that calls this is itself in the middle of a look.
        for (int row = 1; row < UpToDate; ++row) drawPaneRow(row);
        versionShown = text.version();
    }
    runView.nextRedrawRow = UpToDate;
}

// Scrolls the view to the span, as far as the text allows; returns the span, at most a pane wide.
SourceSpan TextPane::place(TextView& seen, int line, int column, int length) const {
    if (line < 6) {
        seen.cursorRow = static_cast<std::int16_t>(line);
        seen.topLine = 1;
    } else {
        seen.cursorRow = 5;
        seen.topLine = static_cast<std::int16_t>(line - 4);
    }
    length = std::min(length, PaneWidth);
    seen.firstColumn = static_cast<std::int16_t>(std::max(column - (PaneWidth - length) / 2, 1));
    seen.cursorColumn = seen.firstColumn;
    seen.nextRedrawRow = 1;
    normalise(seen);
    return SourceSpan{static_cast<std::int16_t>(line), static_cast<std::int16_t>(column),
                      static_cast<std::int16_t>(line), static_cast<std::int16_t>(column + length)};
}

// A compile error or a load: when the pane is drawn from the current text and stays where it
// is, only the rows of the old and the new mark are drawn again.
void TextPane::show(int line, int column, int length) {
    const TextView before = shownView();
    const SourceSpan oldMark = shownMark();
    showingRun = false;
    TextView& seen = view;
    text.mark = place(seen, line, column, length);
    text.normaliseMark();
    const SourceSpan& mark = text.mark;
    bool paneStands = before.nextRedrawRow == UpToDate && before.topLine == seen.topLine &&
                      before.firstColumn == seen.firstColumn && versionShown == text.version();
    if (!paneStands) {
        refreshPane();
        return;
    }
    redrawLines(oldMark.startLine, oldMark.endLine);
    redrawLines(mark.startLine, mark.endLine);
    seen.nextRedrawRow = UpToDate;
}

}  // namespace text
