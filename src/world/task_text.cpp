#include "world/task_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "ui/boxes.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/status_lines.h"
#include "world/world.h"

namespace world {

using platform::operator""_cp;

namespace {

constexpr int FieldColumn = 2;
constexpr int FirstFieldRow = 12;
constexpr int FieldWidth = 78;
constexpr int LineLimit = 78;

platform::Text textOf(const TaskLine& line) {
    return platform::Text(line.characters.begin(), line.characters.begin() + line.length);
}

void store(TaskLine& line, const platform::Text& text) {
    line.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), line.characters.begin());
}

// The shared place of the cursor in the three lines.
struct Caret {
    std::int16_t cursor = 1;
    std::int16_t first = 1;
};

// One step on an ordinary line: the field keeps it within 78 characters.
ui::LineStep editShortLine(ui::Screen& screen, platform::Text& text, Caret& caret, int row) {
    return ui::editLineStep(screen, FieldColumn, row, FieldWidth, LineLimit, text, caret.cursor,
                            caret.first, ' ', screen.colours.barAttr);
}

// Whether the step made the text longer, or would have: a full record line loses its last
// character to a character inserted before it.
bool lengthened(const platform::Text& before, const platform::Text& after, ui::LineStep step,
                bool insertMode) {
    bool typed = !step.key.extended && step.key.code >= ' ';
    return after.size() > before.size() ||
           (before.size() == TaskLineCapacity && typed && insertMode && step.changed);
}

// A line from a file can be longer than 78 characters. It is edited within its own length:
// it is never cut behind the user's back, and a key that would lengthen it beeps instead.
// The cursor and the view stay within the field's 78 columns as on the other lines, whose
// first shown column is shared with this one.
ui::LineStep editLongLine(ui::Screen& screen, platform::Text& text, Caret& caret, int row) {
    const platform::Text before = text;
    const Caret caretBefore = caret;
    ui::LineStep step =
        ui::editLineStep(screen, FieldColumn, row, FieldWidth, TaskLineCapacity, text, caret.cursor,
                         caret.first, ' ', screen.colours.barAttr);
    if (lengthened(before, text, step, screen.insertMode())) {
        text = before;
        caret = caretBefore;
        ui::beep();
        return {step.key, false};
    }
    if (caret.cursor > LineLimit) {
        ui::beep();
        caret.cursor = LineLimit;
    }
    caret.first = 1;
    return step;
}

// One step on line index; the key it read.
ui::KeyEvent editLine(ui::Screen& screen, Worlds& worlds, int index, Caret& caret) {
    TaskLine& line = worlds.designed.taskLines[static_cast<std::size_t>(index - 1)];
    platform::Text text = textOf(line);
    int row = FirstFieldRow + index - 1;
    ui::LineStep step = text.size() > LineLimit ? editLongLine(screen, text, caret, row)
                                                : editShortLine(screen, text, caret, row);
    store(line, text);
    if (step.changed) worlds.modified = true;
    return step.key;
}

}  // namespace

void editTaskText(ui::Screen& screen, Worlds& worlds) {
    ui::ScreenImage saved;
    ui::saveScreen(saved);
    const auto& lines = worlds.designed.taskLines;
    ui::drawBox(screen, textOf(lines[0]), textOf(lines[1]), textOf(lines[2]));
    ui::showKeyLine(screen, "Anna tehtävän ohjeet ja paina sitten ESC -näppäintä."_cp);
    int current = 1;
    Caret caret;
    ui::KeyEvent key;
    do {
        key = editLine(screen, worlds, current, caret);
        if (key == ui::keys::Enter) {
            caret.cursor = 1;
            key = ui::keys::Down;  // Enter goes on to the next line
        }
        if (key == ui::keys::Up && current > 1) --current;
        if (key == ui::keys::Down && current < TaskLineCount) ++current;
    } while (!(key == ui::keys::Esc));
    platform::setCursor(1, 1);
    ui::restoreScreen(saved);
    worlds.set(worlds.designed);
}

void showTaskText(ui::Screen& screen, const World& w) {
    const auto& lines = w.taskLines;
    ui::showInfo(screen, textOf(lines[0]), textOf(lines[1]), textOf(lines[2]));
}

}  // namespace world
