#pragma once
// The interface that each backend implements, and the state every console has; the free
// functions of console.h forward to the backend installed with installBackend.

#include <optional>

#include "platform/console.h"

namespace platform {

class Backend {
  public:
    virtual ~Backend() = default;

    // The video memory, the hardware cursor, and the key that the pointer press at the front
    // of the input turned out to mean (it comes before every input still in the backend).
    CellMemory cells;
    int cursorColumn = 1;
    int cursorRow = 1;
    std::optional<KeyPress> pressedKey;
    FramePainter* painter = nullptr;

    // Each backend calls it just before its cells are shown.
    void paintFrame() {
        if (painter != nullptr) painter->paintFrame();
    }

    virtual bool monochrome() = 0;
    // A terminal has no such setting of its own.
    virtual bool motionReduced() { return false; }
    // A backend with a pointer delivers its presses among the keys, in the order they came.
    virtual bool keyWaiting() = 0;
    virtual KeyPress readKeyPress() = 0;
    // True when the first waiting input is a pointer press (asked only while one waits).
    virtual bool pointerFirst() { return false; }
    // Takes the first waiting key equal to key, leaving the others waiting in their order.
    // A backend that cannot look past the first waiting key finds nothing.
    virtual bool takeWaitingKey(KeyPress) { return false; }
    // A backend that can block until input arrives should; this fallback polls gently.
    virtual void waitForKey() {
        while (!keyWaiting()) pause(1);
    }
    virtual void toneOn(int hertz) = 0;
    virtual void toneOff() = 0;
    virtual void pause(int milliseconds) = 0;
    virtual int randomBelow(int bound) = 0;
    virtual void disableBreak() = 0;
    virtual bool touchFirst() { return false; }
    virtual void typingArea(CellArea) {}
};

// Installs the backend used by every call of console.h from now on (not owned).
void installBackend(Backend* backend);

}  // namespace platform
