/*
 * Reads keys for callers, handling Ins itself: it flips the insert mode, redraws the mode mark and
 * waits again.
 */
#include "ui/keyboard.h"

#include "ui/screen.h"

namespace ui {

bool insertMode = true;

KeyEvent readKey() {
    for (;;) {
        KeyEvent key = platform::readKeyPress();
        if (key != keys::Ins) return key;
        setInsertMode(!insertMode);
    }
}

void setInsertMode(bool on) {
    insertMode = on;
    writeField(77, 25, 4, on ? "\xB3INS" : "\xB3OVR", 1, ' ', colours.barAttr);
}

}  // namespace ui
