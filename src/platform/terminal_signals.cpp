#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr int TerminatingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Global because a signal handler can reach nothing else. Set before the handlers are
// installed and only read by them.
int ttyFd = -1;
termios savedModes;
char restoreBytes[256];
std::size_t restoreLength = 0;

// Written by the handlers (global for the same reason) to wake the poll loop.
int wakePipe[2] = {-1, -1};

// Ample for the fatal handler, which only writes and resets the modes. The thread that opens
// the terminal gets this one even where no thread of its own could be made for the logic.
constexpr std::size_t SignalStackBytes = 64 * 1024;
char mainSignalStack[SignalStackBytes];

bool useSignalStack(char* memory) {
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = SignalStackBytes;
    return sigaltstack(&stack, nullptr) == 0;
}

void dropSignalStack() {
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
}
// The flags the handlers set and the poll loop takes.
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t termination = 0;

void wake() {
    int saved = errno;
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = write(wakePipe[1], &byte, 1);
    errno = saved;
}

void onResize(int) {
    resized = 1;
    wake();
}

void onTermination(int sig) {
    termination = sig;
    wake();
}

void onFatal(int sig) {
    [[maybe_unused]] ssize_t ignored = write(ttyFd, restoreBytes, restoreLength);
    tcsetattr(ttyFd, TCSANOW, &savedModes);
    signal(sig, SIG_DFL);
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

bool makeWakePipe() {
    if (pipe(wakePipe) != 0) return false;
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

}  // namespace

bool installTerminalSignals(int tty, const termios& shellModes) {
    if (!makeWakePipe()) return false;
    ttyFd = tty;
    savedModes = shellModes;
    restoreLength = 0;
    resized = 0;
    termination = 0;
    handle(SIGWINCH, onResize, SA_RESTART);
    for (int sig : TerminatingSignals) handle(sig, onTermination, SA_RESTART);
    // SA_NODEFER: the re-raised signal must end the process at once, inside the handler.
    // SA_ONSTACK: a stack overflow leaves no room on the stack that overflowed.
    useSignalStack(mainSignalStack);
    for (int sig : FatalSignals) handle(sig, onFatal, SA_NODEFER | SA_ONSTACK);
    return true;
}

void setFatalRestoreSequence(std::string_view bytes) {
    restoreLength = std::min(bytes.size(), sizeof restoreBytes);
    std::memcpy(restoreBytes, bytes.data(), restoreLength);
}

void removeTerminalSignals() {
    signal(SIGWINCH, SIG_DFL);
    for (int sig : TerminatingSignals) signal(sig, SIG_DFL);
    for (int sig : FatalSignals) signal(sig, SIG_DFL);
    dropSignalStack();
    for (int& fd : wakePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

AlternateSignalStack::AlternateSignalStack() : memory(new char[SignalStackBytes]) {
    installed = useSignalStack(memory);
}

AlternateSignalStack::~AlternateSignalStack() {
    if (installed) dropSignalStack();
    delete[] memory;
}

void ignoreInterrupt() { signal(SIGINT, SIG_IGN); }

int signalWakeFd() { return wakePipe[0]; }

void drainSignalWake() {
    char bytes[64];
    while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool takeResize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

int pendingTermination() { return termination; }

void dieBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

}  // namespace platform
