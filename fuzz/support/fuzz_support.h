#pragma once
// What the fuzz targets share: one headless console for the whole process, a clean start of
// the subsystems for every input, and the program-file loader fed from the fuzzer's bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless_console.h"
#include "platform/text.h"
#include "shell/workspace.h"

namespace fuzzing {

platform::HeadlessConsole& console();

// The start-up of the program without its menus: screen, program text, world, file commands,
// in a fresh workspace. The key script is emptied and no key hook is left behind.
void startSystem();
// The workspace of the input at hand.
shell::Workspace& workspace();

// Writes the bytes to a scratch file and loads it with readProgramFile, as F1 of the text menu
// would. False when the loader reported a disk error.
bool loadProgramBytes(const std::uint8_t* data, std::size_t size);
// Writes the bytes to a scratch file; its name for the file routines.
platform::Text writeScratchFile(const char* leaf, const std::uint8_t* data, std::size_t size);

// The middle line of the message band as it stands, without the padding around it.
platform::Text messageLine();

// Ends the process with a report on standard error; libFuzzer keeps the input that did it.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzzing
