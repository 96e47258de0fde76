// Any 1674 bytes as a world file plus any short program, loaded as the menus load them and run
// at speed 9 on the headless console for a bounded number of steps. Whatever the world holds
// (an open border, Karel on a wall, a wild heading or bag), the run stays inside the grid and
// the screen.
//
// Input: one byte of options (bit 0: highlight on), the world file's bytes, the program file's
// bytes. Inputs too short to hold a world give a short world file, which must fail to load, and
// so must a world whose Karel stands outside the grid (a damaged file).
#include <algorithm>

#include "compiler/parser.h"
#include "platform/large_stack_thread.h"
#include "runtime/interpreter.h"
#include "runtime/run_control.h"
#include "support/fuzz_support.h"
#include "text/program_text.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "world/world.h"
#include "world/world_display.h"
#include "world/world_files.h"

namespace {

constexpr std::size_t WorldBytes = sizeof(world::World);
constexpr std::int64_t StepLimit = 3000;

// Whether the world file's bytes are one the world menu takes: a whole record, with Karel on
// the grid (his x and y are the 16-bit little-endian numbers at 897 and 899).
bool loadable(const std::uint8_t* data, std::size_t size) {
    if (size < WorldBytes) return false;
    auto number = [&](std::size_t at) {
        return static_cast<int>(static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)));
    };
    return world::insideGrid(number(897), number(899));
}

// Loads the world as the world menu's F1 does; false when the file was refused.
bool loadWorld(const std::uint8_t* data, std::size_t size) {
    platform::Text name = fuzzing::writeScratchFile("WORLD.KAR", data, std::min(size, WorldBytes));
    shell::Workspace& w = fuzzing::workspace();
    if (!world::readWorldFile(w.screen, w.worlds.designed, name)) return false;
    w.worlds.set(w.worlds.designed);
    world::resetWorld(w.worlds, w.worldPane);
    return true;
}

void runAtSpeedNine(bool highlight) {
    shell::Workspace& w = fuzzing::workspace();
    compiler::CompileResult compiled = compiler::compile(w.program.allLines());
    if (!compiled.compiled) return;
    world::resetWorld(w.worlds, w.worldPane);
    runtime::OnScreen screen(w.screen, w.textPane, w.worldPane);
    runtime::Run run(compiled.program, w.worlds.working, screen);
    run.settings = runtime::unattendedSettings(StepLimit);
    run.settings.highlight = highlight;
    runtime::RunResult result = run.fromMain();
    if (result.instructions + result.iterations > StepLimit + 1)
        fuzzing::fail("the run went past its step limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    fuzzing::startSystem();
    platform::HeadlessConsole& headless = fuzzing::console();
    // Every box waits for a key: give it one whenever a key is read, and none between
    // instructions, so that the run goes on at speed 9.
    headless.beforeKeyRead = [&headless] {
        if (headless.pendingKeys() == 0) headless.pushKey(ui::keys::Space);
    };
    bool highlight = (data[0] & 1) != 0;
    ++data;
    --size;

    bool waitedWithoutReading = false;
    platform::runWithLargeStack([&] {
        try {
            bool loaded = loadWorld(data, size);
            if (loaded != loadable(data, size)) fuzzing::fail("a world file loaded wrongly");
            if (!loaded) return;
            if (!fuzzing::loadProgramBytes(data + WorldBytes, size - WorldBytes))
                fuzzing::fail("the scratch program did not load");
            runAtSpeedNine(highlight);
        } catch (const platform::HeadlessStop&) {
            waitedWithoutReading = true;
        }
    });
    headless.beforeKeyRead = nullptr;
    if (waitedWithoutReading) fuzzing::fail("the run waited for a key it never read");
    if (fuzzing::workspace().screen.refusedWrites() != 0)
        fuzzing::fail("a write outside the screen");
    return 0;
}
