#pragma once
// The one single-line editor behind every typed text: program lines, the file dialog's rows
// and the task description. One step draws the field, reads one key and applies it; the
// caller repeats it and looks at the key each step returns to decide what it means to it.

#include <cstdint>
#include <functional>

#include "platform/text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace ui {

// What one step did: the key as applied (Tab, typed as spaces, comes back as Space), and
// whether it changed the text.
struct LineStep {
    KeyEvent key;
    bool changed = false;
};

// A field of `width` cells at (x, y) on `text` (at most maxLength characters, at most 255).
// `cursor` is the 1-based index under the cursor (it may stand past the end, up to maxLength);
// `first` is the index shown in the field's first cell. The field shows the state from
// before the key; the text never ends in a space afterwards. A caller whose field can show
// more than the text (a mark on it) gives drawField, which then draws it instead.
LineStep editLineStep(Screen& screen, int x, int y, int width, int maxLength, platform::Text& text,
                      std::int16_t& cursor, std::int16_t& first, std::uint8_t fill,
                      std::uint8_t attribute, const std::function<void()>& drawField = {});

}  // namespace ui
