#pragma once
// The signals that concern the terminal. Handlers only note what happened and wake the key
// wait through a self-pipe; the key wait acts on it outside the handler. Fatal signals restore
// the terminal with async-signal-safe calls only and then take their default course.

#include <termios.h>

#include <string_view>

namespace platform {

// Installs the handlers for the terminal on file descriptor tty, whose modes before Karel
// were shellModes. Returns false when the self-pipe cannot be made.
bool installTerminalSignals(int tty, const termios& shellModes);
// What a fatal signal sends to the terminal before it sets shellModes again and the process
// dies: attributes off, cursor on, alternate screen left.
void setFatalRestoreSequence(std::string_view bytes);
// Back to the default actions; the self-pipe is closed.
void removeTerminalSignals();

// SIGINT is ignored from now on (Ctrl+C is an ordinary key anyway).
void ignoreInterrupt();

// The read end of the self-pipe: readable after any handled signal.
int signalWakeFd();
// Empties the self-pipe.
void drainSignalWake();

// True once after each SIGWINCH.
bool takeResize();
// The terminating signal received (SIGTERM, SIGHUP, SIGQUIT, or SIGINT before it is ignored),
// or 0.
int pendingTermination();

// While it lives, the calling thread has a stack of its own for the fatal-signal handlers, so
// that they run even when the thread's own stack has overflowed. installTerminalSignals gives
// its thread one; every other thread that may crash keeps one of these.
class AlternateSignalStack {
  public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

  private:
    char* memory = nullptr;
    bool installed = false;
};

// Restores the default action of sig and raises it again.
[[noreturn]] void dieBySignal(int sig);

}  // namespace platform
