#include "files/file_dialog.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/file_names.h"
#include "platform/file_system.h"
#include "ui/help_viewer.h"
#include "ui/helppages/help_pages.h"
#include "ui/keyboard.h"
#include "ui/line_input.h"
#include "ui/screen.h"
#include "ui/status_lines.h"
#include "ui/taps.h"

namespace files {

using platform::operator""_cp;

const platform::Text DirPrefix = "<DIR> ";

namespace {

constexpr int Left = 41;
constexpr int Width = 40;
constexpr int MaxLength = 255;
constexpr int NameRow = 1;
constexpr int PatternRow = 2;
constexpr int FirstEntry = 3;
constexpr int PageStep = 22;  // also the distance from the top index to the last row's

// A tap on the dialog's rows (the name, the pattern, the listing) goes to the dialog.
std::optional<ui::KeyEvent> tapOnRows(ui::KeyEvent tap) {
    if (ui::tapInside(tap, Left, 2, Left + Width - 1, 2 + PageStep)) return tap;
    return std::nullopt;
}

// Every entry of one search in the order the search gives them, filtered.
void appendSearch(DirectoryListing& listing, const platform::Text& pattern, bool directories) {
    for (const platform::DirectoryEntry& entry : platform::matchingEntries(pattern)) {
        if (entry.name == "." || entry.directory != directories) continue;
        listing.push_back(directories ? DirPrefix + entry.name : entry.name);
    }
}

// One call of the dialog. Rows are counted by index: the name, the pattern, then the entries.
struct Dialog {
    ui::Screen& screen;
    platform::Text& pattern;
    platform::Text& fileName;
    DirectoryListing listing;
    int cursor = NameRow;
    int top = 1;
    std::int16_t column = 1;  // the line editor's cursor and first column, shared by all rows
    std::int16_t first = 1;
    int nextToDraw = 0;  // 0: the window is drawn

    int lastIndex() const { return static_cast<int>(listing.size()) + PatternRow; }
    void drawAll() { nextToDraw = top; }

    // The text of a row as the caller's strings and the listing hold it.
    platform::Text rowText(int index) const {
        if (index == NameRow) return fileName;
        if (index == PatternRow) return pattern;
        return index <= lastIndex() ? listing[static_cast<std::size_t>(index - FirstEntry)]
                                    : platform::Text();
    }
    // The name and pattern rows stay on screen rows 2 and 3 whatever the scroll; entry index
    // i shows on row i - top + 2.
    void drawRow(int index) {
        if (index < top + 2) {
            int shown = index - top + 1;
            screen.writeField(Left, shown + 1, Width, rowText(shown), 1, '_',
                              screen.colours.brightAttr);
        } else {
            screen.writeField(Left, index - top + 2, Width, rowText(index), 1, ' ',
                              screen.colours.paneAttr);
        }
    }

    // Draws rows while no key waits, so keys are never held up by a long listing.
    void drawLazily() {
        while (nextToDraw > 0 && !screen.keyWaiting()) {
            drawRow(nextToDraw);
            nextToDraw = nextToDraw >= top + PageStep ? 0 : nextToDraw + 1;
        }
    }

    void applyPattern() {
        listing = buildListing(pattern);
        cursor = NameRow;
        top = 1;
        column = 1;
        first = 1;
        drawAll();
    }

    void keepCursorInWindow() {
        cursor = std::clamp(cursor, NameRow, lastIndex());
        if (cursor - 2 < top && top > 1) {
            top = std::max(cursor - 2, 1);
            drawAll();
        }
        if (top + PageStep < cursor) {
            top = cursor - PageStep;
            drawAll();
        }
    }

    // One step of the line editor on the cursor's row; the key it read.
    ui::KeyEvent editCursorRow() {
        platform::Text text = rowText(cursor);
        ui::KeyEvent key = ui::editLineStep(screen, Left, cursor - top + 2, Width, MaxLength, text,
                                            column, first, '_', screen.colours.barAttr)
                               .key;
        if (cursor == NameRow) fileName = text;
        if (cursor == PatternRow) pattern = text;
        return key;
    }

    void moveCursor(int step) {
        drawRow(cursor);
        cursor += step;
    }

    // Enter on an entry: a directory is entered, a file chosen. True when a file was chosen.
    bool chooseEntry() {
        const platform::Text& entry = listing[static_cast<std::size_t>(cursor - FirstEntry)];
        if (entry.starts_with(DirPrefix)) {
            pattern = enterDirectory(pattern, entry.substr(DirPrefix.size()));
            applyPattern();
            return false;
        }
        fileName = splitPattern(pattern).directory + entry;
        return true;
    }

    // The index of the row on screen row y, or 0 for a row that shows nothing.
    int indexOnRow(int y) const {
        const int index = y == 2 ? NameRow : y == 3 ? PatternRow : y - 2 + top;
        return index <= lastIndex() ? index : 0;
    }

    // Acts on the key of the last step; returns the key that decides whether the dialog ends.
    ui::KeyEvent handleKey(ui::KeyEvent key) {
        // A tap on a row puts the cursor there, as the arrows would; a tap on the entry under
        // the cursor is its Enter.
        if (key.isPointer()) {
            const int index = indexOnRow(key.pointerY);
            if (index == 0) return {};
            if (index != cursor || index < FirstEntry) {
                moveCursor(index - cursor);
                return {};
            }
            key = ui::keys::Enter;
        }
        if (key.extended) {
            switch (key.code) {
                case ui::keys::F1.code:
                    fileName = pattern;
                    drawAll();
                    break;
                case ui::keys::Up.code:
                    moveCursor(-1);
                    break;
                case ui::keys::Down.code:
                    moveCursor(1);
                    break;
                case ui::keys::PgUp.code:
                    moveCursor(-PageStep);
                    break;
                case ui::keys::PgDn.code:
                    moveCursor(PageStep);
                    break;
                default:
                    break;
            }
            return key;
        }
        if (key == ui::keys::Enter && cursor == PatternRow) {
            applyPattern();
            return {};
        }
        if (key == ui::keys::Enter && cursor >= FirstEntry && !chooseEntry()) return {};
        if (key == ui::keys::CtrlA)
            ui::showHelp(screen, ui::helppages::fileDialogHelp, ui::LeftPane);
        return key;
    }
};

}  // namespace

PatternParts splitPattern(const platform::Text& pattern) {
    platform::Text p = pattern;
    if (p.find_first_of(".*?") == platform::Text::npos) {
        if (p.empty() || !platform::isSeparator(p.back())) p += '/';
        p += "*.*";
    }
    std::size_t k = platform::hasDrive(p) ? 2 : 0;
    std::size_t separator = platform::lastSeparator(p);
    if (separator != platform::Text::npos) k = std::max(k, separator + 1);
    return {p.substr(0, k), p.substr(k)};
}

DirectoryListing buildListing(const platform::Text& pattern) {
    DirectoryListing listing;
    appendSearch(listing, splitPattern(pattern).directory + "*.*", true);
    appendSearch(listing, pattern, false);
    // Each entry goes to the front of the list: files first, then directories, each in the
    // reverse of the search's order.
    std::reverse(listing.begin(), listing.end());
    return listing;
}

platform::Text enterDirectory(const platform::Text& pattern, const platform::Text& name) {
    auto [directory, file] = splitPattern(pattern);
    if (name != "..") return directory + name + "/" + file;
    platform::Text parent = directory;
    if (!parent.empty() && platform::isSeparator(parent.back())) parent.pop_back();
    std::size_t separator = platform::lastSeparator(parent);
    if (separator != platform::Text::npos) return parent.substr(0, separator + 1) + file;
    return directory + "../" + file;
}

bool chooseFile(ui::Screen& screen, const platform::Text& title, platform::Text& pattern,
                platform::Text& fileName) {
    ui::ScreenImage image;
    ui::saveScreen(image);
    ui::showLeftTitle(screen, title, true);
    ui::showKeyLine(screen,
                    "F1=kopioi hakukaava tiedoston nimeksi, RET=valinta, ^P=hylkää, ^A=apu"_cp);
    // The name and the pattern are typed.
    ui::TapScope taps(screen, tapOnRows, {Left, 2, Left + Width - 1, 3});
    Dialog dialog{screen, pattern, fileName, {}};
    dialog.applyPattern();
    ui::KeyEvent key;
    do {
        dialog.keepCursorInWindow();
        dialog.drawLazily();
        key = dialog.handleKey(dialog.editCursorRow());
    } while (key.code != ui::keys::Enter.code && key.code != ui::keys::CtrlP.code);
    bool chosen = key.code == ui::keys::Enter.code && !fileName.empty();
    ui::restoreScreen(image);
    platform::setCursor(1, 1);
    return chosen;
}

}  // namespace files
