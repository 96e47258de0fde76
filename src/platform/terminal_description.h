#pragma once
// Whether the terminal can show Karel's screen at all, asked before anything is sent to it:
// the terminal description that TERM names must exist, address the cursor, and (where the
// terminal cannot tell its size itself) offer 80x25 cells.

#include <string>

namespace platform {

// What the terminal on descriptor tty lacks, as one Finnish line for standard error that names
// it; empty when nothing is missing. Sends nothing and leaves no description set up.
std::string terminalShortcoming(int tty);

}  // namespace platform
