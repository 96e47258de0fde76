#include "platform/backend.h"

namespace platform {

namespace {
CellMemory memory;
int cursorColumn = 1;
int cursorRow = 1;
Backend* current = nullptr;
HangupHandler onHangup = nullptr;
std::string hangupNotes;
}  // namespace

CellMemory& videoMemory() { return memory; }

void setCursor(int x, int y) {
    cursorColumn = x;
    cursorRow = y;
}
int cursorX() { return cursorColumn; }
int cursorY() { return cursorRow; }

void installBackend(Backend* b) { current = b; }

bool isMonochrome() { return current->monochrome(); }
bool keyWaiting() { return current->keyWaiting(); }
KeyPress readKeyPress() { return current->readKeyPress(); }
bool takeWaitingKey(KeyPress key) { return current->takeWaitingKey(key); }
void waitForKey() { current->waitForKey(); }
void toneOn(int hertz) { current->toneOn(hertz); }
void toneOff() { current->toneOff(); }
void pause(int milliseconds) { current->pause(milliseconds); }
int randomBelow(int bound) { return current->randomBelow(bound); }
void disableBreak() { current->disableBreak(); }

void setHangupHandler(HangupHandler handler) { onHangup = handler; }
HangupHandler hangupHandler() { return onHangup; }

void noteAfterHangup(const std::string& line) {
    hangupNotes += line;
    hangupNotes += '\n';
}

std::string takeHangupNotes() {
    std::string notes;
    notes.swap(hangupNotes);
    return notes;
}

}  // namespace platform
