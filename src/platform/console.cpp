#include "platform/backend.h"

namespace platform {

namespace {
CellMemory memory;
int cursorColumn = 1;
int cursorRow = 1;
Backend* current = nullptr;
// The key that the pointer press at the front of the input turned out to mean; it comes
// before every input still in the backend.
std::optional<KeyPress> pressedKey;

// Takes the pointer press at the front of the input and keeps what it means, if anything.
void settlePress(PointerMeaning* meaning, KeyPress press) {
    if (meaning != nullptr) pressedKey = meaning->meaningOf(press);
}
}  // namespace

CellMemory& videoMemory() { return memory; }

void setCursor(int x, int y) {
    cursorColumn = x;
    cursorRow = y;
}
int cursorX() { return cursorColumn; }
int cursorY() { return cursorRow; }

void installBackend(Backend* b) {
    current = b;
    pressedKey.reset();
}

bool isMonochrome() { return current->monochrome(); }

bool keyWaiting(PointerMeaning* meaning) {
    if (pressedKey) return true;
    while (current->keyWaiting()) {
        if (!current->pointerFirst()) return true;
        settlePress(meaning, current->readKeyPress());
        if (pressedKey) return true;
    }
    return false;
}

KeyPress readKeyPress(PointerMeaning* meaning) {
    for (;;) {
        if (pressedKey) {
            KeyPress key = *pressedKey;
            pressedKey.reset();
            return key;
        }
        KeyPress input = current->readKeyPress();
        if (!input.isPointer()) return input;
        settlePress(meaning, input);
    }
}

bool takeWaitingKey(KeyPress key) {
    if (pressedKey != key) return current->takeWaitingKey(key);
    pressedKey.reset();
    return true;
}

void waitForKey(PointerMeaning* meaning) {
    while (!pressedKey) {
        current->waitForKey();
        if (!current->pointerFirst()) return;
        settlePress(meaning, current->readKeyPress());
    }
}

void toneOn(int hertz) { current->toneOn(hertz); }
void toneOff() { current->toneOff(); }
void pause(int milliseconds) { current->pause(milliseconds); }
int randomBelow(int bound) { return current->randomBelow(bound); }
void disableBreak() { current->disableBreak(); }

}  // namespace platform
