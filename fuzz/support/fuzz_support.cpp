/*
 * Keeps the state that the fuzz targets run on: a console installed once per process and a
 * workspace built anew for each input. startSystem has to come first, because workspace and
 * loadProgramBytes dereference the pointer it fills. The input's bytes go through a scratch file
 * to the workspace's own loader, and messageLine reads the screen's answer back from the cells.
 */
#include "support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "ui/keyboard.h"
#include "ui/screen.h"

namespace fuzzing {

namespace {

constexpr int MessageRow = 13;

std::unique_ptr<shell::Workspace> current;

const std::string& scratchDirectory() {
    static const std::string directory = [] {
        char name[] = "/tmp/karel-fuzz-XXXXXX";
        if (mkdtemp(name) == nullptr) fail("no scratch directory");
        return std::string(name);
    }();
    return directory;
}

}  // namespace

platform::HeadlessConsole& console() {
    static platform::HeadlessConsole* headless = [] {
        auto* made = new platform::HeadlessConsole;
        platform::installBackend(made);
        return made;
    }();
    return *headless;
}

void startSystem() {
    platform::HeadlessConsole& headless = console();
    headless.clearKeys();
    headless.beforeKeyRead = nullptr;
    // Frees the old workspace before the new one is built; the assignment alone would have both
    // alive for a moment.
    current.reset();
    current = std::make_unique<shell::Workspace>();
}

shell::Workspace& workspace() { return *current; }

platform::Text writeScratchFile(const char* leaf, const std::uint8_t* data, std::size_t size) {
    std::string path = scratchDirectory() + "/" + leaf;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the test below also catches a write that fails only now.
    out.close();
    if (!out) fail("cannot write " + path);
    return path;
}

bool loadProgramBytes(const std::uint8_t* data, std::size_t size) {
    return current->programFile.readProgramFile(writeScratchFile("PROGRAM.KGB", data, size));
}

platform::Text messageLine() {
    platform::Text line;
    for (int x = 1; x <= platform::ScreenColumns; ++x)
        line += static_cast<char>(platform::cellAt(x, MessageRow).character);
    std::size_t first = line.find_first_not_of(' ');
    if (first == platform::Text::npos) return platform::Text();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzzing
