#include "platform/terminal_console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/file_system.h"
#include "platform/key_decoder.h"
#include "platform/large_stack_thread.h"
#include "platform/terminal_description.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_signals.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Output waits for a flush point; between two frames at least this much time passes.
constexpr Milliseconds FrameTime{16};
// keyWaiting asks the terminal itself at most this often and otherwise answers from the keys
// already decoded, so a run may call it once per instruction.
constexpr std::chrono::microseconds PollInterval{1000};
// Reading the clock costs more than the rest of a look that finds no key, and a run with the
// highlight looks once per instruction: the clock is read only at every 64th look. Even a run's
// sparsest looks (one in 256 instructions) come well within a millisecond of each other, so
// the terminal is still read about every PollInterval and the frame still sent every FrameTime.
constexpr int LooksPerClockRead = 64;

struct TerminfoKey {
    const char* capability;
    std::uint8_t scanCode;
};

// kf13 and above are left to the decoder's own table: terminals disagree on what they mean
// (Shift+F1 in xterm's description, Shift+F3 in rxvt's and the Linux console's).
constexpr TerminfoKey TerminfoKeys[] = {
    {"kf1", 0x3B},   {"kf2", 0x3C},   {"kf3", 0x3D},   {"kf4", 0x3E},   {"kf5", 0x3F},
    {"kf6", 0x40},   {"kf7", 0x41},   {"kf8", 0x42},   {"kf9", 0x43},   {"kf10", 0x44},
    {"kf11", 0x85},  {"kf12", 0x86},  {"kcbt", 0x0F},  {"khome", 0x47}, {"kcuu1", 0x48},
    {"kpp", 0x49},   {"kcub1", 0x4B}, {"kcuf1", 0x4D}, {"kend", 0x4F},  {"kcud1", 0x50},
    {"knp", 0x51},   {"kich1", 0x52}, {"kdch1", 0x53}, {"kUP5", 0x8D},  {"kDN5", 0x91},
    {"kLFT5", 0x73}, {"kRIT5", 0x74}, {"kHOM5", 0x77}, {"kEND5", 0x75}, {"kNXT5", 0x76},
    {"kPRV5", 0x84}, {"kIC5", 0x92},  {"kDC5", 0x93},  {"kUP3", 0x98},  {"kDN3", 0xA0},
    {"kLFT3", 0x9B}, {"kRIT3", 0x9D}, {"kHOM3", 0x97}, {"kEND3", 0x9F}, {"kNXT3", 0xA1},
    {"kPRV3", 0x99}, {"kIC3", 0xA2},  {"kDC3", 0xA3},
};

const char* terminfoString(const char* capability) {
    char* value = tigetstr(capability);
    return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

std::uint64_t nowMs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<Milliseconds>(Clock::now().time_since_epoch()).count());
}

int millisecondsUntil(Clock::time_point when) {
    auto left = std::chrono::ceil<Milliseconds>(when - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

const char* const NoTerminal = "Karel tarvitsee päätteen.";

// Set aside at start and given back when memory runs out or the terminal hangs up, so that
// the emergency copies of unsaved work can still be made.
constexpr std::size_t ReserveBytes = std::size_t{1} << 20;
// What Karel's own work needs of the heap (its text, its tables, the curses screen, a
// directory listing: well under 1 MiB measured with a full text), with room to spare; an
// address-space limit that leaves less is named at start instead of failing later.
constexpr std::size_t HeadroomBytes = std::size_t{2} << 20;
// The descriptors open now (below a limit where one is known).
int openDescriptors() {
    rlimit limit{};
    int highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                          limit.rlim_cur < 4096
                      ? static_cast<int>(limit.rlim_cur)
                      : 4096;
    int open = 0;
    for (int fd = 0; fd < highest; ++fd) open += ::fcntl(fd, F_GETFD) >= 0;
    return open;
}

// The reason a step of the set-up failed with error.
std::string reasonOf(int error, int inheritedDescriptors, const char* step) {
    if (error == EMFILE || error == ENFILE) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The terminal twice, the signal pipe's two ends and one file to load or save.
        const int needed = inheritedDescriptors + 5;
        return "Karel: tiedostokahvat loppuivat (ulimit -n " + std::to_string(limit.rlim_cur) +
               "); Karel tarvitsee niitä vähintään " + std::to_string(needed) + ".";
    }
    if (error == ENOMEM) {
        rlimit limit{};
        std::string shown = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                ? " (ulimit -v " + std::to_string(limit.rlim_cur / 1024) + ")"
                                : "";
        return "Karel: muisti ei riitä" + shown + ".";
    }
    return std::string("Karel: ") + step + ": " + std::strerror(error) + ".";
}

// Curses needs a locale that knows the terminal's characters; only their encoding matters
// here, so numbers and sorting stay those of the C locale.
void chooseLocale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

class TerminalConsole : public Backend {
  public:
    explicit TerminalConsole(Application& itsApplication) : application(itsApplication) {}

    // Sets the terminal up; empty, or why it could not be (the terminal then as it was).
    std::string open();
    void close();
    // Memory ran out: the work is copied as on a hang-up, the terminal restored, and the
    // user told. Returns the exit status.
    int endOutOfMemory();

    bool monochrome() override { return display.depth() == ColourDepth::Monochrome; }
    bool keyWaiting() override;
    KeyPress readKeyPress() override;
    // Mouse reporting stays off, so presses arrive only from a terminal that reports anyway.
    bool pointerFirst() override { return decoder.hasKey() && decoder.nextKey().isPointer(); }
    bool takeWaitingKey(KeyPress key) override;
    void waitForKey() override;
    void toneOn(int hertz) override;
    void toneOff() override { sounding = false; }
    void pause(int milliseconds) override;
    int randomBelow(int bound) override;
    void disableBreak() override { ignoreInterrupt(); }

  private:
    void enterRawMode();
    void learnTerminfoKeys();
    static std::string restoreSequence();
    void flush();
    void flushIfDue(Clock::time_point now);
    void waitForInput(int timeoutMs);
    void readTerminal();
    void followSize();
    [[noreturn]] void endBecause(int sig);
    void saveWorkAndRestore(std::vector<std::string> notes);
    void releaseReserve() {
        std::free(reserve);
        reserve = nullptr;
    }

    Application& application;
    void* reserve = nullptr;  // ReserveBytes
    int tty = -1;
    std::FILE* ttyStream = nullptr;
    SCREEN* screen = nullptr;
    termios shellModes{};
    int shellCursor = ERR;
    KeyDecoder decoder;
    TerminalScreen display;
    Clock::time_point lastPoll{};
    Clock::time_point lastFlush{};
    int looksSinceClock = 0;
    bool sounding = false;
    bool ending = false;
    std::mt19937 random{std::random_device{}()};
};

std::string TerminalConsole::open() {
    chooseLocale();
    const int inherited = openDescriptors();
    tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        int error = errno;
        return error == EMFILE || error == ENFILE ? reasonOf(error, inherited, "")
                                                  : std::string(NoTerminal);
    }
    if (tcgetattr(tty, &shellModes) != 0) return NoTerminal;
    // Memory first: reading the terminal's description needs some, and its lack would be
    // taken for a description that is not there.
    void* headroom = std::malloc(HeadroomBytes);
    reserve = headroom == nullptr ? nullptr : std::malloc(ReserveBytes);
    std::free(headroom);
    if (reserve == nullptr) return reasonOf(ENOMEM, inherited, "");
    // Whether it can show the screen at all, before anything is sent to it.
    if (std::string lack = terminalShortcoming(tty); !lack.empty()) return lack;
    // Ours first: curses leaves a signal alone that already has a handler.
    if (!installTerminalSignals(tty, shellModes))
        return reasonOf(errno, inherited, "signaalien putkea ei voitu tehdä");
    int streamFd = dup(tty);
    ttyStream = streamFd < 0 ? nullptr : fdopen(streamFd, "r+");
    if (ttyStream == nullptr) {
        int error = errno;
        if (streamFd >= 0) ::close(streamFd);
        return reasonOf(error, inherited, "päätettä ei voitu avata");
    }
    // One descriptor must stay free for the files the user loads and saves.
    int spare = dup(tty);
    if (spare < 0) return reasonOf(errno, inherited, "tiedostokahvaa ei saatu");
    ::close(spare);
    screen = newterm(nullptr, ttyStream, ttyStream);
    if (screen == nullptr)
        return reasonOf(errno == 0 ? EINVAL : errno, inherited, "päätettä ei voitu ottaa käyttöön");
    enterRawMode();
    // Curses must not look for typed-ahead keys and stop a frame half drawn: it never reads
    // them, so nothing would finish that frame.
    typeahead(-1);
    shellCursor = curs_set(1);
    learnTerminfoKeys();
    setFatalRestoreSequence(restoreSequence());
    display.start(LINES, COLS, fileno(ttyStream), tty);
    return "";
}

// Curses draws; the keyboard is read straight from the tty, so its modes are set here, after
// curses has set its own, and curses is told to keep them.
void TerminalConsole::enterRawMode() {
    termios modes;
    tcgetattr(tty, &modes);
    auto off = [](tcflag_t& flags, tcflag_t bit) { flags &= ~bit; };
    off(modes.c_iflag, IXON);    // Ctrl+S and Ctrl+Q are keys, not flow control,
    off(modes.c_iflag, IXOFF);   // and never sent to the terminal as such
    off(modes.c_iflag, ICRNL);   // Enter arrives as CR, Ctrl+J as LF,
    off(modes.c_iflag, INLCR);   // LF is not made CR
    off(modes.c_iflag, IGNCR);   // and CR is not dropped
    off(modes.c_iflag, ISTRIP);  // all 8 bits, for UTF-8
    off(modes.c_iflag, BRKINT);  // a break condition is no interrupt
    off(modes.c_iflag, INPCK);   // no parity checking
    modes.c_cflag |= CS8;        // 8-bit characters
    off(modes.c_lflag, ECHO);    // the program shows what it wants
    off(modes.c_lflag, ICANON);  // keys arrive one by one, not by the line
    off(modes.c_lflag, ISIG);    // Ctrl+C, Ctrl+Z and Ctrl+\ are keys, not signals
    off(modes.c_lflag, IEXTEN);  // Ctrl+V and Ctrl+O are keys too
    modes.c_cc[VMIN] = 1;        // read waits for a byte (it runs only when poll saw one)
    modes.c_cc[VTIME] = 0;       // and returns 0 only when the terminal has gone
    // Output processing stays as curses set it: curses moves the cursor by it.
    tcsetattr(tty, TCSAFLUSH, &modes);
    def_prog_mode();
}

void TerminalConsole::learnTerminfoKeys() {
    for (const TerminfoKey& key : TerminfoKeys)
        if (const char* bytes = terminfoString(key.capability))
            decoder.addSequence(bytes, KeyPress{key.scanCode, true});
}

std::string TerminalConsole::restoreSequence() {
    std::string bytes;
    for (const char* capability : {"sgr0", "op", "cnorm", "rmcup"})
        if (const char* value = terminfoString(capability)) bytes += value;
    return bytes;
}

void TerminalConsole::close() {
    painter = nullptr;  // what it would draw belongs to a program that has ended
    if (screen != nullptr) {
        flush();  // the last screen shows where the terminal has no alternate screen
        if (shellCursor != ERR) curs_set(shellCursor);
        endwin();
        delscreen(screen);
        screen = nullptr;
    }
    if (ttyStream != nullptr) std::fclose(ttyStream);
    ttyStream = nullptr;
    if (tty >= 0) {
        tcsetattr(tty, TCSADRAIN, &shellModes);
        ::close(tty);
    }
    tty = -1;
    removeTerminalSignals();
    releaseReserve();
}

bool TerminalConsole::keyWaiting() {
    if (ending) return false;
    if (decoder.hasKey()) return true;
    if (++looksSinceClock < LooksPerClockRead) return false;
    looksSinceClock = 0;
    Clock::time_point now = Clock::now();
    if (now - lastPoll < PollInterval) return false;
    lastPoll = now;
    flushIfDue(now);
    waitForInput(0);
    return decoder.hasKey();
}

KeyPress TerminalConsole::readKeyPress() {
    waitForKey();
    if (ending) return KeyPress{0x1B, false};  // a hangup handler gets no more keys
    return decoder.takeKey();
}

// Reads the terminal even while keys wait decoded, so that a key typed after them is found.
bool TerminalConsole::takeWaitingKey(KeyPress key) {
    if (ending) return false;
    Clock::time_point now = Clock::now();
    if (now - lastPoll >= PollInterval) {
        lastPoll = now;
        flushIfDue(now);
        waitForInput(0);
    }
    return decoder.takeKey(key);
}

void TerminalConsole::waitForKey() {
    while (!ending) {
        flush();
        if (decoder.hasKey()) return;
        std::uint64_t deadline = decoder.deadline();
        std::uint64_t now = nowMs();
        int timeout = deadline == 0 ? -1 : deadline <= now ? 0 : static_cast<int>(deadline - now);
        waitForInput(timeout);
    }
}

void TerminalConsole::pause(int milliseconds) {
    if (ending) return;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Clock::time_point now = Clock::now();
        flushIfDue(now);
        if (now >= end) return;
        waitForInput(millisecondsUntil(std::min(end, lastFlush + FrameTime)));
    }
}

void TerminalConsole::toneOn(int) {
    if (!sounding) beep();  // the terminal's only sound: one bell per tone
    sounding = true;
}

int TerminalConsole::randomBelow(int bound) {
    if (bound <= 1) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(random);
}

void TerminalConsole::flush() {
    paintFrame();
    display.flush(cells, cursorColumn, cursorRow);
    lastFlush = Clock::now();
}

void TerminalConsole::flushIfDue(Clock::time_point now) {
    if (now - lastFlush >= FrameTime) flush();
}

// Waits up to timeoutMs (-1: for ever) for bytes from the terminal or a signal, and deals
// with what came.
void TerminalConsole::waitForInput(int timeoutMs) {
    pollfd watched[2] = {{tty, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    int ready = poll(watched, 2, timeoutMs);
    if (ready > 0 && watched[1].revents != 0) drainSignalWake();
    if (int sig = pendingTermination()) endBecause(sig);
    // Bytes that came before a resize were typed at the old size.
    if (ready > 0 && watched[0].revents != 0) readTerminal();
    decoder.expire(nowMs());
    if (display.tooSmall()) decoder.discardKeys();
    if (takeResize()) followSize();
}

void TerminalConsole::readTerminal() {
    char bytes[256];
    ssize_t count = read(tty, bytes, sizeof bytes);
    if (count > 0) {
        decoder.feed(std::string_view(bytes, static_cast<std::size_t>(count)), nowMs());
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        endBecause(SIGHUP);  // the terminal is gone
    }
}

void TerminalConsole::followSize() {
    winsize size{};
    if (ioctl(tty, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    display.resize(size.ws_row, size.ws_col);
    if (display.tooSmall())
        decoder.discardKeys();
    else
        flush();
}

// The emergency copies (in the memory set aside for them), then the terminal as it was and,
// after the notes given, what the copies have to say.
void TerminalConsole::saveWorkAndRestore(std::vector<std::string> notes) {
    ending = true;
    releaseReserve();
    try {
        for (std::string& line : application.saveUnsavedWork()) notes.push_back(std::move(line));
    } catch (const std::bad_alloc&) {
        notes.emplace_back("Karel: muisti ei riittänyt tallentamattoman työn kopioihin.");
    }
    close();
    std::string text;
    for (const std::string& line : notes) text += line + "\n";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

void TerminalConsole::endBecause(int sig) {
    saveWorkAndRestore({});
    dieBySignal(sig);
}

int TerminalConsole::endOutOfMemory() {
    releaseReserve();
    // Told first, above the lines of the copies.
    saveWorkAndRestore({"Karel: muisti loppui, ja Karel lopetti."});
    return 1;
}

}  // namespace

namespace {

int runOnThisThread(Application& application) {
    TerminalConsole console(application);
    const std::string problem = console.open();
    if (!problem.empty()) {
        console.close();
        const std::string line = problem + "\n";
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
        return 1;
    }
    installBackend(&console);
    int result = 0;
    try {
        result = application.run();
    } catch (const std::bad_alloc&) {
        result = console.endOutOfMemory();
    }
    installBackend(nullptr);
    console.close();
    return result;
}

}  // namespace

int runInTerminal(Application& application) {
    // A full disk or a file-size limit fails a write, never ends Karel with work unsaved.
    ignoreWriteSignals();
    // The terminal is opened on the large stack too: reading a terminal's description takes
    // more than a small ulimit -s leaves.
    int result = 1;
    if (!runWithLargeStack([&] { result = runOnThisThread(application); })) {
        const std::string line = noRoomForStack("Karel") + "\n";
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
        return 1;
    }
    return result;
}

}  // namespace platform
