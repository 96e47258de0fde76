#include "platform/backend.h"

namespace platform {

namespace {
CellMemory memory;
int cursorColumn = 1;
int cursorRow = 1;
Backend* current = nullptr;
PointerMeaning pointerMeaning = nullptr;
// The key that the pointer press at the front of the input turned out to mean; it comes
// before every input still in the backend.
std::optional<KeyPress> pressedKey;

// Takes the pointer press at the front of the input and keeps what it means, if anything.
void settlePress(KeyPress press) {
    if (pointerMeaning != nullptr) pressedKey = pointerMeaning(press);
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

PointerMeaning setPointerMeaning(PointerMeaning meaning) {
    PointerMeaning before = pointerMeaning;
    pointerMeaning = meaning;
    return before;
}

bool isMonochrome() { return current->monochrome(); }

bool keyWaiting() {
    if (pressedKey) return true;
    while (current->keyWaiting()) {
        if (!current->pointerFirst()) return true;
        settlePress(current->readKeyPress());
        if (pressedKey) return true;
    }
    return false;
}

KeyPress readKeyPress() {
    for (;;) {
        if (pressedKey) {
            KeyPress key = *pressedKey;
            pressedKey.reset();
            return key;
        }
        KeyPress input = current->readKeyPress();
        if (!input.isPointer()) return input;
        settlePress(input);
    }
}

bool takeWaitingKey(KeyPress key) {
    if (pressedKey != key) return current->takeWaitingKey(key);
    pressedKey.reset();
    return true;
}

void waitForKey() {
    while (!pressedKey) {
        current->waitForKey();
        if (!current->pointerFirst()) return;
        settlePress(current->readKeyPress());
    }
}

void toneOn(int hertz) { current->toneOn(hertz); }
void toneOff() { current->toneOff(); }
void pause(int milliseconds) { current->pause(milliseconds); }
int randomBelow(int bound) { return current->randomBelow(bound); }
void disableBreak() { current->disableBreak(); }

}  // namespace platform
