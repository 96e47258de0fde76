#pragma once
// The text pane (columns 41-80, rows 2-24) on the program text: the editor loop; showSpan,
// which scrolls the user's view to a place in the text and marks a span there (a compile
// error, a load); and showRunSpan, which shows a run's instruction in a view of the run's own.

#include <cstdint>

#include "platform/text.h"
#include "text/program_text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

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

// What Ctrl+O in the editor shows: the world's task lines. The world sits beside the text, not
// below it, so whoever puts the two together gives the pane one.
class TaskTextViewer {
  public:
    virtual void showTaskText() = 0;

  protected:
    ~TaskTextViewer() = default;
};

class TextPane final : public platform::FramePainter {
  public:
    // Draws the pane: the top of the text, nothing highlighted.
    TextPane(ui::Screen& screen, ProgramText& text, TaskTextViewer& taskText);
    ~TextPane();
    TextPane(const TextPane&) = delete;
    TextPane& operator=(const TextPane&) = delete;

    // The view and the cursor, kept from one use of the editor to the next.
    TextView view;

    // Brings the span into the user's view and makes it the text's mark. A compile error does
    // this: the editor then opens on the marked word, and F3 cuts it, as it always has.
    void showSpan(int line, int column, int length);
    // Shows the span highlighted in the run's own view, leaving the user's view and mark as
    // they were; the pane shows the run's view until the editor opens or showSpan is called.
    // A run highlights every instruction, so the pane is drawn at the next frame (or at
    // drawRunSpan), from what it showed at the last one: the rows of the old and the new
    // highlight when the view stands, else all of them.
    void showRunSpan(int line, int column, int length);
    // Draws now what showRunSpan left for the next frame.
    void drawRunSpan();
    void paintFrame() override { drawRunSpan(); }
    // What the pane shows now: the user's view, or the run's.
    const TextView& shownView() const { return showingRun ? runView : view; }
    // The editor loop, until Ctrl+P.
    void textEditor();
    void drawPaneRow(int row);
    // Draws the rows still to draw, while no key is waiting.
    void refreshPane();

  private:
    int currentLine() const { return view.topLine + view.cursorRow - 1; }
    void setRow(int row) { view.cursorRow = static_cast<std::int16_t>(row); }
    void normaliseView() { normalise(view); }
    void normalise(TextView& shown) const;
    TextView& shown() { return showingRun ? runView : view; }
    const SourceSpan& shownMark() const { return showingRun ? runMark : text.mark; }
    SourceSpan place(TextView& shown, int line, int column, int length) const;
    void show(int line, int column, int length);
    void drawPartialMark(int row, int n, const platform::Text& s);
    void redrawAll() { view.nextRedrawRow = 1; }
    void redrawLines(int first, int last);
    void moveRows(int rows) { setRow(view.cursorRow + rows); }
    void moveToSplit(const Position& place, int line);
    void moveToTap(ui::KeyEvent tap);
    ui::KeyEvent editStep();
    void handleEditorKey(ui::KeyEvent key);

    // The pane-level keys.
    void moveDown() { moveRows(1); }
    void moveUp() { moveRows(-1); }
    void pageDown() { moveRows(PageStep); }
    void pageUp() { moveRows(-PageStep); }
    void lastLineToTop();
    void firstLineToTop();
    void markStart();
    void markEnd();
    void cut();
    void paste();
    void deleteCurrentLine();
    void newLine();
    void joinLines();
    void showTaskText() { taskText.showTaskText(); }
    void showHelp();

    struct EditorKey {
        ui::KeyEvent key;
        void (TextPane::*action)();
    };
    static const EditorKey editorKeys[];

    ui::Screen& screen;
    ProgramText& text;
    TaskTextViewer& taskText;
    // The text's version when the pane was last drawn whole: a pane drawn from an older text
    // (a load, a clear) must be drawn again, not just re-highlighted.
    std::uint64_t versionShown = ~std::uint64_t{0};
    // A run's view and highlight, shown instead of the user's while showingRun.
    TextView runView;
    SourceSpan runMark;
    bool showingRun = false;
    // While a run's highlight waits for the frame: what the screen shows, the view and the
    // mark last drawn.
    bool runDrawingOwed = false;
    TextView drawnView;
    SourceSpan drawnMark;
    // The current line while the line editor works on it; kept so that a key allocates nothing.
    platform::Text editedLine;
};

}  // namespace text
