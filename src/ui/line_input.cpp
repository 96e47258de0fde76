/*
 * Applies one key at a time to a line of text. A step draws the field, waits for a key, and edits
 * through a Field that refers to the caller's text but holds its own copy of the cursor. The key
 * handlers may leave that cursor out of range; keepInRange corrects it before it is stored back,
 * and trailing spaces are then cut.
 */
#include "ui/line_input.h"

#include "platform/console.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace ui {

using platform::Text;

namespace {

constexpr std::size_t MaxTextLength = 255;
constexpr int TabWidth = 4;

// The state of one step: the caller's text and cursor, seen 1-based.
struct Field {
    Text& text;
    int cursor;
    bool insertMode;
    bool changed = false;
    int length() const { return static_cast<int>(text.size()); }
    char at(int index) const { return text[static_cast<std::size_t>(index - 1)]; }
};

// A cursor past the end is first reached with spaces: with "ab" and the cursor at 5, typing c
// gives "ab", two spaces and c.
void typeCharacter(Field& f, char c, int maxLength) {
    while (f.length() + 1 < f.cursor) f.text += ' ';
    // Overwriting needs a character already at the cursor, so at the end one more space is added
    // for it to replace.
    if (!f.insertMode && f.length() < f.cursor) f.text += ' ';
    auto at = static_cast<std::size_t>(f.cursor - 1);
    if (f.insertMode) {
        f.text.insert(at, 1, c);
        if (f.text.size() > MaxTextLength) f.text.resize(MaxTextLength);
    } else {
        f.text[at] = c;
    }
    ++f.cursor;
    // Inserting into a full line pushes its last character out here.
    if (f.length() > maxLength) f.text.resize(static_cast<std::size_t>(maxLength));
    f.changed = true;
}

// Onto the last character of the previous word.
void wordLeft(Field& f) {
    if (f.length() < f.cursor) {
        // An empty text gives 0 here, which keepInRange turns into 1 with a beep.
        f.cursor = f.length();
    } else if (f.cursor <= 1) {
        beep();
    } else {
        while (f.at(f.cursor) != ' ' && f.cursor > 1) --f.cursor;
        while (f.at(f.cursor) == ' ' && f.cursor > 1) --f.cursor;
    }
}

// Onto the first character of the next word, or the text's last character.
void wordRight(Field& f) {
    // From the a of "ab cd" the first loop stops on the space at 3 and the second on the c at 4.
    if (f.cursor < f.length()) {
        while (f.at(f.cursor) != ' ' && f.cursor < f.length()) ++f.cursor;
        while (f.at(f.cursor) == ' ' && f.cursor < f.length()) ++f.cursor;
    } else {
        beep();
    }
}

void deleteAtCursor(Field& f) {
    if (f.cursor <= f.length()) f.text.erase(static_cast<std::size_t>(f.cursor - 1), 1);
    f.changed = true;
}

void applyExtendedKey(Field& f, std::uint8_t code) {
    switch (code) {
        case keys::Left.code:
            --f.cursor;
            break;
        case keys::Right.code:
            ++f.cursor;
            break;
        case keys::Home.code:
            f.cursor = 1;
            break;
        case keys::End.code:
            f.cursor = f.length() + 1;
            break;
        case keys::Del.code:
            deleteAtCursor(f);
            break;
        case keys::CtrlLeft.code:
            wordLeft(f);
            break;
        case keys::CtrlRight.code:
            wordRight(f);
            break;
        default:
            break;
    }
}

void applyPlainKey(Field& f, std::uint8_t code, int maxLength) {
    if (code >= 0x20) {
        typeCharacter(f, static_cast<char>(code), maxLength);
        return;
    }
    switch (code) {
        case keys::Backspace.code:
            // Stepping back first makes this a delete of the character before the cursor; in
            // column 1 the cursor is put back and nothing is deleted.
            if (--f.cursor >= 1)
                deleteAtCursor(f);
            else
                f.cursor = 1;
            break;
        case keys::CtrlX.code:
            f.cursor = 1;
            f.text.clear();
            f.changed = true;
            break;
        case keys::CtrlY.code:
            // Keeps what stands before the cursor: "abcd" with the cursor at 3 becomes "ab". The
            // minimum stops resize from lengthening the text when the cursor is past its end.
            f.text.resize(std::min(f.text.size(), static_cast<std::size_t>(f.cursor - 1)));
            f.changed = true;
            break;
        case keys::Tab.code:
            for (int i = 0; i < TabWidth; ++i) typeCharacter(f, ' ', maxLength);
            break;
        default:
            break;
    }
}

// Puts cursor and first back in range, so that the cursor stays inside the field.
void keepInRange(int& cursor, int& first, int width, int maxLength) {
    if (first < 1 || first > maxLength) first = 1;
    if (cursor < 1 || cursor > maxLength) {
        beep();
        cursor = cursor < 1 ? 1 : maxLength;
    }
    if (cursor < first) first = cursor;
    // Scrolls just far enough to show the cursor in the last cell: width 10 and cursor 12 give
    // first 3.
    if (cursor > first + width - 1) first = cursor - width + 1;
}

}  // namespace

LineStep editLineStep(Screen& screen, int x, int y, int width, int maxLength, Text& text,
                      std::int16_t& cursor, std::int16_t& first, std::uint8_t fill,
                      std::uint8_t attribute, const std::function<void()>& drawField) {
    if (drawField)
        drawField();
    else
        screen.writeField(x, y, width, text, first, fill, attribute);
    platform::setCursor(x + cursor - first, y);
    KeyEvent key = screen.readKey();
    Field f{text, cursor, screen.insertMode()};
    // The flag must be tested before the code, since the codes overlap: 0x4D is Right when
    // extended and the letter M when plain.
    if (key.extended) {
        applyExtendedKey(f, key.code);
    } else {
        applyPlainKey(f, key.code, maxLength);
        if (key == keys::Tab) key = keys::Space;
    }
    int shownFirst = first;
    keepInRange(f.cursor, shownFirst, width, maxLength);
    cursor = static_cast<std::int16_t>(f.cursor);
    first = static_cast<std::int16_t>(shownFirst);
    // A text of spaces only finds npos and becomes empty. The cursor is not moved, so it may now
    // stand past the end until typing pads the gap.
    std::size_t end = text.find_last_not_of(' ');
    text.resize(end == Text::npos ? 0 : end + 1);
    return {key, f.changed};
}

}  // namespace ui
