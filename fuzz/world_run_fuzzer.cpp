// Any 1674 bytes as a world file plus any short program, loaded as the menus load them and run
// at speed 9 on the headless console for a bounded number of steps. Whatever the world holds
// (an open border, Karel off the grid, a wild heading or bag), the run stays inside the grid
// and the screen.
//
// Input: one byte of options (bit 0: highlight on), the world file's bytes, the program file's
// bytes. Inputs too short to hold a world give a short world file, which must fail to load.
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

// Loads the world as the world menu's F1 does; false when the file was too short.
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
    runtime::OnScreen screen(w.screen, w.textPane);
    runtime::Run run(compiled.program, w.worlds.working, screen, &w.worldPane);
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
            if (loaded != (size >= WorldBytes)) fuzzing::fail("a world file loaded wrongly");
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
