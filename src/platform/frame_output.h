#pragma once
// Sends each frame that curses draws to the terminal in one write. Curses flushes its output
// many times while it updates the screen (after cursor moves and attribute changes), which
// would let the terminal show half-drawn frames; so while curses updates, its output file
// descriptor points into a pipe, and the collected bytes go to the terminal at the end.

#include <string>

namespace platform {

class FrameOutput {
  public:
    FrameOutput() = default;
    FrameOutput(const FrameOutput&) = delete;
    FrameOutput& operator=(const FrameOutput&) = delete;
    ~FrameOutput();

    // cursesFd: the descriptor curses writes to; ttyFd: the terminal. Without a pipe large
    // enough for any frame (or a descriptor left free beside it), curses writes straight to
    // the terminal.
    void start(int cursesFd, int ttyFd);
    void stop();

    // Around every doupdate.
    void begin();
    void end();

  private:
    int curses = -1;
    int tty = -1;
    int pipeEnds[2] = {-1, -1};
    std::string frame;
};

}  // namespace platform
