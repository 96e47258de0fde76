/*
 * Turns a grid of character-and-attribute cells into curses output, sending only what changed.
 * start() settles the colour depth and a glyph for each of the 256 byte values, then resize()
 * marks all rows stale. After that flush() compares the cells with its copy of the last frame,
 * draws the differing ones into stdscr, and update() lets curses write them out as one frame.
 * While the terminal is too small, a wrapped message is shown and flush() does nothing.
 */
#include "platform/terminal_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <cwchar>
#include <type_traits>

#include "platform/cp437.h"

namespace platform {

// The header declares attributes as plain unsigned int, and getcchar() below writes through a
// pointer to one, so the types must be identical.
static_assert(std::is_same_v<attr_t, unsigned int>);

namespace {

constexpr std::uint8_t MessageAttribute = 0x07;

// Line drawing and a few symbols of the terminal's alternate character set (by their VT100
// letters), for a locale that cannot show their Unicode forms. Double lines become single.
struct StandIn {
    char32_t glyph;
    char acsLetter;
};

// clang-format off
constexpr StandIn LineDrawing[] = {
    {0x2502, 'x'}, {0x2551, 'x'}, {0x2500, 'q'}, {0x2550, 'q'},
    {0x250C, 'l'}, {0x2554, 'l'}, {0x2552, 'l'}, {0x2553, 'l'},
    {0x2510, 'k'}, {0x2557, 'k'}, {0x2555, 'k'}, {0x2556, 'k'},
    {0x2514, 'm'}, {0x255A, 'm'}, {0x2558, 'm'}, {0x2559, 'm'},
    {0x2518, 'j'}, {0x255D, 'j'}, {0x255B, 'j'}, {0x255C, 'j'},
    {0x251C, 't'}, {0x2560, 't'}, {0x255E, 't'}, {0x255F, 't'},
    {0x2524, 'u'}, {0x2563, 'u'}, {0x2561, 'u'}, {0x2562, 'u'},
    {0x252C, 'w'}, {0x2566, 'w'}, {0x2564, 'w'}, {0x2565, 'w'},
    {0x2534, 'v'}, {0x2569, 'v'}, {0x2567, 'v'}, {0x2568, 'v'},
    {0x253C, 'n'}, {0x256C, 'n'}, {0x256A, 'n'}, {0x256B, 'n'},
    {0x2588, '0'}, {0x2584, '0'}, {0x258C, '0'}, {0x2590, '0'}, {0x2580, '0'}, {0x25A0, '0'},
    {0x2591, 'a'}, {0x2592, 'a'}, {0x2593, 'a'},
    {0x25BA, '+'}, {0x2192, '+'}, {0x25C4, ','}, {0x2190, ','},
    {0x25B2, '-'}, {0x2191, '-'}, {0x25BC, '.'}, {0x2193, '.'},
    {0x2666, '`'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x2022, '~'}, {0x2219, '~'}, {0x00B7, '~'},
    {0x2264, 'y'}, {0x2265, 'z'}, {0x03C0, '{'}, {0x00A3, '}'},
};
// clang-format on

const cchar_t* lineDrawingFor(char32_t glyph) {
    for (const StandIn& standIn : LineDrawing)
        if (standIn.glyph == glyph) return NCURSES_WACS(standIn.acsLetter);
    return nullptr;
}

}  // namespace

// Fills lines greedily: with width 4, "aa bbb c" gives "aa", "bbb", "c", since "bbb c" would need
// 5. A width below 1 gives no lines; a limit of 0 would never shorten a long word.
std::vector<std::string> wrapWords(std::string_view text, int width) {
    std::vector<std::string> lines;
    if (width < 1) return lines;
    auto limit = static_cast<std::size_t>(width);
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // For the last word find() returns npos. Clamped to the size, it puts at one past the end;
        // npos + 1 would wrap to 0 and start over.
        std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() <= limit) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        for (; word.size() > limit; word.erase(0, limit)) lines.push_back(word.substr(0, limit));
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The order matters: resize() may draw the too-small message at once, which needs the frame
// output, the colour depth and the glyphs.
void TerminalScreen::start(int rows, int columns, int cursesFd, int ttyFd) {
    frames.start(cursesFd, ttyFd);
    if (!has_colors() || start_color() == ERR)
        colourDepth = ColourDepth::Monochrome;
    else
        colourDepth = COLORS >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight;
    chooseGlyphs();
    resize(rows, columns);
}

void TerminalScreen::chooseGlyphs() {
    // wcwidth() answers for the current locale, so the locale must be set before this runs.
    // Exactly 1 is required because each cell has to fill one column.
    for (int byte = 0; byte < 256; ++byte) {
        Glyph& glyph = glyphs[static_cast<std::size_t>(byte)];
        char32_t c = unicodeOf(static_cast<std::uint8_t>(byte));
        if (wcwidth(static_cast<wchar_t>(c)) == 1) {
            glyph.character[0] = static_cast<wchar_t>(c);
        } else if (const cchar_t* stand = lineDrawingFor(c)) {
            short pair = 0;
            getcchar(stand, glyph.character, &glyph.attributes, &pair, nullptr);
        } else {
            glyph.character[0] = L'?';
        }
    }
}

// Allocates colour pairs on first use, at index foreground * 8 + background (15 and 7 give 127,
// the last). Pair 0 is curses' default and means unallocated here; it is also the answer when
// pairs run out or init_pair() fails.
short TerminalScreen::pairFor(short foreground, short background) {
    short& pair = pairs[static_cast<std::size_t>(foreground * 8 + background)];
    if (pair == 0 && nextPair < COLOR_PAIRS && init_pair(nextPair, foreground, background) == OK)
        pair = nextPair++;
    return pair;
}

// Looks are cached per attribute and not recomputed, so colourDepth has to be final before the
// first call.
const TerminalScreen::Look& TerminalScreen::lookFor(std::uint8_t attribute) {
    Look& look = looks[attribute];
    if (look.known) return look;
    TerminalLook wanted = lookOf(attribute, colourDepth);
    look.attributes = (wanted.bold ? A_BOLD : 0u) | (wanted.reverse ? A_REVERSE : 0u) |
                      (wanted.blink ? A_BLINK : 0u);
    if (colourDepth != ColourDepth::Monochrome)
        look.pair = pairFor(wanted.foreground, wanted.background);
    look.known = true;
    return look;
}

void TerminalScreen::drawCell(int x, int y, Cell cell) {
    const Glyph& glyph = glyphs[cell.character];
    const Look& look = lookFor(cell.attribute);
    cchar_t drawn;
    setcchar(&drawn, glyph.character, glyph.attributes | look.attributes, look.pair, nullptr);
    mvwadd_wch(stdscr, y - 1, x - 1, &drawn);
}

void TerminalScreen::resize(int rows, int columns) {
    resizeterm(rows, columns);
    werase(stdscr);
    // Makes the next doupdate() repaint the whole terminal, whatever curses believes it shows.
    clearok(curscr, TRUE);
    // stdscr is blank now, so even cells equal to the copy in shown must be drawn again.
    stale.fill(true);
    small = rows < ScreenRows || columns < ScreenColumns;
    if (small) showTooSmall(rows, columns);
}

void TerminalScreen::showTooSmall(int rows, int columns) {
    static const std::string message =
        utf8ToCp437("Pääte on liian pieni: Karel tarvitsee vähintään 80x25 merkkiä.");
    std::vector<std::string> lines = wrapWords(message, columns);
    for (int y = 1; y <= std::min(rows, static_cast<int>(lines.size())); ++y) {
        const std::string& line = lines[static_cast<std::size_t>(y - 1)];
        for (std::size_t x = 0; x < line.size(); ++x)
            drawCell(static_cast<int>(x) + 1, y,
                     Cell{static_cast<std::uint8_t>(line[x]), MessageAttribute});
    }
    // The remembered cursor need not follow: all rows are stale, so the next flush() that draws
    // places it anew.
    wmove(stdscr, 0, 0);
    update();
}

// wnoutrefresh() only updates curses' virtual screen; the bytes go out in doupdate(), so the frame
// brackets that call.
void TerminalScreen::update() {
    wnoutrefresh(stdscr);
    frames.begin();
    doupdate();
    frames.end();
}

void TerminalScreen::flush(const CellMemory& cells, int cursorX, int cursorY) {
    if (small) return;
    bool sent = false;
    for (int y = 1; y <= ScreenRows; ++y) {
        std::size_t first = static_cast<std::size_t>(y - 1) * ScreenColumns;
        auto row = cells.begin() + static_cast<std::ptrdiff_t>(first);
        auto shownRow = shown.begin() + static_cast<std::ptrdiff_t>(first);
        bool rowStale = stale[static_cast<std::size_t>(y - 1)];
        if (!rowStale && std::equal(row, row + ScreenColumns, shownRow)) continue;
        for (int x = 1; x <= ScreenColumns; ++x) {
            std::size_t i = first + static_cast<std::size_t>(x - 1);
            if (rowStale || cells[i] != shown[i]) drawCell(x, y, cells[i]);
        }
        std::copy(row, row + ScreenColumns, shownRow);
        stale[static_cast<std::size_t>(y - 1)] = false;
        sent = true;
    }
    if (!sent && cursorX == shownCursorX && cursorY == shownCursorY) return;
    shownCursorX = cursorX;
    shownCursorY = cursorY;
    // Drawing moves the window's cursor, so it is placed after the last cell.
    wmove(stdscr, cursorY - 1, cursorX - 1);
    update();
}

}  // namespace platform
