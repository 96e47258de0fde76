#include "ui/keyboard.h"

#include "ui/screen.h"

namespace ui {

KeyEvent lastKey;
bool insertMode = true;

void readKey() {
    for (;;) {
        lastKey = platform::readKeyPress();
        if (lastKey != keys::Ins) return;
        setInsertMode(!insertMode);
    }
}

void setInsertMode(bool on) {
    insertMode = on;
    writeField(77, 25, 4, on ? "\xB3INS" : "\xB3OVR", 1, ' ', colours.barAttr);
}

}  // namespace ui
