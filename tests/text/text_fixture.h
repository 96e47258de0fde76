#pragma once
// Texts for the pane and editor tests.

#include <string>
#include <vector>

#include "text/program_text.h"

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

inline void loadLines(const Lines& lines) {
    text::clearText();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) text::appendLoadedLine(lines[i]);
    text::setLine(text::lineCount(), lines.empty() ? "" : lines.back());
}

inline void loadNumbered(int count, int width) {
    Lines lines;
    for (int n = 1; n <= count; ++n) lines.push_back(numberedLine(n, width));
    loadLines(lines);
}

inline Lines textLines() {
    Lines out;
    for (int n = 1; n <= text::lineCount(); ++n) out.push_back(text::getLine(n));
    return out;
}

}  // namespace text_fixture
