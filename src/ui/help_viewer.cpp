/*
 * Shows a page of lines one screenful at a time and finds the screenful that a key asks for. A
 * screenful is just a number: its first line is that number times 21, so paging and index jumps
 * only change the number and redraw. Drawing also works out endReached, which the title and the
 * next move down depend on, so the caller keeps both variables between calls. followedBy builds
 * one page out of two by padding the first to whole screenfuls and shifting the second's index.
 */
#include "ui/help_viewer.h"

#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/status_lines.h"
#include "ui/taps.h"

namespace ui {

using platform::Text;
using platform::operator""_cp;

namespace {

constexpr int FirstTextRow = 3;

int windowColumn(Pane side) { return side == RightPane ? 41 : 1; }

// A page without its end line ends where its lines run out.
bool isEnd(const HelpPage& page, std::size_t index) {
    return index >= page.lines.size() || page.lines[index] == HelpEndLine;
}

Text helpTitle(const HelpPage& page, std::int16_t screenful, bool endReached) {
    Text title = "APU: "_cp;
    if (screenful > 0) title += "PgUp=näyttö ylös"_cp;
    if (screenful > 0 && !endReached) title += ", "_cp;
    // The further page's name replaces the usual offer only on the screenful just before it. With
    // furtherScreenful 0 the comparison never holds, since screenful + 1 is at least 1.
    if (!endReached)
        title += screenful + 1 == page.furtherScreenful ? page.furtherTitle : "PgDn=näyttö alas"_cp;
    return title;
}

// The screenful a key of the page's index shows, or -1.
std::int16_t jumpOf(const HelpPage& page, KeyEvent key) {
    if (page.indexScreenful < 0) return -1;
    if (key == keys::Home) return page.indexScreenful;
    // Extended keys other than Home are refused before their code can be compared with the index
    // letters.
    if (key.extended) return -1;
    const char letter = key.code >= 'a' && key.code <= 'z' ? static_cast<char>(key.code - 'a' + 'A')
                                                           : static_cast<char>(key.code);
    for (const HelpJump& jump : page.jumps)
        if (jump.letter == letter) return jump.screenful;
    return -1;
}

}  // namespace

HelpPage makeHelpPage(std::span<const std::string_view> utf8Lines) {
    HelpPage page;
    page.lines.reserve(utf8Lines.size());
    for (std::string_view line : utf8Lines) page.lines.push_back(platform::utf8ToCp437(line));
    return page;
}

HelpPage followedBy(const HelpPage& page, const HelpPage& further, std::string_view utf8Name) {
    HelpPage joined;
    // The end lines at the tail must go, or drawing would stop there and never reach the further
    // page. Padding then makes that page start at the top of a screenful: 30 lines grow to 42, and
    // the further page begins on screenful 2.
    joined.lines = page.lines;
    while (!joined.lines.empty() && joined.lines.back() == HelpEndLine) joined.lines.pop_back();
    while (joined.lines.size() % HelpScreenLines != 0) joined.lines.emplace_back();
    joined.furtherScreenful = static_cast<std::int16_t>(joined.lines.size() / HelpScreenLines);
    joined.furtherTitle = "PgDn="_cp + platform::utf8ToCp437(utf8Name);
    joined.lines.insert(joined.lines.end(), further.lines.begin(), further.lines.end());
    if (further.indexScreenful >= 0) {
        // The further page's screenfuls now count from the joined page's start: its index on
        // screenful 1 moves to 3 when it begins on 2. An index of the first page is not carried
        // over.
        joined.indexScreenful =
            static_cast<std::int16_t>(joined.furtherScreenful + further.indexScreenful);
        for (const HelpJump& jump : further.jumps)
            joined.jumps.push_back(
                {jump.letter, static_cast<std::int16_t>(joined.furtherScreenful + jump.screenful)});
    }
    return joined;
}

void drawHelpScreen(Screen& screen, const HelpPage& page, std::int16_t screenful, bool& endReached,
                    Pane side) {
    const ColourScheme& colours = screen.colours;
    int column = windowColumn(side);
    // Rows 2 and 24 frame the 21 text rows, 3 to 23, and are blanked in the pane's colour.
    screen.fillCells(column, 2, HelpLineWidth, ' ', colours.paneAttr);
    screen.fillCells(column, 24, HelpLineWidth, ' ', colours.paneAttr);
    endReached = false;
    for (int i = 0; i < HelpScreenLines; ++i) {
        std::size_t index = static_cast<std::size_t>(screenful) * HelpScreenLines + i;
        int row = FirstTextRow + i;
        // Once the end is met, the rest of the rows are blanked, which clears what the previous
        // screenful left there. An end line at index 21 is first met on screenful 1, so screenful
        // 0 still offers a move down.
        if (!endReached && isEnd(page, index)) endReached = true;
        if (endReached) {
            screen.fillCells(column, row, HelpLineWidth, ' ', colours.barAttr);
        } else {
            screen.writeField(column, row, HelpLineWidth, page.lines[index], 1, ' ',
                              colours.barAttr);
        }
    }
    Text title = helpTitle(page, screenful, endReached);
    if (side == RightPane) {
        showRightTitle(screen, title, true);
    } else {
        showLeftTitle(screen, title, true);
    }
}

void helpScreenDown(Screen& screen, const HelpPage& page, std::int16_t& screenful, bool& endReached,
                    Pane side) {
    // Relies on endReached from the last draw of this same screenful; the redraw then sets it for
    // the new one.
    if (!endReached) ++screenful;
    drawHelpScreen(screen, page, screenful, endReached, side);
}

void helpScreenUp(Screen& screen, const HelpPage& page, std::int16_t& screenful, bool& endReached,
                  Pane side) {
    if (screenful > 0) --screenful;
    drawHelpScreen(screen, page, screenful, endReached, side);
}

void showHelp(Screen& screen, const HelpPage& page, Pane side) {
    TapScope taps(screen);
    ScreenImage image;
    saveScreen(image);
    const CursorPlaced cursor(windowColumn(side), FirstTextRow);
    std::int16_t screenful = 0;
    bool endReached = false;
    Text keyLine = "APUTEKSTI: ^P=palaa takaisin aputekstistä"_cp;
    if (page.indexScreenful >= 0) keyLine += "   Home=oppaan sisällys"_cp;
    showKeyLine(screen, keyLine);
    drawHelpScreen(screen, page, screenful, endReached, side);
    for (;;) {
        const KeyEvent key = screen.readKey();
        if (key == keys::CtrlP) break;
        if (const std::int16_t jump = jumpOf(page, key); jump >= 0) {
            screenful = jump;
            // Redrawing at once also refreshes endReached, so a PgDn after a jump judges the
            // screenful now shown.
            drawHelpScreen(screen, page, screenful, endReached, side);
        }
        if (key == keys::PgDn) helpScreenDown(screen, page, screenful, endReached, side);
        if (key == keys::PgUp) helpScreenUp(screen, page, screenful, endReached, side);
    }
    restoreScreen(image);
}

}  // namespace ui
