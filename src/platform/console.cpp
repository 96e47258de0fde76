#include "platform/backend.h"

namespace platform {

namespace {

// The console installed: the one process has one keyboard and one display, and each call of
// console.h reaches them through this handle (its state too lives in the backend).
Backend* current = nullptr;

// Takes the pointer press at the front of the input and keeps what it means, if anything.
void settlePress(PointerMeaning* meaning, KeyPress press) {
    if (meaning != nullptr) current->pressedKey = meaning->meaningOf(press);
}

}  // namespace

CellMemory& videoMemory() { return current->cells; }

void setCursor(int x, int y) {
    current->cursorColumn = x;
    current->cursorRow = y;
}
int cursorX() { return current->cursorColumn; }
int cursorY() { return current->cursorRow; }

void installBackend(Backend* b) { current = b; }

void setFramePainter(FramePainter* painter) {
    if (current != nullptr) current->painter = painter;
}

void forgetFramePainter(const FramePainter* painter) {
    if (current != nullptr && current->painter == painter) current->painter = nullptr;
}

bool isMonochrome() { return current->monochrome(); }
bool motionReduced() { return current->motionReduced(); }

bool keyWaiting(PointerMeaning* meaning) {
    if (current->pressedKey) return true;
    while (current->keyWaiting()) {
        if (!current->pointerFirst()) return true;
        settlePress(meaning, current->readKeyPress());
        if (current->pressedKey) return true;
    }
    return false;
}

KeyPress readKeyPress(PointerMeaning* meaning) {
    std::optional<KeyPress>& pressedKey = current->pressedKey;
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
    if (current->pressedKey != key) return current->takeWaitingKey(key);
    current->pressedKey.reset();
    return true;
}

void waitForKey(PointerMeaning* meaning) {
    while (!current->pressedKey) {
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
bool touchFirst() { return current != nullptr && current->touchFirst(); }
void setTypingArea(CellArea area) {
    if (current != nullptr) current->typingArea(area);
}

}  // namespace platform
