#include "platform/frame_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Far more than a whole screen of cells that each change colour and glyph.
constexpr int PipeBytes = 1024 * 1024;

}  // namespace

FrameOutput::~FrameOutput() { stop(); }

void FrameOutput::start(int cursesFd, int ttyFd) {
    stop();
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (fcntl(pipeEnds[1], F_SETPIPE_SZ, PipeBytes) < PipeBytes) {
        stop();
        return;
    }
    // Whole frames are worth less than saving: the pipe must not take the last descriptor
    // that a file could have.
    int spare = dup(pipeEnds[0]);
    if (spare < 0) {
        stop();
        return;
    }
    close(spare);
    curses = cursesFd;
    tty = ttyFd;
    frame.reserve(64 * 1024);
}

void FrameOutput::stop() {
    for (int& end : pipeEnds) {
        if (end >= 0) close(end);
        end = -1;
    }
    curses = -1;
}

void FrameOutput::begin() {
    if (curses >= 0) dup2(pipeEnds[1], curses);
}

void FrameOutput::end() {
    if (curses < 0) return;
    dup2(tty, curses);
    frame.clear();
    char bytes[16 * 1024];
    for (ssize_t n; (n = read(pipeEnds[0], bytes, sizeof bytes)) > 0;)
        frame.append(bytes, static_cast<std::size_t>(n));
    std::size_t sent = 0;
    while (sent < frame.size()) {
        ssize_t n = write(tty, frame.data() + sent, frame.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;  // the terminal is gone; the key wait will notice
    }
}

}  // namespace platform
