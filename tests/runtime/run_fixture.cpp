/*
 * Turns short lists of program lines and a world description into a run, then reads back what it
 * left. Program lines go into the source text and are compiled into the fixture's program, while
 * the world description fills only the initial world. A reset therefore has to come between that
 * and the run, which acts on the working world. The remaining helpers reduce a world or the
 * console to values that tests can compare and print.
 */
#include "run_fixture.h"

#include "compiler/instruction_code.h"
#include "compiler/parser.h"
#include "platform/cp437.h"
#include "platform/large_stack_thread.h"
#include "runtime/run_control.h"
#include "text/editor_pane.h"
#include "text/program_text.h"
#include "ui/screen.h"
#include "world/world_display.h"

namespace run_testing {

void loadProgram(text::ProgramText& text, const std::vector<std::string>& lines) {
    text = text::ProgramText();
    // appendLoadedLine keeps an empty line last; the program's last line replaces it.
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    // Writing i + 1 < size() keeps an empty list out of the loop, where the unsigned size() - 1
    // would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        text.appendLoadedLine(platform::utf8ToCp437(lines[i]));
    if (!lines.empty())
        text.setLine(static_cast<int>(lines.size()), platform::utf8ToCp437(lines.back()));
}

std::vector<std::string> program(const std::vector<std::string>& definitions,
                                 const std::vector<std::string>& main) {
    std::vector<std::string> lines = {"BEGINNING-OF-PROGRAM"};
    for (const std::string& d : definitions) lines.push_back("  " + d);
    if (!definitions.empty()) lines.push_back("  BEGINNING-OF-EXECUTION");
    for (const std::string& m : main) lines.push_back("    " + m);
    if (!definitions.empty()) lines.push_back("  END-OF-EXECUTION");
    lines.push_back("END-OF-PROGRAM");
    return lines;
}

bool FastRun::compile(const std::vector<std::string>& lines) {
    loadProgram(sourceText, lines);
    compiler::CompileResult result;
    platform::runWithLargeStack([&] { result = compiler::compile(sourceText.allLines()); });
    // The previous program is replaced even when compilation fails, so check the returned flag
    // before running.
    compiled = std::move(result.program);
    return result.compiled;
}

runtime::RunResult FastRun::runFast(const std::vector<std::string>& lines, const WorldSetup& setup,
                                    RunOptions options) {
    makeInitialWorld(worlds, setup);
    if (!options.unattended) headless().pushKey(ui::keys::Enter, 1 << 30);
    if (!compile(lines)) {
        ADD_FAILURE() << "the program does not compile";
        return {};
    }
    world::resetWorld(worlds, worldPane);
    return runCompiled(options);
}

runtime::RunResult FastRun::runCompiled(RunOptions options) {
    runtime::OnScreen watching(screen, sourcePane);
    runtime::Unattended nobody;
    // The two observers have different types, so the cast to their base gives the conditional a
    // common reference type.
    runtime::Run run(compiled, worlds.working,
                     options.unattended ? static_cast<runtime::RunObserver&>(nobody) : watching,
                     &worldPane);
    run.settings = runtime::unattendedSettings(options.stepLimit);
    // Must follow the assignment of the whole settings object, which would overwrite it.
    run.settings.highlight = highlight && !options.unattended;
    return run.fromMain();
}

void makeInitialWorld(world::Worlds& worlds, const WorldSetup& setup) {
    world::World& w = worlds.initial;
    world::clearWorld(w);
    w.karelX = static_cast<std::int16_t>(setup.x);
    w.karelY = static_cast<std::int16_t>(setup.y);
    w.direction = setup.direction;
    w.beeperBag = setup.bag;
    // Counts are narrowed to one byte, so 256 would be stored as 0. Walls are written afterwards
    // and win where both name the same place.
    for (const Beepers& b : setup.beepers)
        w.cells[static_cast<std::size_t>(world::cellIndex(b.x, b.y))] =
            static_cast<std::uint8_t>(b.count);
    for (auto [x, y] : setup.walls)
        w.cells[static_cast<std::size_t>(world::cellIndex(x, y))] = world::WallNS;
}

// Beepers are gathered by y, then x, and the vectors compare in order, so an expected state must
// list them that way.
WorldState stateOf(const world::World& w) {
    WorldState s{w.karelX, w.karelY, w.direction, w.beeperBag, {}};
    for (int y = 1; y <= world::GridHeight; ++y)
        for (int x = 1; x <= world::GridWidth; ++x)
            if (world::holdsBeepers(world::codeAt(w, x, y)))
                s.beepers.push_back({x, y, world::codeAt(w, x, y)});
    return s;
}

std::ostream& operator<<(std::ostream& out, const WorldState& s) {
    out << "Karel (" << s.x << ", " << s.y << ") heading " << s.direction << " bag " << s.bag
        << ", beepers";
    for (const Beepers& b : s.beepers) out << " (" << b.x << ", " << b.y << "): " << b.count;
    return out;
}

std::string highlighted(const testing_support::Console& screen, const text::TextPane& pane,
                        const ui::ColourScheme& colours) {
    std::string found;
    for (int y = 2; y <= 24; ++y) {
        std::string word;
        for (int x = 41; x <= 80; ++x)
            if (screen.attrAt(x, y) == colours.barAttr) word += screen.rowText(y, x, x);
        if (word.empty()) continue;
        if (!found.empty()) found += ", ";
        found += "line " + std::to_string(pane.shownView().topLine + y - 2) + ": " + word;
    }
    return found;
}

std::string highlighted(testing_support::Session& s) {
    return highlighted(s, s.workspace().textPane, s.workspace().screen.colours);
}

std::string messageLine(const testing_support::Console& screen) {
    std::string row = screen.rowText(13);
    std::size_t first = row.find_first_not_of(' ');
    std::size_t last = row.find_last_not_of(' ');
    // A blank row has no first character, and substr would throw on npos.
    return first == std::string::npos ? "" : row.substr(first, last - first + 1);
}

}  // namespace run_testing
