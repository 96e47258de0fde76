#pragma once
// Texts for the pane and editor tests, and the text with its pane on a headless screen.

#include <string>
#include <vector>

#include "support/session.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"

namespace text_fixture {

using Lines = std::vector<std::string>;

// "L<n>:" followed by column digits up to `width` characters, so that every cell of the pane
// tells which line and column it shows.
inline std::string numberedLine(int n, int width) {
    std::string s = "L";
    s += std::to_string(n);
    s += ':';
    while (static_cast<int>(s.size()) < width) s += static_cast<char>('0' + (s.size() + 1) % 10);
    return s;
}

inline void loadLines(text::ProgramText& text, const Lines& lines) {
    text.clear();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text.appendLoadedLine(lines[i]);
    text.setLine(text.lineCount(), lines.empty() ? "" : lines.back());
}

inline void loadNumbered(text::ProgramText& text, int count, int width) {
    Lines lines;
    for (int n = 1; n <= count; ++n) lines.push_back(numberedLine(n, width));
    loadLines(text, lines);
}

inline Lines textLines(const text::ProgramText& text) {
    Lines out;
    for (int n = 1; n <= text.lineCount(); ++n) out.push_back(text.getLine(n));
    return out;
}

// Ctrl+O in the editor: counts how often the task lines were asked for.
struct CountingTaskText final : text::TaskTextViewer {
    int shown = 0;
    void showTaskText() override { ++shown; }
};

// The program text and its pane on a fresh headless screen, as start-up makes them.
class TextOnScreen : public testing_support::Console {
  protected:
    ui::Screen screen;
    text::ProgramText program;
    CountingTaskText taskText;
    text::TextPane pane{screen, program, taskText};
};

}  // namespace text_fixture
